// The key pass: once per emulated frame, button edges become emulated key
// presses through the three mapping layers, queued texts are typed, or the
// virtual keyboard owns the buttons.
#include "controls/kbd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/keys.h"
#include "controls/mapping.h"
#include "controls/pc_keyboard.h"
#include "controls/vkbd.h"
#include "host/draw.h"
#include "host/ticks.h"
#include "machine/to7.h"

uint32_t loc_last_event_time = 0;

namespace {

constexpr uint32_t kStartupWait = 799999;  // microseconds before the main menu opens by itself
// Before a start command is typed instead: the machine's BASIC takes longer
// to come up than the menu takes to open.
constexpr uint32_t kStartCommandWait = 1999999;
constexpr uint32_t kTypedKeyStep = 100000;  // each typed key is held, then let go, this long
constexpr int kCommandSize = 128;
constexpr uint32_t kPollPause = 5;  // ms between the polls of a wait

gp2xCtrlData loc_button_data{};
std::array<uint8_t, KBD_MAX_BUTTONS> loc_button_press{};
std::array<uint8_t, KBD_MAX_BUTTONS> loc_button_release{};
int release_pending = 0;
bool first_time = true;
bool first_time_begun = false;  // the start-up wait has begun at first_time_stamp
uint32_t first_time_stamp = 0;
std::array<int, KBD_ALL_BUTTONS> psp_kbd_presses{};

// A command holds at most kCommandSize characters; a pasted text any number.
std::string command_keys;
int command_index = 0;
int command_mode = 0;
int command_thom_pending = 0;
int command_thom_key = 0;
// A paste (any length) stops at a key or button pressed while it types;
// the menu's commands run to their end.
bool command_is_paste = false;
uint32_t command_paste_buttons = 0;  // held at the paste's last pass: only a new press stops it
void (*command_paste_stopped)() = nullptr;
// The volume keys, and both together as fast-forward, speed a paste up or
// down: they do not stop it.
constexpr uint32_t kPasteKeepingButtons = GP2X_FAST_FORWARD_BUTTONS;

kbd_front_end loc_front_end{};
void (*loc_main_menu)() = nullptr;  // null: the front end's
std::optional<std::string> loc_start_command;  // typed in place of the menu at the end of the start-up wait

void press_key(int key, int down) {
    if (key >= 0 && key < KBD_MAX_ENTRIES) to7_HandleKeyPress(psp_thom_key_info[key].thom_id, down);
}

void layers_off() {
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
}

void menu_and_release_all() {
    psp_kbd_run_main_menu();
    to7_InputReset(0, 0);
    layers_off();
}

void startup_pass() {
    if (!first_time_begun) {
        // Once: the program's own mapping replaces the defaults for the whole wait.
        psp_kbd_reset_mapping();
        if (loc_front_end.load_program_mapping) loc_front_end.load_program_mapping();
    }
    gp2xCtrlData sample;
    gp2xCtrlPeekBufferPositive(&sample);
    if (!first_time_begun) {
        first_time_begun = true;
        first_time_stamp = sample.TimeStamp;
    }
    const uint32_t wait = loc_start_command ? kStartCommandWait : kStartupWait;
    if (sample.Buttons == 0 && sample.TimeStamp - first_time_stamp <= wait) return;
    loc_button_press = {};
    loc_button_release = {};
    release_pending = 0;
    first_time = false;
    gp2xCtrlPeekBufferPositive(&loc_button_data);  // buttons held now count as already down
    if (loc_start_command) {
        psp_kbd_run_command(loc_start_command->c_str());
        loc_start_command.reset();
        return;
    }
    menu_and_release_all();
}

void stop_typing() {
    if (command_thom_pending) press_key(command_thom_key, 0);
    command_keys.clear();
    command_mode = command_index = command_thom_pending = command_thom_key = 0;
    command_is_paste = false;
}

// A press that stops a paste does nothing else: it counts as already down.
bool paste_stopped(const gp2xCtrlData& sample) {
    const uint32_t pressed = sample.Buttons & ~command_paste_buttons & ~kPasteKeepingButtons;
    command_paste_buttons = sample.Buttons;
    if (!gp2x_take_key_strikes() && pressed == 0) return false;
    stop_typing();
    loc_button_data = sample;
    if (command_paste_stopped) command_paste_stopped();
    return true;
}

void command_pass() {
    gp2xCtrlData sample;
    gp2xCtrlPeekBufferPositive(&sample);
    if (command_is_paste && paste_stopped(sample)) return;
    uint32_t now = sample.TimeStamp;
    // Right after a reset the ROM does not read the keys yet: the first of
    // a loading command typed then would be lost.
    if (!to7_KeyboardReady()) return;
    if (now - loc_last_event_time <= kTypedKeyStep) return;
    loc_last_event_time = now;
    if (command_thom_pending) {
        command_thom_pending = 0;
        press_key(command_thom_key, 0);
        return;
    }
    if (command_index >= static_cast<int>(command_keys.size())) {
        stop_typing();
        return;
    }
    // As an unsigned byte: $FF is a character without a key, not the cursor keys' -1.
    int key = thom_get_key_from_ascii(static_cast<unsigned char>(command_keys[command_index++]));
    if (key < 0) return;
    command_thom_key = key;
    command_thom_pending = 1;
    press_key(key, 1);
}

void normal_pass() {
    if (release_pending) {
        release_pending = 0;
        for (int slot = 0; slot < KBD_MAX_BUTTONS; slot++)
            if (loc_button_release[slot]) {
                loc_button_release[slot] = loc_button_press[slot] = 0;
                thom_decode_key(slot, 0);
            }
    }
    gp2xCtrlData sample;
    pc_keyboard_set_live(true);  // only this poll types: menus and the virtual keyboard keep the keys as buttons
    gp2xCtrlPeekBufferPositive(&sample);
    pc_keyboard_set_live(false);
    for (int slot = 0; slot < KBD_MAX_BUTTONS; slot++) {
        uint32_t bit = uint32_t{1} << slot;
        bool now = sample.Buttons & bit, before = loc_button_data.Buttons & bit;
        if (now && !before) loc_button_press[slot] = 1;
        if (before && !now) {
            loc_button_release[slot] = 1;
            loc_button_press[slot] = 0;
        }
    }
    loc_button_data = sample;
    for (int slot = 0; slot < KBD_MAX_BUTTONS; slot++)
        if (loc_button_press[slot]) {
            loc_button_press[slot] = 0;
            release_pending = 0;
            thom_decode_key(slot, 1);
        }
    // A release is acted on at the start of the next pass, so a tap holds
    // its key for at least one whole frame.
    if (std::any_of(loc_button_release.begin(), loc_button_release.end(), [](uint8_t r) { return r != 0; }))
        release_pending = 1;
}

}  // namespace

