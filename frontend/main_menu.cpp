// The main menu: loading, commands, screenshot, volume, the other screens,
// resets and Exit.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "frontend/commands.h"
#include "frontend/fmgr.h"
#include "frontend/help.h"
#include "frontend/kbd_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_common.h"
#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/settings_menu.h"
#include "frontend/state_files.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/notice.h"
#include "host/ticks.h"
#include "machine/error.h"
#include "media/k7.h"

namespace {

enum : int {
    MENU_SCREENSHOT,
    MENU_VOLUME,
    MENU_REWIND,
    MENU_HELP,
    MENU_LOAD_K7,
    MENU_LOAD_DISK0,
    MENU_LOAD_DISK1,
    MENU_LOADM,
    MENU_LOAD,
    MENU_RUN,
    MENU_KEYBOARD,
    MENU_SETTINGS,
    MENU_SOFT_RESET,
    MENU_COLD_RESET,
    MENU_BACK,
    MENU_EXIT,
    MENU_SAVE_STATE,
    MENU_LOAD_STATE,
    MENU_COUNT
};

struct menu_item {
    const char* label;
    int y;
    int x = 10;
    int value_x = 120;
};

constexpr std::array<menu_item, MENU_COUNT> menu_list = {{
    {"Save Screenshot :", 15},
    {"Volume          :", 25},
    {"Rewind K7, at   :", 35},
    {"Help", 55},
    {"Load K7", 75},
    {"Load Disk 0", 85},
    {"Load Disk 1", 95},
    {"Command LOADM", 105},
    {"Command LOAD", 115},
    {"Command RUN", 125},
    {"Keyboard", 145},
    {"Settings", 155},
    {"Soft Reset", 165},
    {"Cold Reset", 175},
    {"Back to TO7-70", 195},
    {"Exit", 215},
    // No line is left below Exit: the two share one, the slot beside each.
    {"Save State      :", 225},
    {"Load State :", 225, 180, 258},
}};

constexpr int MESSAGE_X = 180;
constexpr int MESSAGE_Y = 70;
constexpr int kColourBandX = 310;  // the background's colour band starts right of this
// A reason, on the empty line above Exit: its 51 characters end left of the band.
constexpr int kReasonX = 4;
constexpr size_t kReasonColumns = 51;

int cur_menu_id = MENU_LOAD_K7;
std::string loc_reason;  // why the last action failed, shown until the next key

void value_text(char* text, int width, int value) {
    std::snprintf(text, static_cast<size_t>(width) + 1, "%d", value);
    string_fill_with_space(text, width);
}

void psp_display_screen_menu() {
    psp_sdl_blit_background();
    const int white = psp_sdl_rgb(255, 255, 255);
    for (int i = 0; i < MENU_COUNT; ++i) {
        int colour = psp_sdl_rgb(0, 176, 176);
        if (i == cur_menu_id)
            colour = white;
        else if (i == MENU_EXIT)
            colour = psp_sdl_rgb(255, 0, 0);
        psp_sdl_back2_print(menu_list[i].x, menu_list[i].y, menu_list[i].label, colour);
        char value[8] = "";
        if (i == MENU_SCREENSHOT)
            value_text(value, 4, psp_sdl_next_screenshot_id());
        else if (i == MENU_VOLUME)
            value_text(value, 4, gp2xGetSoundVolume());
        else if (i == MENU_REWIND)
            value_text(value, 6, to7_GetK7Counter());
        else if (i == MENU_SAVE_STATE || i == MENU_LOAD_STATE)
            value_text(value, 1, thom_state_slot);
        if (value[0])
            psp_sdl_back2_print(menu_list[i].value_x, menu_list[i].y, value, colour);
    }
    psp_menu_show_keys(MESSAGE_X, 110, {"{B}: do it", "{A}: leave", "{Left}/{Right}: slot", "{R}: soft reset"});
    psp_menu_display_save_name();
    if (!loc_reason.empty())
        psp_sdl_back2_print(kReasonX, 205, loc_reason.c_str(), psp_sdl_rgb(255, 0, 0));
}

// Why a state or a file was refused, on the empty line above Exit, cut to
// the screen: it stays until the next key, so that it can be read whole.
void keep_reason() { loc_reason.assign(to7_error_msg, std::min(std::strlen(to7_error_msg), kReasonColumns)); }

void message(const char* text, int colour) {
    psp_menu_message(psp_display_screen_menu, MESSAGE_X, MESSAGE_Y, text, colour);
}

// A cassette, or a disk in drive 0, starts its program on a fresh machine:
// the message says so on a second line.
void loaded_message(const char* text, int colour, bool reset) {
    psp_display_screen_menu();
    psp_sdl_back2_print(MESSAGE_X, MESSAGE_Y, text, colour);
    if (reset)
        psp_sdl_back2_print(MESSAGE_X, MESSAGE_Y + 10, "Machine reset !", colour);
    psp_sdl_flip();
    psp_delay_ms(1000);
}

void psp_main_menu_load(int format, int drive) {
    const int result = psp_fmgr_menu(format, drive);
    const bool reset = format == FMGR_FORMAT_K7 || drive == 0;
    // Asked to record, a read-only image (or one from an archive) says it cannot.
    if (result == 1 && format == FMGR_FORMAT_K7 && THOM.thom_k7_writable && to7_GetK7Mode() != K7_MODE_READ_WRITE)
        loaded_message("Loaded, read only !", psp_sdl_rgb(255, 128, 0), reset);
    else if (result == 1)
        loaded_message("File loaded !", psp_sdl_rgb(255, 255, 0), reset);
    else if (result == -1) {
        keep_reason();
        message("Can't load file !", psp_sdl_rgb(255, 0, 0));
    }
}

void psp_main_menu_state(int (*step)(), const char* done, const char* failed) {
    if (step() == 0)
        message(done, psp_sdl_rgb(255, 255, 0));
    else {
        keep_reason();
        message(failed, psp_sdl_rgb(255, 0, 0));
    }
}

void psp_main_menu_soft_reset() {
    message("Soft Reset TO7-70 !", psp_sdl_rgb(255, 0, 0));
    emulator_soft_reset();
    psp_notice_show("Soft reset");
}

// Asks for X; any other button says that nothing was done.
bool confirmed(const char* not_done) {
    const std::string hint = psp_button_text("press {X} to confirm !");
    const int x = std::min(MESSAGE_X, kColourBandX - psp_font_width * static_cast<int>(hint.size()));
    psp_menu_show(psp_display_screen_menu, x, MESSAGE_Y, hint.c_str(), psp_sdl_rgb(255, 0, 0));
    psp_kbd_wait_no_button();
    const bool yes = (psp_menu_wait_button() & BTN_X) != 0;
    if (!yes) {
        psp_kbd_wait_no_button();
        message(not_done, psp_sdl_rgb(255, 255, 0));
    }
    return yes;
}

void psp_main_menu_exit() {
    if (confirmed("Not left")) {
        psp_menu_clear_twice();
        psp_sdl_exit(0);
    }
    psp_kbd_wait_no_button();
}

// A cold reset loses what the machine holds: it asks first, and says so
// once the machine runs again.
bool psp_main_menu_cold_reset() {
    if (!confirmed("Nothing reset"))
        return false;
    message("Cold Reset TO7-70 !", psp_sdl_rgb(255, 0, 0));
    emulator_cold_reset();
    psp_notice_show("Cold reset: the machine started afresh");
    return true;
}

// What an item does; true when the menu is to close.
bool act(int item, int direction, psp_menu_filter& filter) {
    switch (item) {
    case MENU_SCREENSHOT:
        psp_screenshot_mode = 10;
        return true;
    case MENU_VOLUME:
        // Steps at the menu's repeat rate while B is held.
        if (direction > 0)
            gp2xIncreaseVolume();
        else if (direction < 0)
            gp2xDecreaseVolume();
        return false;
    case MENU_REWIND:
        thom_rewind_k7();
        message("K7 rewinded !", psp_sdl_rgb(255, 255, 0));
        break;
    case MENU_HELP:
        psp_help_menu();
        break;
    case MENU_LOAD_K7:
        psp_main_menu_load(FMGR_FORMAT_K7, 0);
        break;
    case MENU_LOAD_DISK0:
    case MENU_LOAD_DISK1:
        psp_main_menu_load(FMGR_FORMAT_SAP, item - MENU_LOAD_DISK0);
        break;
    case MENU_LOADM:
    case MENU_LOAD:
    case MENU_RUN:
        psp_kbd_run_command(thom_loading_command(THOM_COMMAND_LOADM + item - MENU_LOADM));
        return true;
    case MENU_KEYBOARD:
        psp_keyboard_menu();
        break;
    case MENU_SETTINGS:
        psp_settings_menu();
        break;
    case MENU_SOFT_RESET:
        psp_main_menu_soft_reset();
        return true;
    case MENU_COLD_RESET:
        if (psp_main_menu_cold_reset())
            return true;
        break;
    case MENU_BACK:
        return true;
    case MENU_EXIT:
        psp_main_menu_exit();
        break;
    case MENU_SAVE_STATE:
        psp_main_menu_state(thom_save_state, "State saved !", "Can't save state !");
        break;
    case MENU_LOAD_STATE:
        psp_main_menu_state(thom_load_state, "State loaded !", "Can't load state !");
        break;
    default:
        return false;
    }
    filter.clear();
    return false;
}

}  // namespace

