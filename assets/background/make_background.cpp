// Draws the menus' background picture: dark enough for any menu text, with
// the machine's eight colours as a band and its name in large faint letters
// where no menu writes.
#include <cstdio>
#include <string_view>

#include "assets/font_6x10.h"
#include "assets/skins/skin_canvas.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The machine's colours at full strength, in their index order.
constexpr rgba machine_colours[8] = {
    {0, 0, 0, 255},     {255, 0, 0, 255},   {0, 255, 0, 255},   {255, 255, 0, 255},
    {0, 0, 255, 255},   {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255},
};

uint8_t mix(int from, int to, int step, int steps) { return static_cast<uint8_t>(from + (to - from) * step / steps); }

void big_text(skin_canvas& c, int x, int y, int scale, std::string_view s, rgba ink) {
    for (unsigned char ch : s) {
        for (int row = 0; row < PSP_FONT_6X10_HEIGHT; ++row) {
            const uint8_t bits = psp_font_6x10[ch * PSP_FONT_6X10_HEIGHT + row];
            for (int col = 0; col < PSP_FONT_6X10_WIDTH; ++col) {
                if (bits & (0x20 >> col))
                    c.box(x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1,
                          0, ink);
            }
        }
        x += PSP_FONT_6X10_WIDTH * scale;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: to7_make_background OUT.png\n");
        return 2;
    }
    skin_canvas c(WIDTH, HEIGHT);
    // Night blue at the top to black at the bottom, every other line a shade
    // darker, like a television's scan lines.
    for (int y = 0; y < HEIGHT; ++y) {
        const int shade = (y % 2) ? 0 : 6;
        const rgba line{mix(10 + shade, 0, y, HEIGHT), mix(14 + shade, 2, y, HEIGHT), mix(46 + shade, 8, y, HEIGHT),
                        255};
        for (int x = 0; x < WIDTH; ++x)
            c.put(x, y, line);
    }
    // The colour band, dimmed, along the right edge.
    for (int i = 0; i < 8; ++i) {
        const rgba m = machine_colours[i];
        const rgba dim{static_cast<uint8_t>(m.r / 3), static_cast<uint8_t>(m.g / 3), static_cast<uint8_t>(m.b / 3),
                       255};
        c.box(312, 20 + i * 25, 317, 20 + i * 25 + 22, 0, dim);
    }
    // The logo keeps to a corner no menu writes in: right of the values and
    // the key hints, above the state items, left of the band.
    big_text(c, 230, 150, 3, "TO7", {34, 40, 84, 255});
    big_text(c, 270, 170, 2, "-70", {34, 40, 84, 255});
    return c.save_png(argv[1]) ? 0 : 1;
}