int psp_update_keys() {
    if (first_time)
        startup_pass();
    else if (command_mode)
        command_pass();
    else if (vkbd_mode)
        psp_kbd_enter_vkbd();
    else
        normal_pass();
    const uint32_t state_keys = gp2x_take_state_keys();
    if ((state_keys & GP2X_STATE_SAVE) && loc_front_end.save_state)
        loc_front_end.save_state();
    if ((state_keys & GP2X_STATE_LOAD) && loc_front_end.load_state)
        loc_front_end.load_state();
    return 0;
}

void thom_decode_key(int slot, int pressed) {
    if (slot < 0 || slot >= KBD_ALL_BUTTONS) return;
    if (!(loc_front_end.joystick_cursor && *loc_front_end.joystick_cursor)) {
        // The stick drives slots 13 to 16 unless it is the cursor.
        if (slot < 4) slot += KBD_SLOT_JOY_UP;
        else if (slot >= KBD_SLOT_JOY_UP) slot -= KBD_SLOT_JOY_UP;
    }
    if (slot == KBD_SLOT_START) {
        if (pressed) psp_kbd_enter_vkbd();
        return;
    }
    if (slot == KBD_SLOT_SELECT) {
        if (pressed) menu_and_release_all();
        return;
    }
    int plain = psp_kbd_mapping[slot];
    if (plain == KBD_LTRIGGER_MAPPING) {
        kbd_ltrigger_mapping_active = pressed;
        kbd_rtrigger_mapping_active = 0;
    } else if (plain == KBD_RTRIGGER_MAPPING) {
        kbd_rtrigger_mapping_active = pressed;
        kbd_ltrigger_mapping_active = 0;
    }
    if (plain < 0) return;
    if (pressed) {
        // Remembered, so the key comes up under the layer it went down in.
        int value = kbd_ltrigger_mapping_active   ? psp_kbd_mapping_L[slot]
                    : kbd_rtrigger_mapping_active ? psp_kbd_mapping_R[slot]
                                                  : plain;
        psp_kbd_presses[slot] = value;
        press_key(value, 1);
    } else {
        press_key(psp_kbd_presses[slot], 0);
    }
}

