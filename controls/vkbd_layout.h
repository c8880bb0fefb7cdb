// What the virtual keyboard's cells type: shared by the keyboard and by the
// program that draws the skins, so the pictures always match.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int VKBD_PAGES = 2;      // 0 letters, 1 numbers and signs
inline constexpr int VKBD_SHIFTS = 2;
inline constexpr int VKBD_CELLS = 9;      // row x 3 + column, row 0 at the top
inline constexpr int VKBD_POSITIONS = 4;  // picked by Y, A, X, B

using vkbd_cell = std::array<int8_t, VKBD_POSITIONS + 1>;  // four codes and a 0
extern const std::array<std::array<std::array<vkbd_cell, VKBD_CELLS>, VKBD_SHIFTS>, VKBD_PAGES> modeChar;
static_assert(sizeof modeChar == 180);

// The text a picture shows for a code: the character itself, or a short name
// for the control codes of the special keys. Empty for 0.
std::string_view vkbd_label(int code);
