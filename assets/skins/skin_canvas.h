// An RGBA picture to draw the skins on, and its PNG file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct rgba {
    uint8_t r, g, b, a;
};

static_assert(sizeof(rgba) == 4, "pixels are handed to libpng as RGBA bytes");

class skin_canvas {
public:
    skin_canvas(int width, int height);  // all transparent

    int width() const { return width_; }
    int height() const { return height_; }
    rgba at(int x, int y) const;
    // Pixels outside the picture are left alone.
    void put(int x, int y, rgba colour);
    // Columns x0..x1 and rows y0..y1 inclusive, the corners cut by `round` pixels.
    void box(int x0, int y0, int x1, int y1, int round, rgba colour);
    void frame(int x0, int y0, int x1, int y1, int round, rgba colour);
    // Text in the 6 x 10 font, top-left corner at (x, y); ink pixels only.
    void text(int x, int y, std::string_view s, rgba ink);
    bool save_png(const char* path) const;

private:
    int width_, height_;
    std::vector<rgba> pixels_;
};

inline constexpr int SKIN_GLYPH_WIDTH = 6, SKIN_GLYPH_HEIGHT = 10;
// Width of a label as drawn: the font's last column is blank spacing.
inline int skin_text_width(std::string_view s) { return s.empty() ? 0 : static_cast<int>(s.size()) * SKIN_GLYPH_WIDTH - 1; }
