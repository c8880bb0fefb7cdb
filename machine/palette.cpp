#include <array>

#include "machine/to7.h"

namespace {

// Output level for each 4-bit colour level.
constexpr std::array<int, 16> gamma = {0, 100, 127, 147, 163, 179, 191, 203, 215, 223, 231, 239, 243, 247, 251, 255};

// 12 bits per colour: red in bits 0-3, green 4-7, blue 8-11. Colours 0-7 are
// saturated (index bit 0 red, 1 green, 2 blue); 8-15 the half-tones.
constexpr std::array<int, 16> palette = {
    0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
    0x777, 0x33A, 0x3A3, 0x3AA, 0xA33, 0xA3A, 0xEE7, 0x07B,
};

}  // namespace

void to7_QueryColor(int index, int* red, int* green, int* blue) {
    if (index < 0 || index >= 16) return;
    *red = gamma[palette[index] & 0xF];
    *green = gamma[(palette[index] >> 4) & 0xF];
    *blue = gamma[(palette[index] >> 8) & 0xF];
}
