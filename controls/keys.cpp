/*
 * Builds the key table and the character table at compile time from psp_thom_key_names, and looks
 * keys up in them by character code or by name. Both lookups scan from the start, so the first
 * match wins, and both return -1 when nothing matches.
 */
#include "controls/keys.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr int kFirstLetter = 40;
constexpr int kLastLetter = 65;

constexpr std::array<psp_thom_key_t, KBD_MAX_ENTRIES> make_key_info() {
    std::array<psp_thom_key_t, KBD_MAX_ENTRIES> info{};
    for (int i = 0; i < KBD_MAX_ENTRIES; i++) {
        info[i].key = i;
        info[i].thom_id = i;
        info[i].letter = (i >= kFirstLetter && i <= kLastLetter) ? 1 : 0;
        // Copies no terminator: the zeroed array supplies it, so a name must be shorter than the
        // array for strcmp to work.
        for (size_t c = 0; c < psp_thom_key_names[i].size(); c++) info[i].name[c] = psp_thom_key_names[i][c];
    }
    return info;
}

// Codes the virtual keyboard returns for the keys without a one-character name.
struct named_code {
    std::string_view name;
    int32_t code;
};
constexpr std::array<named_code, 12> kControlCodes = {{
    {"SPACE", 32}, {"DELETE", 4}, {"STOP", 6}, {"SHIFT_L", 7}, {"SHIFT_R", 8}, {"RETURN", 9},
    {"CNT", 10}, {"RAZ", 11}, {"TOP", 12}, {"INSERT", 13}, {"CAPSLOCK", 14}, {"ACCENT", 15},
}};

constexpr int kCharKeys = 72;  // keys 0 to 71 have a character
constexpr int32_t kNoCharacter = -1;  // the cursor keys' code, which is also byte $FF typed as a signed char
constexpr std::array<int32_t, 4> kCursorKeys = {73, 75, 72, 74};

constexpr std::array<kbd_layout_t, KBD_LAYOUT_SIZE> make_layout() {
    std::array<kbd_layout_t, KBD_LAYOUT_SIZE> layout{};
    for (int i = 0; i < kCharKeys; i++) {
        layout[i].thom_key = i;
        if (psp_thom_key_names[i].size() == 1) layout[i].char_code = static_cast<unsigned char>(psp_thom_key_names[i][0]);
        for (const auto& c : kControlCodes)
            if (c.name == psp_thom_key_names[i]) layout[i].char_code = c.code;
    }
    // Here position and key number part: entries 72 to 75 hold keys 73, 75, 72 and 74.
    for (size_t k = 0; k < kCursorKeys.size(); k++) layout[kCharKeys + k] = {kCursorKeys[k], kNoCharacter};
    return layout;
}

}  // namespace

// Being constant-initialised, both tables are ready before any dynamic initialiser runs.
constinit const std::array<psp_thom_key_t, KBD_MAX_ENTRIES> psp_thom_key_info = make_key_info();
constinit const std::array<kbd_layout_t, KBD_LAYOUT_SIZE> kbd_layout = make_layout();

int thom_get_key_from_ascii(int code) {
    // Without this test -1 would match the first cursor entry and return key 73. Character codes
    // are stored as unsigned bytes, so callers must pass 128 to 255 for high characters, not
    // negative values.
    if (code == kNoCharacter) return -1;
    for (const auto& entry : kbd_layout)
        if (entry.char_code == code) return entry.thom_key;
    return -1;
}

int thom_get_key_from_name(const char* name) {
    for (const auto& info : psp_thom_key_info)
        if (std::strcmp(info.name, name) == 0) return info.key;
    return -1;
}
