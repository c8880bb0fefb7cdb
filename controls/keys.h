// The 81 emulated keys by number and the character-to-key table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int KBD_MAX_ENTRIES = 81;  // key numbers 0 to 80
inline constexpr int KBD_LAYOUT_SIZE = 102;

// Key names by key number; the key table is built from them.
inline constexpr std::array<std::string_view, KBD_MAX_ENTRIES> psp_thom_key_names = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",                          // 0-9
    "-", "+", "ACCENT", "/", "*", ",", ".", "@", "!", "\"",                    // 10-19
    "#", "$", "%", "&", "'", "(", ")", "`", "=", ";",                          // 20-29
    "?", ":", "<", ">", "^", "STOP", "CNT", "RAZ", "SHIFT_L", "SHIFT_R",       // 30-39
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",                          // 40-49
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",                          // 50-59
    "U", "V", "W", "X", "Y", "Z", "SPACE", "RETURN", "TOP", "DELETE",          // 60-69
    "INSERT", "CAPSLOCK", "LEFT", "UP", "RIGHT", "DOWN",                       // 70-75
    "JOY_UP", "JOY_DOWN", "JOY_LEFT", "JOY_RIGHT", "JOY_FIRE",                 // 76-80
};

struct psp_thom_key_t {
    int32_t key;      // equal to the index
    int32_t thom_id;  // code given to to7_HandleKeyPress
    int32_t letter;   // 1 for A to Z
    char name[12];
};

struct kbd_layout_t {
    int32_t thom_key;
    int32_t char_code;  // -1 never matches; 0 marks filler
};

extern const std::array<psp_thom_key_t, KBD_MAX_ENTRIES> psp_thom_key_info;
extern const std::array<kbd_layout_t, KBD_LAYOUT_SIZE> kbd_layout;

// Key number of the first kbd_layout entry for `code`, or -1.
int thom_get_key_from_ascii(int code);
// Key number of `name` in a constant expression; an unknown name does not compile.
constexpr int thom_key(std::string_view name) {
    for (size_t i = 0; i < psp_thom_key_names.size(); i++)
        if (psp_thom_key_names[i] == name) return static_cast<int>(i);
    throw "unknown key name";
}

// Key number whose name is `name` (exact match), or -1.
int thom_get_key_from_name(const char* name);