std::string psp_kbd_queued_command() {
    if (!command_mode)
        return "";
    return command_keys.substr(static_cast<size_t>(command_index));
}

to7_typing psp_kbd_typing() {
    if (!command_mode)
        return {};
    return {true, command_keys, static_cast<uint32_t>(command_index), command_thom_pending != 0,
            psp_ticks_ms() * 1000u - loc_last_event_time};
}

void psp_kbd_set_typing(const to7_typing& typing) {
    command_mode = typing.active ? 1 : 0;
    command_keys = typing.text;
    command_index = static_cast<int>(typing.next);
    const int key = typing.key_down ? thom_get_key_from_ascii(static_cast<unsigned char>(typing.text[typing.next - 1])) : -1;
    command_thom_pending = key >= 0 ? 1 : 0;
    command_thom_key = key >= 0 ? key : 0;
    loc_last_event_time = psp_ticks_ms() * 1000u - typing.since_step_us;
    // A state does not say whether its typing was a paste: a text longer
    // than a command can only be one, and only a long one needs stopping.
    command_is_paste = command_mode && command_keys.size() > size_t{kCommandSize};
    command_paste_buttons = loc_button_data.Buttons;
    gp2x_take_key_strikes();
}

void psp_kbd_run_command(const char* text) {
    psp_kbd_run_text(std::string_view(text, std::min(std::strlen(text), size_t{kCommandSize})));
    command_is_paste = false;
}

void psp_kbd_run_text(std::string_view text, void (*stopped)()) {
    command_keys = text;
    command_index = command_thom_pending = command_thom_key = 0;
    command_mode = 1;
    command_is_paste = true;
    command_paste_buttons = loc_button_data.Buttons;
    command_paste_stopped = stopped;
    gp2x_take_key_strikes();  // the keys that asked for the paste are not to stop it
}

void psp_kbd_wait_no_button() {
    gp2xCtrlData sample;
    while (gp2xCtrlPeekBufferPositive(&sample)) psp_delay_ms(kPollPause);
}

void psp_kbd_display_active_mapping() {
    // Arguments 10 and 3 fill 11 x 4 pixels: the corner rows and columns are inclusive.
    int blue = psp_sdl_rgb(0, 0, 255);
    psp_sdl_fill_rectangle(0, 0, 10, 3, kbd_ltrigger_mapping_active ? blue : 0, 0);
    psp_sdl_fill_rectangle(309, 0, 10, 3, kbd_rtrigger_mapping_active ? blue : 0, 0);
}

void psp_kbd_set_front_end(const kbd_front_end& front_end) { loc_front_end = front_end; }

void psp_kbd_run_main_menu() {
    void (*menu)() = loc_main_menu ? loc_main_menu : loc_front_end.main_menu;
    if (menu) menu();
}
void psp_kbd_set_main_menu(void (*menu)()) { loc_main_menu = menu; }

void psp_kbd_set_start_command(const std::string& command) { loc_start_command = command; }

void psp_kbd_reset_pass() {
    loc_start_command.reset();
    loc_button_data = {};
    loc_button_press = {};
    loc_button_release = {};
    release_pending = 0;
    first_time = true;
    first_time_begun = false;
    psp_kbd_presses = {};
    command_keys.clear();
    command_mode = command_index = command_thom_pending = command_thom_key = 0;
    command_is_paste = false;
    loc_last_event_time = 0;
    vkbd_mode = 0;
    layers_off();
}
