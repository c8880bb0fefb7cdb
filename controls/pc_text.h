// What the desktop types or pastes, in keys of the emulated keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Key number for a character the PC keyboard produced, or -1: the
// command-typing table, control codes included, with the lower-case letters
// on their letter keys (the machine's own caps lock chooses the case).
int pc_text_key(uint32_t code);

// Pasted text (UTF-8) as a command text: every line end (LF, CR LF or CR)
// types RETURN, lower-case letters their letter keys; other control codes
// and characters without a key are left out, so they cost no typing step.
std::string pc_text_command(std::string_view text);