void string_fill_with_space(char* text, int n) {
    const int length = static_cast<int>(std::strlen(text));
    for (int i = length; i < n; i++)
        text[i] = ' ';
    text[n] = '\0';
}

void psp_menu_display_save_name() {
    const std::string title = psp_menu_fit(std::string("Game: ") + THOM.save_name, 29);
    const int x = 300 - psp_font_width * static_cast<int>(title.size());
    psp_sdl_back2_print(x, 5, title.c_str(), psp_sdl_rgb(255, 255, 255));
}

void psp_main_menu() {
    thom_audio_pause();
    psp_kbd_wait_no_button();
    psp_menu_filter filter;
    for (bool leave = false; !leave;) {
        const uint32_t b = psp_menu_read(filter, psp_display_screen_menu);
        loc_reason.clear();
        if (b & BTN_RTRIGGER) {
            psp_main_menu_soft_reset();
            leave = true;
        } else if (b & (BTN_B | BTN_X | BTN_Y)) {
            const int direction = (b & BTN_X) ? -1 : (b & BTN_B) ? 1 : 0;
            leave = act(cur_menu_id, direction, filter);
        } else if (b & BTN_UP) {
            cur_menu_id = cur_menu_id > 0 ? cur_menu_id - 1 : MENU_COUNT - 1;
        } else if (b & BTN_DOWN) {
            cur_menu_id = cur_menu_id < MENU_COUNT - 1 ? cur_menu_id + 1 : 0;
        } else if (b & (BTN_A | BTN_SELECT)) {
            leave = true;
        } else if ((b & (BTN_LEFT | BTN_RIGHT)) && (cur_menu_id == MENU_SAVE_STATE || cur_menu_id == MENU_LOAD_STATE)) {
            const int step = (b & BTN_RIGHT) ? 1 : THOM_STATE_SLOTS - 1;
            thom_state_slot = (thom_state_slot + step) % THOM_STATE_SLOTS;
        }
    }
    psp_kbd_wait_no_button();
    psp_menu_clear_twice();
    thom_audio_resume();
}
