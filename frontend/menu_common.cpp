#include "frontend/menu_common.h"

#include "controls/button_events.h"
#include "host/draw.h"
#include "host/ticks.h"

namespace {
constexpr uint32_t kFilteredPause = 5;  // ms: a held button waits out the filter without spinning
constexpr uint32_t kMessagePause = 1000;
}  // namespace

uint32_t psp_menu_read(psp_menu_filter& filter, void (*redraw)()) {
    for (;;) {
        redraw();
        psp_sdl_flip();
        gp2xCtrlData c;
        gp2xCtrlReadBufferPositive(&c, 1);
        gp2x_take_state_keys();  // the machine stands still: nothing to save or load
        const uint32_t buttons = c.Buttons & PSP_MENU_BUTTONS;
        if (buttons == 0)
            continue;
        if (buttons == filter.last_buttons && c.TimeStamp - filter.last_time < PSP_MENU_REPEAT_US) {
            psp_delay_ms(kFilteredPause);
            continue;
        }
        filter.last_buttons = buttons;
        filter.last_time = c.TimeStamp;
        return buttons;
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
