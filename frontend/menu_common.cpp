#include "frontend/menu_common.h"

#include <algorithm>

#include "controls/button_events.h"
#include "host/draw.h"
#include "host/ticks.h"

namespace {
constexpr int kColourBandX = 310;  // the background's colour band starts right of this
constexpr uint32_t kFilteredPause = 5;  // ms: a held button waits out the filter without spinning
constexpr uint32_t kMessagePause = 1500;  // long enough to be read, not to be waited out
}  // namespace

psp_menu_filter::psp_menu_filter() {
    repeat.pace = gp2x_on_desktop() ? psp_menu_pace::desktop : psp_menu_pace::handheld;
    repeat.gap_us = PSP_MENU_REPEAT_US;
}

// A desktop's filter must see the keys let go, so it polls; the handheld's
// waits for a held button.
uint32_t psp_menu_read(psp_menu_filter& filter, void (*redraw)()) {
    const bool sees_releases = filter.repeat.pace == psp_menu_pace::desktop;
    for (;;) {
        redraw();
        psp_sdl_flip();
        for (;;) {
            gp2xCtrlData c;
            if (sees_releases)
                gp2xCtrlPeekBufferPositive(&c);
            else
                gp2xCtrlReadBufferPositive(&c, 1);
            gp2x_take_state_keys();  // the machine stands still: nothing to save or load
            const uint32_t buttons = c.Buttons & PSP_MENU_BUTTONS;
            if (filter.repeat.passes(buttons, c.TimeStamp))
                return buttons;
            if (buttons == 0 && !sees_releases)
                break;
            psp_delay_ms(kFilteredPause);
            if (buttons != 0)
                break;
        }
    }
}

void psp_menu_show(void (*redraw)(), int x, int y, const char* text, int colour) {
    redraw();
    psp_sdl_back2_print(x, y, text, colour);
    psp_sdl_flip();
}

void psp_menu_message(void (*redraw)(), int x, int y, const char* text, int colour) {
    psp_menu_show(redraw, x, y, text, colour);
    psp_delay_ms(kMessagePause);
}

uint32_t psp_menu_wait_button() {
    gp2xCtrlData c;
    do
        gp2xCtrlReadBufferPositive(&c, 1);
    while ((c.Buttons & PSP_MENU_BUTTONS) == 0);
    return c.Buttons & PSP_MENU_BUTTONS;
}

void psp_menu_clear_twice() {
    for (int i = 0; i < 2; ++i) {
        psp_sdl_clear_screen(0);
        psp_sdl_flip();
    }
}

void psp_menu_show_keys(int x, int y, std::initializer_list<const char*> hints) {
    for (const char* hint : hints) {
        const std::string text = psp_button_text(hint);
        const int left = std::max(0, std::min(x, kColourBandX - psp_font_width * static_cast<int>(text.size())));
        psp_sdl_back2_print(left, y, text.c_str(), psp_sdl_rgb(0, 176, 176));
        y += 10;
    }
}

std::string psp_menu_fit(const std::string& text, size_t columns) {
    if (text.size() <= columns)
        return text;
    return text.substr(0, columns > 3 ? columns - 3 : 0) + std::string("...").substr(0, std::min<size_t>(columns, 3));
}
