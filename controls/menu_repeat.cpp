/*
 * Decides for each sample whether the held buttons act, from the last combination and its time.
 */
#include "controls/menu_repeat.h"

bool psp_menu_repeat::passes(uint32_t held, uint32_t now) {
    if (pace == psp_menu_pace::handheld) {
        if (held == 0 || (held == buttons && now - since < gap_us)) return false;
        buttons = held;
        since = now;
        return true;
    }
    if (held == 0) {
        buttons = 0;
        return false;
    }
    if (held != buttons) {
        buttons = held;
        since = now;
        repeating = false;
        return true;
    }
    // Unsigned subtraction keeps the elapsed time right when the 32-bit microsecond count wraps.
    if (now - since < (repeating ? PSP_MENU_REPEAT_EVERY_US : PSP_MENU_REPEAT_DELAY_US)) return false;
    since = now;
    repeating = true;
    return true;
}

void psp_menu_repeat::clear() { buttons = 0; }
