// The key-mapping menu: the skin, and the three layers slot by slot, edited
// on copies that become the live mappings when the user leaves with Select.
#include "frontend/kbd_menu.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/keys.h"
#include "controls/mapping.h"
#include "controls/menu_repeat.h"
#include "controls/vkbd.h"
#include "frontend/fmgr.h"
#include "frontend/menu.h"
#include "frontend/menu_common.h"
#include "frontend/settings.h"
#include "host/draw.h"
#include "host/ticks.h"

namespace {

struct menu_entry {
    const char* label;
    int slot;  // the button slot it edits, or -1
};

// The values index menu_list, so both must keep the same order. The slot lines must stay together
// from 2 to 16, as is_slot_entry tests just that range.
enum : int { MENU_SKIN = 0, MENU_MAPPING, MENU_FIRST_SLOT, MENU_LAST_SLOT = 16, MENU_LOAD, MENU_SAVE, MENU_RESET,
             MENU_BACK, MENU_COUNT };

// The slot numbers follow the mapping tables, not the order on screen: Up, Down, Left, Right are
// 0, 2, 3, 1.
constexpr std::array<menu_entry, MENU_COUNT> menu_list = {{
    {"Skin     :", -1}, {"Mapping  :", -1}, {"Up       :", 0},  {"Down     :", 2},  {"Left     :", 3},
    {"Right    :", 1},  {"X        :", 6},  {"A        :", 7},  {"Y        :", 4},  {"B        :", 5},
    {"LTrigger :", 10}, {"RTrigger :", 11}, {"JoyFire  :", 12}, {"JoyUp    :", 13}, {"JoyDown  :", 15},
    {"JoyLeft  :", 16}, {"JoyRight :", 14}, {"Load Keyboard", -1}, {"Save Keyboard", -1},
    {"Reset Keyboard", -1}, {"Back to Menu", -1},
}};

constexpr uint32_t kRepeat = 100000;  // microseconds before a held button acts again
constexpr uint32_t kMaskBits = 0x7FFF;
constexpr uint32_t kTurnPause = 5;     // ms per turn of the menu loop
constexpr uint32_t kMessagePause = 1000;

// Kept between openings, so the menu comes back on the line it was left on.
int cur_menu_id = MENU_LOAD;
int menu_kbd_selected = KBD_UNASSIGNED;  // -1 plain, -2 L, -3 R
// The working copies. Edits to a slot stay here until apply_edits writes them to the live tables.
kbd_table loc_kbd_mapping, loc_kbd_mapping_L, loc_kbd_mapping_R;
bool loc_picking = false;
int loc_skin_on_entry = -1;  // A drops a skin change with the other edits

// Returns a reference, so an assignment through it edits the layer on screen.
kbd_table& shown_layer() {
    if (menu_kbd_selected == KBD_LTRIGGER_MAPPING) return loc_kbd_mapping_L;
    if (menu_kbd_selected == KBD_RTRIGGER_MAPPING) return loc_kbd_mapping_R;
    return loc_kbd_mapping;
}

bool is_slot_entry(int id) { return id >= MENU_FIRST_SLOT && id <= MENU_LAST_SLOT; }

void copy_from_live() {
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
        loc_kbd_mapping[i] = psp_kbd_mapping[i];
        loc_kbd_mapping_L[i] = psp_kbd_mapping_L[i];
        loc_kbd_mapping_R[i] = psp_kbd_mapping_R[i];
    }
}

// A layer switch is the same in all three layers.
void copy_trigger_codes() {
    // Goes one way, from the standard layer to the other two. It runs before the copies go live
    // and whenever another layer is shown, so a switch set in the standard layer overwrites that
    // slot in both others.
    for (int i = 0; i < KBD_ALL_BUTTONS; i++)
        if (loc_kbd_mapping[i] == KBD_LTRIGGER_MAPPING || loc_kbd_mapping[i] == KBD_RTRIGGER_MAPPING)
            loc_kbd_mapping_L[i] = loc_kbd_mapping_R[i] = loc_kbd_mapping[i];
}

void apply_edits() {
    copy_trigger_codes();
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
        psp_kbd_mapping[i] = loc_kbd_mapping[i];
        psp_kbd_mapping_L[i] = loc_kbd_mapping_L[i];
        psp_kbd_mapping_R[i] = loc_kbd_mapping_R[i];
    }
}

void value_text(int value, char (&text)[32]) {
    if (value >= 0 && value < KBD_MAX_ENTRIES) std::snprintf(text, sizeof text, "%s", psp_thom_key_info[value].name);
    else if (value == KBD_UNASSIGNED) std::snprintf(text, sizeof text, "UNASSIGNED");
    else if (value == KBD_LTRIGGER_MAPPING) std::snprintf(text, sizeof text, "L MAPPING");
    else if (value == KBD_RTRIGGER_MAPPING) std::snprintf(text, sizeof text, "R MAPPING");
    else std::snprintf(text, sizeof text, "KEY %d", value);
}

