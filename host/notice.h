// A short line on the band below the running machine's picture, saying what
// an action did: it stays about two seconds and the machine runs on.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t PSP_NOTICE_MS = 2000;

// Replaces the line shown, if any; its two seconds count from the first
// frame that shows it.
void psp_notice_show(const std::string& text);
// The line to draw on a frame presented at `now_ms` (the millisecond tick),
// or empty once its time is over.
const std::string& psp_notice_text(uint32_t now_ms);
