#include "machine/video.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "machine/to7.h"

// Aligned so that its rows copy in blocks onto the screen and a byte's
// eight pixels are stored as whole words.
alignas(8) uint16_t to7_vram[TO7_SCREEN_WIDTH * TO7_SCREEN_HEIGHT];
uint16_t xcolor[16];

namespace {

constexpr uint64_t kLanes = 0x0001000100010001;  // one display pixel in each 16-bit lane

// For each form byte, the foreground pixels as all-ones lanes of two 64-bit
// words (pixels 0-3, then 4-7, in memory order), so that a byte is drawn with
// two masked merges instead of eight tests.
constexpr std::array<std::array<uint64_t, 2>, 256> make_form_masks() {
    std::array<std::array<uint64_t, 2>, 256> masks{};
    for (int form = 0; form < 256; form++) {
        for (int k = 0; k < 8; k++) {
            if (!(form & (0x80 >> k))) continue;
            const int lane = std::endian::native == std::endian::little ? k % 4 : 3 - k % 4;
            masks[form][k / 4] |= uint64_t{0xFFFF} << (16 * lane);
        }
    }
    return masks;
}
constexpr auto form_masks = make_form_masks();

// For each colour byte, its foreground and background pixel in every lane;
// follows xcolor.
struct colour_pair {
    uint64_t fg;
    uint64_t bg;
};
std::array<colour_pair, 256> colour_lanes;

}  // namespace

void InitGraphic() {
    for (int i = 0; i < 16; i++) {
        int red = 0, green = 0, blue = 0;
        to7_QueryColor(i, &red, &green, &blue);
        xcolor[i] = to7_rgb565(red, green, blue);
    }
    for (int colour = 0; colour < 256; colour++) {
        // Bits 6 and 7 clear select the half-tone variants.
        const int fg = ((colour >> 3) & 7) | ((colour & 0x40) ? 0 : 8);
        const int bg = (colour & 7) | ((colour & 0x80) ? 0 : 8);
        colour_lanes[colour] = {xcolor[fg] * kLanes, xcolor[bg] * kLanes};
    }
}

void to7_DrawGPL(int offset, int form, int colour) {
    const colour_pair& c = colour_lanes[colour & 0xFF];
    const auto& mask = form_masks[form & 0xFF];
    const uint64_t left = (c.fg & mask[0]) | (c.bg & ~mask[0]);
    const uint64_t right = (c.fg & mask[1]) | (c.bg & ~mask[1]);
    // 40 bytes of 8 pixels make a 320-pixel line, so the byte offset maps
    // straight. Known alignment lets the copies be plain word stores.
    uint16_t* out = std::assume_aligned<8>(&to7_vram[offset * 8]);
    std::memcpy(out, &left, sizeof left);
    std::memcpy(out + 4, &right, sizeof right);
}

// The handheld shows no border and no lights.
void to7_SetBorderColor(int) {}
void to7_SetDiskLed(int) {}
void to7_SetNoCapsLed(int) {}