// The PC key or pad button that plays a slot: slots 13 to 16 are the
// stick's other role, on the same four directions.
uint32_t slot_button(int slot) { return uint32_t{1} << (slot >= KBD_SLOT_JOY_UP ? slot - KBD_SLOT_JOY_UP : slot); }

// On a desktop each button's line names what plays it beside the
// handheld's name ("X  Space    :"), and the values move right to make room.
int value_x() { return gp2x_on_desktop() ? 148 : 80; }
void row_label(int id, char (&text)[40]) {
    std::string_view label = menu_list[id].label;
    if (!gp2x_on_desktop() || menu_list[id].slot < 0 || menu_list[id].slot == KBD_SLOT_SELECT ||
        menu_list[id].slot == KBD_SLOT_START) {
        std::snprintf(text, sizeof text, "%s", menu_list[id].label);
        return;
    }
    // Cuts the label at its first space and pads it to 9 characters and the button name to 12, so
    // the colons line up for names that fit.
    label = label.substr(0, label.find(' '));
    std::snprintf(text, sizeof text, "%-9.*s%-12s:", static_cast<int>(label.size()), label.data(),
                  psp_button_name(slot_button(menu_list[id].slot)));
}

// Draws the whole menu again under the text and then holds the loop for a second, so no key is
// read meanwhile.
void show_message(const char* text, int red, int green, int blue) {
    psp_display_screen_kbd_menu();
    psp_sdl_back2_print(180, 80, text, psp_sdl_rgb(red, green, blue));
    psp_sdl_flip();
    psp_delay_ms(kMessagePause);
}

// Forwards goes -3, -2, -1, 0 ... 80 and round again; so does a value no
// key has, which comes back into that range in one step.
int step_value(int value, int step) {
    // Added in a wider type, so a value at the end of the int range cannot overflow. A stray 200
    // stepped back gives 199, which is above the last key and so becomes -3.
    long long next = static_cast<long long>(value) + step;
    if (next < KBD_RTRIGGER_MAPPING) return KBD_MAX_ENTRIES - 1;
    if (next > KBD_MAX_ENTRIES - 1) return KBD_RTRIGGER_MAPPING;
    return static_cast<int>(next);
}

// Turns -1, -2, -3 into 0, 1, 2 and back. The added 3 keeps the remainder from going negative: one
// step back from standard is (0 - 1 + 3) % 3 = 2, which is layer -3.
int step_layer(int layer, int step) {
    // standard (-1) -> left (-2) -> right (-3) -> standard
    int index = (-layer - 1 + step + 3) % 3;
    return -index - 1;
}

// Unlike the mappings, the skin changes live at once, which is why leaving with A has to put the
// old one back. The last skin number is itself valid, so wrapping happens past it.
void step_skin(int step) {
    psp_kbd_skin += step;
    if (psp_kbd_skin < 0) psp_kbd_skin = psp_kbd_last_skin;
    if (psp_kbd_skin > psp_kbd_last_skin) psp_kbd_skin = 0;
    vkbd_change_skin();
}

enum class turn { stay, leave };

// The step is 1 for B and -1 for X; the load, save, reset and back lines do the same for either.
// Setting `remembered` to 0 makes the caller forget the held buttons, so the next press counts as
// new.
turn act_on_entry(int step, uint32_t& remembered) {
    switch (cur_menu_id) {
    case MENU_SKIN: step_skin(step); break;
    case MENU_MAPPING:
        menu_kbd_selected = step_layer(menu_kbd_selected, step);
        copy_trigger_codes();
        break;
    case MENU_LOAD: {
        int loaded = psp_fmgr_menu(FMGR_FORMAT_KBD, 0);
        if (loaded == 1) show_message("File loaded !", 255, 255, 0);
        else if (loaded == -1) show_message("Can't load file !", 255, 0, 0);
        // Runs whatever the result, so edits not yet applied are replaced by the live mappings
        // even when the load was cancelled.
        copy_from_live();
        menu_kbd_selected = KBD_UNASSIGNED;
        remembered = 0;
        break;
    }
    case MENU_SAVE:
        // The edits go live before the save, so leaving with A afterwards does not undo them.
        apply_edits();
        if (thom_kbd_save() == 0) show_message("File saved !", 255, 255, 0);
        else show_message("Can't save file !", 255, 0, 0);
        break;
    case MENU_RESET:
        show_message("Reset Keyboard !", 255, 0, 0);
        // Resets the live mappings first and then refreshes the copies from them; A does not bring
        // the old ones back.
        psp_kbd_reset_mapping();
        copy_from_live();
        break;
    case MENU_BACK:
        apply_edits();
        psp_kbd_wait_no_button();
        return turn::leave;
    default: {
        // Only slot lines get here, as every other line has its own case, so the slot is never -1.
        int& value = shown_layer()[menu_list[cur_menu_id].slot];
        value = step_value(value, step);
    }
    }
    return turn::stay;
}

