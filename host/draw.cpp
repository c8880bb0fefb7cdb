// Rectangles and bitmap text, written pixel by pixel into the display.
#include <SDL.h>

#include <algorithm>

#include "host/draw.h"
#include "host/draw_surface.h"

namespace {

constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

bool on_screen(int x, int y) { return x >= 0 && x < W && y >= 0 && y < H; }

uint16_t pixel_value(int colour) { return static_cast<uint16_t>(colour); }

// The inclusive rectangle x0..x1, y0..y1 cut to the screen; empty when
// nothing of it is on the screen.
struct span {
    int x0, y0, x1, y1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};
span clip(int x, int y, int w, int h) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + w, W - 1), std::min(y + h, H - 1)};
}

// Ink bit of glyph row `bits` at column `col`: the leftmost column is the
// highest of psp_font_width bits.
bool ink(uint8_t bits, int col) { return (bits >> (psp_font_width - 1 - col)) & 1; }

const uint8_t* glyph(unsigned char c) { return psp_font + c * psp_font_height; }

bool glyph_fits(int x, int y) { return x >= 0 && y >= 0 && x + psp_font_width <= W && y + psp_font_height <= H; }

// Both printers share the layout: glyph after glyph from (x, y), a new line
// under the start once the next position reaches the last glyph column.
template <typename DrawGlyph>
void print_text(int x, int y, const char* text, DrawGlyph draw) {
    const int x0 = x;
    for (const char* p = text; *p; p++) {
        if (!glyph_fits(x, y)) return;
        draw(x, y, static_cast<unsigned char>(*p));
        x += psp_font_width;
        if (x >= W - psp_font_width) {
            x = x0;
            y += psp_font_height;
        }
    }
}

void fill_glyph(int x, int y, unsigned char c, uint16_t fg, uint16_t bg) {
    const uint8_t* rows = glyph(c);
    for (int dy = 0; dy < psp_font_height; dy++) {
        uint16_t* out = psp_sdl_get_vram_addr(x, y + dy);
        for (int dx = 0; dx < psp_font_width; dx++)
            out[dx] = ink(rows[dy], dx) ? fg : bg;
    }
}

}  // namespace

void psp_sdl_clear_screen(int colour) {
    if (back_surface) SDL_FillRect(back_surface, nullptr, static_cast<Uint32>(pixel_value(colour)));
}

void psp_sdl_fill_rectangle(int x, int y, int w, int h, int colour, int mode) {
    const span r = clip(x, y, w, h);
    if (r.empty()) return;
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock) return;
    const uint16_t value = pixel_value(colour);
    for (int py = r.y0; py <= r.y1; py++) {
        uint16_t* row = psp_sdl_get_vram_addr(0, py);
        for (int px = r.x0; px <= r.x1; px++) {
            if (mode != 1) {
                row[px] = value;
                continue;
            }
            // Inverted frames keep their corners, so they look rounded.
            const bool corner = (px == x || px == x + w) && (py == y || py == y + h);
            if (!corner) row[px] ^= value;
        }
    }
}

void psp_sdl_back2_rectangle(int x, int y, int w, int h) {
    const span r = clip(x, y, w, h);
    if (r.empty()) return;
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock) return;
    for (int py = r.y0; py <= r.y1; py++) {
        uint16_t* row = psp_sdl_get_vram_addr(0, py);
        for (int px = r.x0; px <= r.x1; px++)
            row[px] = pixel_value(psp_sdl_back2_pixel(px, py));
    }
}

void psp_sdl_fill_print(int x, int y, const char* text, int fg, int bg) {
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock || !text) return;
    print_text(x, y, text, [&](int gx, int gy, unsigned char c) {
        fill_glyph(gx, gy, c, pixel_value(fg), pixel_value(bg));
    });
}

void psp_sdl_back2_put_char(int x, int y, int colour, unsigned char c) {
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock) return;
    const uint8_t* rows = glyph(c);
    for (int dy = 0; dy < psp_font_height; dy++) {
        for (int dx = 0; dx < psp_font_width; dx++) {
            const int px = x + dx, py = y + dy;
            if (!on_screen(px, py)) continue;
            *psp_sdl_get_vram_addr(px, py) =
                pixel_value(ink(rows[dy], dx) ? colour : psp_sdl_back2_pixel(px, py));
        }
    }
}

void psp_sdl_back2_print(int x, int y, const char* text, int colour) {
    if (!text) return;
    print_text(x, y, text, [&](int gx, int gy, unsigned char c) { psp_sdl_back2_put_char(gx, gy, colour, c); });
}
