/*
 * Connects the keyboard, virtual keyboard, audio and drawing code to the front end by handing them
 * its functions and the addresses of THOM fields.
 */
#include "frontend/hand_down.h"

#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/vkbd_skin.h"
#include "frontend/fmgr.h"
#include "frontend/menu.h"
#include "frontend/settings.h"
#include "frontend/state_files.h"
#include "frontend/thom.h"
#include "host/audio.h"
#include "host/draw.h"

void thom_hand_down() {
    psp_kbd_set_front_end({
        .main_menu = psp_main_menu,
        .load_program_mapping = thom_kbd_load,
        .save_state = thom_save_state_noticed,
        .load_state = thom_load_state_noticed,
        .joystick_cursor = &THOM.psp_joystick_cursor,
    });
    vkbd_set_dir_lister(psp_fmgr_get_dir_list);
    // The two switches go in by address, so a later change in THOM can be read through the
    // pointers.
    audio_follow(&THOM.audio_paused, &THOM.thom_snd_enable, gp2xGetSoundVolume);
    psp_sdl_set_screenshot_place(THOM.home_dir, &THOM.psp_screenshot_id);
}
