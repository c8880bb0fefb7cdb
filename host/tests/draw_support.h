// Helpers of the drawing tests: the display opened on SDL's dummy driver in
// a fresh working folder, pixel access and glyph checks.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "assets/font_6x10.h"
#include "host/draw.h"

namespace draw_test {

inline uint16_t pixel(int x, int y) { return *psp_sdl_get_vram_addr(x, y); }
inline void set_pixel(int x, int y, uint16_t v) { *psp_sdl_get_vram_addr(x, y) = v; }

// A screen where neighbouring pixels differ, so that any stray write shows.
inline uint16_t pattern(int x, int y) { return static_cast<uint16_t>((x * 7919 + y * 104729 + 12345) & 0xFFFF); }
inline void fill_pattern() {
    for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; y++)
        for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; x++) set_pixel(x, y, pattern(x, y));
}

// The 6 x 10 box at (x, y) shows glyph c: ink pixels `fg`, the others as
// `other(px, py)` gives them.
template <typename Other>
bool shows_glyph_over(int x, int y, unsigned char c, uint16_t fg, Other other) {
    for (int dy = 0; dy < PSP_FONT_6X10_HEIGHT; dy++) {
        for (int dx = 0; dx < PSP_FONT_6X10_WIDTH; dx++) {
            const bool ink = psp_font_6x10[c * 10 + dy] & (0x20 >> dx);
            const uint16_t want = ink ? fg : static_cast<uint16_t>(other(x + dx, y + dy));
            if (pixel(x + dx, y + dy) != want) return false;
        }
    }
    return true;
}
inline bool shows_glyph(int x, int y, unsigned char c, uint16_t fg, uint16_t bg) {
    return shows_glyph_over(x, y, c, fg, [bg](int, int) { return bg; });
}

// The working folder of this test process, empty at start.
const std::filesystem::path& work_dir();
// Ends a death-test child, which skips the clean-up of its own folder.
[[noreturn]] void exit_child(bool passed);

// Writes a BMP picture of w x h pixels, colour of (x, y) from `rgb`.
template <typename Colour>
bool write_bmp(const std::string& path, int w, int h, Colour rgb) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!s) return false;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const uint32_t c = rgb(x, y);
            SDL_Rect dot{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(s, &dot, SDL_MapRGB(s->format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    }
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace draw_test
