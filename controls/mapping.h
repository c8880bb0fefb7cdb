// The button slots and the defaults of the three mapping layers, shared by
// the key pass, the .kbd files and the mapping menu.
#pragma once

#include <array>
#include <cstdio>
#include <string_view>

#include "controls/kbd.h"

inline constexpr int KBD_MAX_BUTTONS = 13;  // slots 0 to 12 have a button bit
inline constexpr int KBD_SLOT_SELECT = 8;
inline constexpr int KBD_SLOT_START = 9;
inline constexpr int KBD_SLOT_JOY_UP = 13;  // 13 to 16: the stick when it is not the cursor

using kbd_table = std::array<int, KBD_ALL_BUTTONS>;

extern const std::array<std::string_view, KBD_ALL_BUTTONS> psp_kbd_slot_names;
extern const kbd_table loc_default_mapping;
extern const kbd_table loc_default_mapping_L;
extern const kbd_table loc_default_mapping_R;

// Reads NAME=VALUE lines into the live mappings, every slot the file does
// not name taking its default. Turns both trigger layers off.
void psp_kbd_load_mapping_file(std::FILE* file);

// The decimal value of a .kbd line: blanks, a sign and digits, text after
// the digits ignored, no digits giving 0; clamped to the int range.
int psp_kbd_parse_value(const char* text);
