/*
 * Keeps the default meaning of every button slot in one table, with a value for no trigger, the
 * left trigger and the right trigger. The table is split at compile time into the slot names and
 * three default columns, so a slot's name and its values cannot drift apart. The live arrays start
 * as zeros, which is the key number of "1", until the reset copies the columns into them.
 */
#include "controls/mapping.h"

#include "controls/keys.h"

namespace {

constexpr int N = KBD_UNASSIGNED, L = KBD_LTRIGGER_MAPPING, R = KBD_RTRIGGER_MAPPING;

// A row's position in kDefaults is its slot number: SELECT must stay at 8, START at 9 and JOY_UP
// at 13 to match the KBD_SLOT_ constants.
struct default_row {
    std::string_view slot;
    int plain, left, right;
};

// A misspelt key name stops the build, because kDefaults is a constant expression.
constexpr int k(std::string_view name) { return thom_key(name); }

// The stick drives the emulated joystick and either trigger swaps the
// cursor keys in (and the reverse with the joystick-as-cursor setting).
constexpr std::array<default_row, KBD_ALL_BUTTONS> kDefaults = {{
    //  slot          plain            L layer          R layer
    {"UP",        k("UP"),         k("JOY_UP"),     k("JOY_UP")},
    {"RIGHT",     k("RIGHT"),      k("JOY_RIGHT"),  k("JOY_RIGHT")},
    {"DOWN",      k("DOWN"),       k("JOY_DOWN"),   k("JOY_DOWN")},
    {"LEFT",      k("LEFT"),       k("JOY_LEFT"),   k("JOY_LEFT")},
    {"Y",         k("1"),          k("DELETE"),     k("DELETE")},
    {"B",         k("RETURN"),     k("RETURN"),     k("RETURN")},
    {"X",         k("JOY_FIRE"),   k("JOY_FIRE"),   k("JOY_FIRE")},
    {"A",         k("SPACE"),      k("STOP"),       k("STOP")},
    {"SELECT",    N,               N,               N},
    {"START",     N,               N,               N},
    {"LTRIGGER",  L,               L,               L},
    {"RTRIGGER",  R,               R,               R},
    {"JOY_FIRE",  k("JOY_FIRE"),   k("JOY_FIRE"),   k("JOY_FIRE")},
    {"JOY_UP",    k("JOY_UP"),     k("UP"),         k("UP")},
    {"JOY_RIGHT", k("JOY_RIGHT"),  k("RIGHT"),      k("RIGHT")},
    {"JOY_DOWN",  k("JOY_DOWN"),   k("DOWN"),       k("DOWN")},
    {"JOY_LEFT",  k("JOY_LEFT"),   k("LEFT"),       k("LEFT")},
}};

constexpr std::array<std::string_view, KBD_ALL_BUTTONS> slot_names() {
    std::array<std::string_view, KBD_ALL_BUTTONS> names{};
    for (size_t i = 0; i < names.size(); i++) names[i] = kDefaults[i].slot;
    return names;
}

// The member pointer picks the layer: with &default_row::left, entry 0 (UP) becomes JOY_UP, key
// 76.
constexpr kbd_table column(int default_row::*layer) {
    kbd_table table{};
    for (size_t i = 0; i < table.size(); i++) table[i] = kDefaults[i].*layer;
    return table;
}

}  // namespace

constinit const std::array<std::string_view, KBD_ALL_BUTTONS> psp_kbd_slot_names = slot_names();
constinit const kbd_table loc_default_mapping = column(&default_row::plain);
constinit const kbd_table loc_default_mapping_L = column(&default_row::left);
constinit const kbd_table loc_default_mapping_R = column(&default_row::right);

int psp_kbd_mapping[KBD_ALL_BUTTONS];
int psp_kbd_mapping_L[KBD_ALL_BUTTONS];
int psp_kbd_mapping_R[KBD_ALL_BUTTONS];
int kbd_ltrigger_mapping_active = 0;
int kbd_rtrigger_mapping_active = 0;

// Leaves the two trigger flags as they are.
void psp_kbd_reset_mapping() {
    for (int i = 0; i < KBD_ALL_BUTTONS; i++) {
        psp_kbd_mapping[i] = loc_default_mapping[i];
        psp_kbd_mapping_L[i] = loc_default_mapping_L[i];
        psp_kbd_mapping_R[i] = loc_default_mapping_R[i];
    }
}
