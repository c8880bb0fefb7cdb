#include "tools/headless/picture.h"

#include <cstdio>
#include <vector>

// One encoder on every build, so that the desktop's and the handheld's
// runners write the same bytes for the same picture.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#include "machine/file.h"
#include "machine/video.h"

namespace {

// Widens 5 or 6 bits to 8 by repeating the top bits, so full scale stays 255.
uint8_t widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(int v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// stb hands the encoded file over in pieces; a failed write sticks.
void write_piece(void* context, void* data, int size) {
    auto* f = static_cast<std::FILE*>(context);
    if (!std::ferror(f)) std::fwrite(data, 1, static_cast<size_t>(size), f);
}

}  // namespace

bool write_png(const std::string& path) {
    to7_file f = to7_open(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT * 3);
    for (size_t i = 0; i < static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT; ++i) {
        const int p = to7_vram[i];
        rgb[3 * i] = widen5(p >> 11 & 0x1F);
        rgb[3 * i + 1] = widen6(p >> 5 & 0x3F);
        rgb[3 * i + 2] = widen5(p & 0x1F);
    }
    if (!stbi_write_png_to_func(write_piece, f.get(), TO7_SCREEN_WIDTH, TO7_SCREEN_HEIGHT, 3, rgb.data(),
                                TO7_SCREEN_WIDTH * 3))
        return false;
    return std::fflush(f.get()) == 0 && !std::ferror(f.get());
}
