// The 6 x 10 bitmap font of every screen: glyph c is the 10 bytes at c * 10,
// one byte per row from the top, bit 5 the leftmost pixel, 1 = ink. Codes
// are ISO-8859-1 bytes.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int PSP_FONT_6X10_WIDTH = 6, PSP_FONT_6X10_HEIGHT = 10;
extern const std::array<uint8_t, 256 * 10> psp_font_6x10;
