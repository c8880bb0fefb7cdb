/*
 * Lets the user edit the emulator's settings on a screen of value lines and action lines.
 * psp_settings_menu fills working copies from THOM, then loops: psp_menu_read draws the screen and
 * returns a press, change() edits one copy, and apply() carries the copies into THOM and the
 * machine when the user keeps or saves them. Leaving with A skips apply(), which drops the pending
 * edits, but a save or a confirmed reset has already changed THOM by then. The window size is the
 * one value tried out live.
 */
#include "frontend/settings_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "frontend/fmgr.h"
#include "frontend/menu.h"
#include "frontend/menu_common.h"
#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/ticks.h"
#include "platform/clock.h"

namespace {

// The order is relied on: an item's number is its index in menu_list and, up to SET_WINDOW, in
// copies. Items up to SET_WINDOW have a value, those from SET_LOAD on are actions, and both limits
// are compared against below. A new value therefore goes before SET_LOAD, at the same place in
// both tables.
enum : int {
    SET_SOUND,
    SET_JOYSTICK,
    SET_SPEED,
    SET_SKIP,
    SET_FPS,
    SET_RENDER,
    SET_CURSOR,
    SET_CLOCK,
    SET_BASIC,
    SET_CASSETTE,
    SET_WINDOW,
    SET_LOAD,
    SET_SAVE,
    SET_RESET,
    SET_BACK,
    SET_COUNT
};

struct menu_item {
    const char* label;
    bool on_handheld, on_desktop;  // a desktop has no clock to set and one render mode; the handheld no window
};
constexpr std::array<menu_item, SET_COUNT> menu_list = {{
    {"Sound enable       :", true, true},
    {"Active Joystick    :", true, true},
    {"Speed limiter      :", true, true},
    {"Skip frame         :", true, true},
    {"Display fps        :", true, true},
    {"Render mode        :", true, false},
    {"Joystick as cursor :", true, true},
    {"Clock frequency    :", true, false},
    {"Basic version      :", true, true},
    {"Cassette           :", true, true},
    {"Window size        :", false, true},
    {"Load settings", true, true},
    {"Save settings", true, true},
    {"Reset settings", true, true},
    {"Back to Menu", true, true},
}};

bool loc_desktop_lines = gp2x_on_desktop();

bool shown(int item) {
    const menu_item& m = menu_list[static_cast<size_t>(item)];
    return loc_desktop_lines ? m.on_desktop : m.on_handheld;
}

// Lines follow each other from the top, the shown ones only; a blank line
// parts the values from the actions, and Back stands one line apart.
int item_y(int item) {
    // On the handheld ten lines are shown above Load, so it stands at 15 + 100 + 10 = 125; a
    // desktop hides two of the values, which puts it at 115.
    int y = 15;
    for (int i = 0; i < item; ++i)
        if (shown(i))
            y += 10;
    if (item >= SET_LOAD)
        y += 10;
    return item == SET_BACK ? y + 10 : y;
}

// The next shown item up or down, round the list.
int next_shown(int item, int step) {
    // Adding SET_COUNT keeps the remainder from going negative: up from item 0 gives (0 - 1 + 15)
    // % 15 = 14, which is Back. The loop ends because some lines are shown on both platforms.
    do
        item = (item + step + SET_COUNT) % SET_COUNT;
    while (!shown(item));
    return item;
}

// Messages stand right of the short action labels, where no value is drawn.
constexpr int MESSAGE_X = 170;
int message_y() { return item_y(SET_SAVE); }

// The working copies, one per item up to the cassette, each tied to its THOM field.
struct working {
    int THOM_t::*field;
    int value;
};
// Entries stand in enum order, since value_text, change and apply index them by item. The zeros
// are placeholders until take_from_thom runs.
std::array<working, 11> copies = {{
    {&THOM_t::thom_snd_enable, 0},
    {&THOM_t::psp_active_joystick, 0},
    {&THOM_t::thom_speed_limiter, 0},
    {&THOM_t::psp_skip_max_frame, 0},
    {&THOM_t::thom_view_fps, 0},
    {&THOM_t::thom_render_mode, 0},
    {&THOM_t::psp_joystick_cursor, 0},
    {&THOM_t::psp_cpu_clock, 0},
    {&THOM_t::thom_basic_128, 0},
    {&THOM_t::thom_k7_writable, 0},
    {&THOM_t::thom_window_scale, 0},
}};

// Kept between calls, so the menu opens again on the line it was left on.
int cur_menu_id = SET_LOAD;

void take_from_thom() {
    for (working& w : copies)
        w.value = THOM.*w.field;
}

const char* yes_no(int v) { return v == 1 ? "yes" : "no"; }

// The width chosen here must stay below 16, as string_fill_with_space writes width + 1 bytes into
// text. A longer value is cut to its width.
void value_text(int item, char (&text)[16]) {
    const int v = copies[static_cast<size_t>(item)].value;
    int width = 4;
    switch (item) {
    case SET_SOUND:
    case SET_FPS:
    case SET_CURSOR:
        std::snprintf(text, sizeof text, "%s", yes_no(v));
        break;
    case SET_JOYSTICK:
        std::snprintf(text, sizeof text, "%s", v == 0 ? "player 1 " : "player 2");
        width = 10;
        break;
    case SET_SPEED:
        if (v == 0)
            std::snprintf(text, sizeof text, "no");
        else
            std::snprintf(text, sizeof text, "%d fps", v);
        width = 7;
        break;
    case SET_RENDER:
        std::snprintf(text, sizeof text, "normal");
        width = 13;
        break;
    case SET_BASIC:
        std::snprintf(text, sizeof text, "%s", v ? "1.0 128" : "1.0");
        width = 10;
        break;
    case SET_CASSETTE:
        std::snprintf(text, sizeof text, "%s", v ? "writable" : "read only");
        width = 10;
        break;
    case SET_WINDOW:
        if (v >= 1 && v <= 4)
            std::snprintf(text, sizeof text, "%d x %d", 320 * v, 240 * v);
        else
            std::snprintf(text, sizeof text, "largest");
        width = 10;
        break;
    default:  // skip frame, clock
        std::snprintf(text, sizeof text, "%d", v);
        break;
    }
    string_fill_with_space(text, width);
}

void redraw() { psp_display_screen_settings_menu(); }

void message(const char* text, int colour) { psp_menu_message(redraw, MESSAGE_X, message_y(), text, colour); }

void apply() {
    // Equal values must not reach thom_set_basic_mode: it would reset the machine, or put BASIC in
    // place of the user's own cartridge, just for leaving the menu.
    const int basic = copies[SET_BASIC].value;
    if (basic != THOM.thom_basic_128)
        thom_set_basic_mode(basic);
    THOM.psp_skip_cur_frame = 0;
    for (size_t i = 0; i < copies.size(); ++i) {
        // These two are stored by their own setters, which also load the cartridge or reopen the
        // tape. Storing them here would make the cassette comparison below find no difference, and
        // the tape would keep its old mode.
        if (i != SET_BASIC && i != SET_CASSETTE)
            thom_set_setting(copies[i].field, copies[i].value);
    }
    if (copies[SET_CASSETTE].value != THOM.thom_k7_writable)
        thom_set_k7_writable(copies[SET_CASSETTE].value);
    // Both calls read THOM, so they come after the loop that fills it.
    gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
    psp_sdl_set_window_scale(THOM.thom_window_scale);
}

void toggle(int& v) { v = v == 0 ? 1 : 0; }

// The item must have a working copy, that is, be no further than SET_WINDOW; the callers see to
// it.
void change(int item, int step) {
    int& v = copies[static_cast<size_t>(item)].value;
    switch (item) {
    case SET_SOUND:
    case SET_JOYSTICK:
    case SET_FPS:
    case SET_CURSOR:
    case SET_BASIC:
    case SET_CASSETTE:
        toggle(v);
        break;
    case SET_SPEED:
        // Goes round in steps of 5, with 0 for no limit: 55, 60, 0, 5 upwards and 5, 0, 60
        // downwards.
        if (step > 0)
            v = v < 60 ? v + 5 : 0;
        else
            v = v <= 0 ? 60 : v - 5;
        break;
    case SET_SKIP:
        // Stops at both ends instead of going round; 0 to 25 is also the range a settings file is
        // held to.
        if (step > 0 && v < 25)
            ++v;
        else if (step < 0 && v > 0)
            --v;
        break;
    case SET_RENDER:
        // Mode 0 is where each direction ends up. Another value read from a file is brought back
        // to it: 3 goes to 0 at once on a step up, and to 2 on a step down.
        if (step > 0)
            v = v < 0 ? v + 1 : 0;
        else
            v = v > 0 ? v - 1 : 0;
        break;
    case SET_CLOCK:
        // Held between 60 and 260: 255 goes up to 260, 65 down to 60.
        v = step > 0 ? (v + 10 > 260 ? 260 : v + 10) : (v - 10 < 60 ? 60 : v - 10);
        break;
    case SET_WINDOW:  // largest, 1 to 4 times, and round; seen at once
        // Adding 4 is one step back modulo 5: from 0 it gives 4, and from 4 a step forward gives
        // 0. A value out of range counts as 0.
        v = ((v < 0 || v > 4 ? 0 : v) + (step > 0 ? 1 : 4)) % 5;
        psp_sdl_set_window_scale(v);
        break;
    default:
        break;
    }
}

}  // namespace