turn act(uint32_t buttons, uint32_t& remembered) {
    if (loc_picking) {
        // While the keyboard is open it takes all the input: 1 or 2 closes it, 0 means nothing was
        // picked, and anything else is a character to turn into a key. A character without a key
        // leaves the slot as it was.
        int picked = vkbd_readInput(buttons);
        if (picked == 1 || picked == 2) {
            psp_kbd_wait_no_button();
            loc_picking = false;
            remembered = 0;
        } else if (picked != 0) {
            int key = thom_get_key_from_ascii(picked);
            if (key >= 0 && is_slot_entry(cur_menu_id)) shown_layer()[menu_list[cur_menu_id].slot] = key;
        }
        return turn::stay;
    }
    if (buttons & (BTN_B | BTN_X)) return act_on_entry((buttons & BTN_X) ? -1 : 1, remembered);
    if (buttons & BTN_UP) {
        cur_menu_id = cur_menu_id > 0 ? cur_menu_id - 1 : MENU_COUNT - 1;
    } else if (buttons & BTN_DOWN) {
        cur_menu_id = cur_menu_id < MENU_COUNT - 1 ? cur_menu_id + 1 : 0;
    } else if (buttons & BTN_A) {
        // The copies are simply abandoned, so the skin is all that needs putting back.
        if (psp_kbd_skin != loc_skin_on_entry) {
            psp_kbd_skin = loc_skin_on_entry;
            vkbd_change_skin();
        }
        psp_kbd_wait_no_button();
        return turn::leave;
    } else if (buttons & BTN_SELECT) {
        apply_edits();
        psp_kbd_wait_no_button();
        return turn::leave;
    } else if (buttons & BTN_START) {
        // A picked key needs a slot to go to, so from any other line the cursor moves to Up first.
        if (!is_slot_entry(cur_menu_id)) cur_menu_id = MENU_FIRST_SLOT;
        loc_picking = true;
        vkbd_hold(buttons);  // the Start that opened the keyboard must not close it
    }
    return turn::stay;
}

}  // namespace

void psp_display_screen_kbd_menu() {
    psp_sdl_blit_background();
    for (int id = 0; id < MENU_COUNT; id++) {
        int y = id <= MENU_LAST_SLOT ? 15 + 10 * id : 25 + 10 * id;
        int colour = id == cur_menu_id    ? psp_sdl_rgb(255, 255, 255)
                     : id == MENU_MAPPING ? psp_sdl_rgb(0, 255, 0)
                                          : psp_sdl_rgb(0, 176, 176);
        char label[40];
        row_label(id, label);
        psp_sdl_back2_print(10, y, label, colour);
        char value[32] = "";
        if (id == MENU_SKIN) {
            std::snprintf(value, 30, "%s", vkbd_skin_name());
            // Ends the name at its first slash; without one this writes over the terminator that
            // is already there.
            value[std::strcspn(value, "/")] = '\0';
        } else if (id == MENU_MAPPING) {
            std::snprintf(value, sizeof value, "%s",
                          menu_kbd_selected == KBD_LTRIGGER_MAPPING   ? "left"
                          : menu_kbd_selected == KBD_RTRIGGER_MAPPING ? "right"
                                                                      : "standard");
            string_fill_with_space(value, 20);
        } else if (is_slot_entry(id)) {
            value_text(shown_layer()[menu_list[id].slot], value);
            string_fill_with_space(value, 12);
        } else {
            continue;
        }
        psp_sdl_back2_print(value_x(), y, value, colour);
    }
    psp_menu_show_keys(226, 100, {"{B}: next", "{X}: before", "{Start}: pick", "{Select}: keep", "{A}: drop"});
    psp_menu_display_save_name();
}

void psp_keyboard_menu() {
    psp_kbd_wait_no_button();
    // The copies and the entry skin are taken anew at each opening, so edits dropped last time do
    // not return.
    copy_from_live();
    loc_skin_on_entry = psp_kbd_skin;
    loc_picking = false;
    uint32_t remembered = 0, remembered_time = 0;
    // A desktop's key repeat for the lines; the keyboard picker keeps its own pace.
    psp_menu_repeat repeat;
    repeat.pace = gp2x_on_desktop() ? psp_menu_pace::desktop : psp_menu_pace::handheld;
    for (;;) {
        psp_display_screen_kbd_menu();
        if (loc_picking) {
            vkbd_moveTo(-10, -50);
            vkbd_render();
        }
        psp_sdl_flip();
        psp_delay_ms(kTurnPause);
        gp2xCtrlData sample;
        gp2xCtrlPeekBufferPositive(&sample);
        uint32_t buttons = sample.Buttons & kMaskBits;
        if (repeat.pace == psp_menu_pace::desktop && !loc_picking) {
            // A skipped sample goes back to the top of the loop, so the screen is still redrawn on
            // every turn.
            if (!repeat.passes(buttons, sample.TimeStamp)) continue;
        } else if (buttons == remembered && sample.TimeStamp - remembered_time <= kRepeat) {
            continue;
        }
        remembered_time = sample.TimeStamp;
        // Starts as the buttons just handled, and act may set it to 0. A zero after a real press
        // therefore means the held state must be forgotten, in the desktop repeat as well as here.
        uint32_t next = buttons;
        if (act(buttons, next) == turn::leave) return;
        if (next == 0 && buttons != 0) repeat.clear();
        remembered = next;
    }
}
