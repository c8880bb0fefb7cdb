// When a button combination held in a menu acts again. The handheld ignores
// the same combination within a short gap; a desktop acts once per press and
// repeats a held key as the desktop's own key repeat does.
#pragma once

#include <cstdint>

enum class psp_menu_pace { handheld, desktop };

inline constexpr uint32_t PSP_MENU_REPEAT_DELAY_US = 400000;  // desktop: held this long, it repeats
inline constexpr uint32_t PSP_MENU_REPEAT_EVERY_US = 66667;   // then about 15 steps a second

struct psp_menu_repeat {
    psp_menu_pace pace = psp_menu_pace::handheld;
    uint32_t gap_us = 150001;  // handheld: the same combination sooner than this is ignored
    uint32_t buttons = 0;      // the combination that acted last
    uint32_t since = 0;        // microsecond stamp of that action
    bool repeating = false;    // desktop: past the first delay

    // Takes one sample (0 when nothing is held); true when it acts.
    bool passes(uint32_t held, uint32_t now);
    // After a screen of its own (which saw the keys go up or not): the next
    // held sample acts.
    void clear();
};
