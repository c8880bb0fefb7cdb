#include "tools/headless/picture.h"

#include <cstdio>
#include <vector>

#include "machine/file.h"
#include "machine/png_file.h"
#include "machine/video.h"

namespace {

// Widens 5 or 6 bits to 8 by repeating the top bits, so full scale stays 255.
uint8_t widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(int v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

}  // namespace

bool write_png(const std::string& path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT * 3);
    for (size_t i = 0; i < static_cast<size_t>(TO7_SCREEN_WIDTH) * TO7_SCREEN_HEIGHT; ++i) {
        const int p = to7_vram[i];
        rgb[3 * i] = widen5(p >> 11 & 0x1F);
        rgb[3 * i + 1] = widen6(p >> 5 & 0x3F);
        rgb[3 * i + 2] = widen5(p & 0x1F);
    }
    // Beside, then renamed: a failed write leaves the previous picture whole.
    return to7_save_file(path.c_str(), [&](std::FILE* f) {
        return to7_write_png(f, rgb.data(), TO7_SCREEN_WIDTH, TO7_SCREEN_HEIGHT);
    });
}
