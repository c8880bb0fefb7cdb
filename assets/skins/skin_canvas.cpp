/*
 * Draws shapes and text into a row-by-row array of RGBA pixels. Every drawing call goes through
 * put, which clips and overwrites without blending, so later shapes replace earlier ones, alpha
 * included. The PNG is written from that same array.
 */
#include "skin_canvas.h"

#include <png.h>

#include <algorithm>

#include "assets/font_6x10.h"

skin_canvas::skin_canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), rgba{0, 0, 0, 0}) {}

rgba skin_canvas::at(int x, int y) const { return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)]; }

void skin_canvas::put(int x, int y, rgba colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

namespace {
// Inside the box with its corners cut diagonally by `round` pixels.
bool inside(int x, int y, int x0, int y0, int x1, int y1, int round) {
    // Distances to the nearer side and to the nearer of top and bottom, negative outside. With
    // round 6 the corner sums to 0 and is cut; six pixels along the edge is kept.
    int dx = std::min(x - x0, x1 - x), dy = std::min(y - y0, y1 - y);
    return dx >= 0 && dy >= 0 && dx + dy >= round;
}
}  // namespace

void skin_canvas::box(int x0, int y0, int x1, int y1, int round, rgba colour) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (inside(x, y, x0, y0, x1, y1, round)) put(x, y, colour);
}

// Paints what the box holds and the box shrunk by one does not: one pixel on straight edges, dx +
// dy of round or round + 1 on the cuts.
void skin_canvas::frame(int x0, int y0, int x1, int y1, int round, rgba colour) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (inside(x, y, x0, y0, x1, y1, round) && !inside(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, round))
                put(x, y, colour);
}

void skin_canvas::text(int x, int y, std::string_view s, rgba ink) {
    for (unsigned char c : s) {
        for (int row = 0; row < SKIN_GLYPH_HEIGHT; row++) {
            uint8_t bits = psp_font_6x10[c * SKIN_GLYPH_HEIGHT + row];
            // Bit 5 is the leftmost of the six columns.
            for (int col = 0; col < SKIN_GLYPH_WIDTH; col++)
                if (bits & (0x20 >> col)) put(x + col, y + row, ink);
        }
        x += SKIN_GLYPH_WIDTH;
    }
}

bool skin_canvas::save_png(const char* path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&image, path, 0, pixels_.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