// Draws into the back buffer only; the caller flips, after adding a message of its own if it has
// one.
void psp_display_screen_settings_menu() {
    psp_sdl_blit_background();
    for (int i = 0; i < SET_COUNT; ++i) {
        if (!shown(i))
            continue;
        const int colour = i == cur_menu_id ? psp_sdl_rgb(255, 255, 255) : psp_sdl_rgb(0, 176, 176);
        psp_sdl_back2_print(10, item_y(i), menu_list[static_cast<size_t>(i)].label, colour);
        if (i <= SET_WINDOW) {
            char text[16];
            value_text(i, text);
            psp_sdl_back2_print(140, item_y(i), text, colour);
        }
    }
    psp_menu_show_keys(10, 205, {"{B} or {Right}: next  {X} or {Left}: previous", "{Select}: keep  {A}: drop  {R}: reset all"});
    psp_menu_display_save_name();
}

// Replaces the choice made from the platform at start-up. Line positions follow by themselves, as
// item_y counts only the shown items.
void psp_settings_menu_use_lines(bool desktop) { loc_desktop_lines = desktop; }

// Every setting at once is too much to lose to a stray key: it asks first.
void psp_settings_menu_reset() {
    const int red = psp_sdl_rgb(255, 0, 0);
    redraw();
    psp_sdl_back2_print(MESSAGE_X, message_y() - 10, "Reset all settings ?", red);
    const std::string hint = psp_button_text("press {X} to confirm !");
    // The hint's length depends on the key names put into it, so a long one starts further left,
    // to end 10 pixels short of the screen's edge.
    const int x = std::min(MESSAGE_X, PSP_SDL_SCREEN_WIDTH - 10 - psp_font_width * static_cast<int>(hint.size()));
    psp_sdl_back2_print(x, message_y(), hint.c_str(), red);
    psp_sdl_flip();
    // X may be the very press that chose the Reset line; unless it is let go first, it would
    // confirm its own question.
    psp_kbd_wait_no_button();
    const bool confirmed = (psp_menu_wait_button() & BTN_X) != 0;
    psp_kbd_wait_no_button();
    if (!confirmed) {
        message("Nothing reset", psp_sdl_rgb(255, 255, 0));
        return;
    }
    // This changes THOM itself, so A cannot bring the old values back afterwards. Frame skip and
    // BASIC version are not among the defaults: they return to what THOM holds, and a pending edit
    // of them is lost.
    thom_default_settings();
    take_from_thom();
    message("Settings reset !", red);
}

