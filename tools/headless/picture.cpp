#include "tools/headless/picture.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "machine/file.h"
#include "machine/video.h"

namespace {

// Widens 5 or 6 bits to 8 by repeating the top bits, so full scale stays 255.
uint8_t widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(int v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

}  // namespace

bool write_png(const std::string& path) {
    to7_file f = to7_open(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT * 3);
    for (size_t i = 0; i < static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT; ++i) {
        const int p = to7_vram[i];
        rgb[3 * i] = widen5(p >> 11 & 0x1F);
        rgb[3 * i + 1] = widen6(p >> 5 & 0x3F);
        rgb[3 * i + 2] = widen5(p & 0x1F);
    }
    std::array<png_bytep, TO7_SCREEN_HEIGHT> rows{};
    for (int y = 0; y < TO7_SCREEN_HEIGHT; ++y)
        rows[static_cast<size_t>(y)] = &rgb[static_cast<size_t>(y) * TO7_SCREEN_WIDTH * 3];

    // libpng reports its errors by a long jump back here; nothing with a
    // destructor is created between this point and the calls that may jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, TO7_SCREEN_WIDTH, TO7_SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}
