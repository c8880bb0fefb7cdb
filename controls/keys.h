// The 81 emulated keys by number and the character-to-key table.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int KBD_MAX_ENTRIES = 81;  // key numbers 0 to 80
inline constexpr int KBD_LAYOUT_SIZE = 102;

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
// Key number whose name is `name` (exact match), or -1.
int thom_get_key_from_name(const char* name);
