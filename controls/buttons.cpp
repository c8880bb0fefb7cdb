#include "controls/buttons.h"

#include <SDL.h>

#include <string>

#include "controls/button_events.h"
#include "controls/pc_keyboard.h"
#include "controls/pen.h"
#include "controls/volume.h"
#include "host/draw.h"
#include "host/notice.h"
#include "host/ticks.h"

namespace {

constexpr uint32_t kMaskBits = 0x7FFF;
constexpr uint32_t kPollPause = 5;  // ms between the polls of a wait, so a wait does not spin

uint32_t loc_CurrEventButtons = 0;
uint32_t loc_CurrTimeStamp = 0;

void exit_program() { psp_sdl_exit(0); }
void (*loc_quit_action)() = exit_program;

uint32_t reported(uint32_t held) {
    uint32_t buttons = held & kMaskBits;
    if (held & GP2X_HELD_UP_LEFT) buttons |= BTN_UP | BTN_LEFT;
    if (held & GP2X_HELD_UP_RIGHT) buttons |= BTN_UP | BTN_RIGHT;
    if (held & GP2X_HELD_DOWN_LEFT) buttons |= BTN_DOWN | BTN_LEFT;
    if (held & GP2X_HELD_DOWN_RIGHT) buttons |= BTN_DOWN | BTN_RIGHT;
    return buttons;
}

// One button change per sample; events that are not button changes are
// passed over here instead of using up the poll, so a stream of them cannot
// hold releases back in the queue.
bool take_one_button_event() {
    psp_pen_next_poll();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            loc_quit_action();
            continue;
        }
        if (psp_pen_apply_event(event)) continue;
        const pc_keyboard_use use = pc_keyboard_apply_event(event);
        if (use == pc_keyboard_use::typed) return true;
        if (use == pc_keyboard_use::taken) continue;
        if (gp2x_apply_event(event)) return true;
    }
    return false;
}

int poll(gp2xCtrlData* data, bool* took_event) {
    *data = {};
    loc_CurrTimeStamp = psp_ticks_ms() * 1000u;
    *took_event = take_one_button_event();
    if (*took_event) loc_CurrEventButtons = reported(gp2x_held_state());
    data->Buttons = loc_CurrEventButtons;
    data->TimeStamp = loc_CurrTimeStamp;
    gp2xTreatVolume(data);
    return data->Buttons != 0;
}

}  // namespace

int gp2xCtrlPeekBufferPositive(gp2xCtrlData* data) {
    bool took_event;
    return poll(data, &took_event);
}

int gp2xCtrlReadBufferPositive(gp2xCtrlData* data, int) {
    for (;;) {
        bool took_event;
        if (poll(data, &took_event)) return 1;
        if (!took_event) psp_delay_ms(kPollPause);
    }
}

// The level shows on the picture while the volume keys change it.
void gp2xTreatVolume(gp2xCtrlData* data) {
    const int before = gp2xGetSoundVolume();
    gp2x_treat_volume_at(data->Buttons, loc_CurrTimeStamp);
    if (gp2xGetSoundVolume() != before) psp_notice_show("Volume " + std::to_string(gp2xGetSoundVolume()));
}

void gp2xSetQuitAction(void (*action)()) { loc_quit_action = action ? action : exit_program; }

bool psp_fast_forward() {
    return gp2x_fast_forward_key_held() ||
           (loc_CurrEventButtons & GP2X_FAST_FORWARD_BUTTONS) == GP2X_FAST_FORWARD_BUTTONS;
}

void gp2xCtrlReset() {
    gp2x_release_all();
    loc_CurrEventButtons = 0;
}