int psp_settings_menu() {
    psp_kbd_wait_no_button();
    take_from_thom();
    psp_menu_filter filter;
    for (bool leave = false; !leave;) {
        const uint32_t b = psp_menu_read(filter, redraw);
        if (b & BTN_RTRIGGER) {
            psp_settings_menu_reset();
            filter.clear();
        } else if ((b & (BTN_LEFT | BTN_RIGHT)) && cur_menu_id <= SET_WINDOW) {
            change(cur_menu_id, (b & BTN_LEFT) ? -1 : 1);
        } else if (b & (BTN_B | BTN_X)) {
            const int step = (b & BTN_X) ? -1 : 1;
            switch (cur_menu_id) {
            case SET_LOAD: {
                const int result = psp_fmgr_menu(FMGR_FORMAT_SET, 0);
                if (result == 1) {
                    message("File loaded !", psp_sdl_rgb(255, 255, 0));
                    // Pending edits are overwritten here by what THOM now holds.
                    take_from_thom();
                    // A cartridge and a reset: on Select, as any change here.
                    if (thom_settings_file_basic() >= 0)
                        copies[SET_BASIC].value = thom_settings_file_basic();
                } else if (result == -1) {
                    message("Can't load file !", psp_sdl_rgb(255, 0, 0));
                }
                filter.clear();
                break;
            }
            case SET_SAVE:
                // The file is written from THOM, not from the copies, so they must be applied
                // first. The menu stays open, and a later A does not undo them.
                apply();
                if (thom_save_settings() == 0)
                    message("File saved !", psp_sdl_rgb(255, 255, 0));
                else
                    message("Can't save file !", psp_sdl_rgb(255, 0, 0));
                filter.clear();
                break;
            case SET_RESET:
                psp_settings_menu_reset();
                filter.clear();
                break;
            // Back keeps the changes just as Select does; A is the way out that drops them.
            case SET_BACK:
                apply();
                leave = true;
                break;
            default:
                change(cur_menu_id, step);
                break;
            }
        } else if (b & BTN_UP) {
            cur_menu_id = next_shown(cur_menu_id, -1);
        } else if (b & BTN_DOWN) {
            cur_menu_id = next_shown(cur_menu_id, 1);
        } else if (b & BTN_A) {
            psp_sdl_set_window_scale(THOM.thom_window_scale);  // the size tried on goes back too
            leave = true;
        } else if (b & BTN_SELECT) {
            apply();
            leave = true;
        }
    }
    // The button that closed the menu must be up before returning, or the caller's screen could
    // take it as a press of its own.
    psp_kbd_wait_no_button();
    psp_menu_clear_twice();
    return 1;
}
