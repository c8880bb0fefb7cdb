/*
 * Holds the character codes the keyboard can pick and turns a code into the text shown for it.
 * vkbd_readInput indexes the table by page, shift, cell and button and returns the code found
 * there, or 0 for an empty position. It also returns 1 for Select and 2 for Start, so the table
 * must not use those two codes. Everything here is constant, so calls may come in any order.
 */
#include "controls/vkbd_layout.h"

namespace {

// Control codes of the special keys, as the character table pairs them.
enum : int8_t { DEL = 4, STOP = 6, SHL = 7, SHR = 8, RET = 9, CNT = 10, RAZ = 11, TOP = 12, INS = 13, CAPS = 14, ACC = 15 };

struct code_label {
    int code;
    std::string_view label;
};
// Space is listed because its own character would leave the picture blank; vkbd_label searches
// here before it tries the printable characters.
constexpr code_label kLabels[] = {
    {DEL, "DEL"}, {STOP, "STOP"}, {SHL, "SHL"}, {SHR, "SHR"}, {RET, "RET"}, {CNT, "CNT"},
    {RAZ, "RAZ"}, {TOP, "TOP"},   {INS, "INS"}, {CAPS, "CAPS"}, {ACC, "ACC"}, {' ', "SPC"},
};

}  // namespace

// [page][shift][cell]: the codes under Y, A, X and B. Code 3 and the signs
// that have no key on the machine ("_", "[", "~" ...) type nothing.
constinit const std::array<std::array<std::array<vkbd_cell, VKBD_CELLS>, VKBD_SHIFTS>, VKBD_PAGES> modeChar = {{
    {{
        // letters
        {{{',', 'A', 'B', 'C', 0}, {'.', 'D', 'E', 'F', 0}, {'!', 'G', 'H', 'I', 0},
          {'-', 'J', 'K', 'L', 0}, {DEL, 'M', ' ', 'N', 0}, {'?', 'O', 'P', 'Q', 0},
          {'(', 'R', 'S', 'T', 0}, {':', 'U', 'V', 'W', 0}, {')', 'X', 'Y', 'Z', 0}}},
        // letters, shifted
        {{{'^', 'A', 'B', 'C', 0}, {'@', 'D', 'E', 'F', 0}, {'*', 'G', 'H', 'I', 0},
          {'_', 'J', 'K', 'L', 0}, {DEL, 'M', ' ', 'N', 0}, {'"', 'O', 'P', 'Q', 0},
          {'=', 'R', 'S', 'T', 0}, {';', 'U', 'V', 'W', 0}, {'/', 'X', 'Y', 'Z', 0}}},
    }},
    {{
        // numbers
        {{{STOP, CNT, SHL, '1', 0}, {0, RAZ, CAPS, '2', 0}, {3, TOP, SHR, '3', 0},
          {0, INS, 0, '4', 0},      {DEL, 0, ' ', '5', 0},  {RET, 0, 0, '6', 0},
          {0, ACC, 0, '7', 0},      {0, 0, 0, '8', 0},      {0, 0, '0', '9', 0}}},
        // signs
        {{{',', '(', '.', ')', 0},  {'"', '<', '\'', '>', 0}, {'-', '[', '_', ']', 0},
          {'!', '{', '?', '}', 0},  {SHR, 0, ' ', 0, 0},      {'+', '\\', '=', '/', 0},
          {':', '@', ';', '#', 0},  {'~', '$', '`', '%', 0},  {'*', '^', '|', '&', 0}}},
    }},
}};

std::string_view vkbd_label(int code) {
    for (const auto& l : kLabels)
        if (l.code == code) return l.label;
    // Must run through ASCII from the space without a gap, since the code is the index: 'A' is 65
    // - 32 = 33. Being static, it outlives the call, as the returned view needs.
    static constexpr char kPrintable[] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    if (code > ' ' && code < 127) return std::string_view(&kPrintable[code - ' '], 1);
    return {};
}
