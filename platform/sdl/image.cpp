// Pictures (the skins and the menu background) read with stb's PNG and
// JPEG decoders.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_THREAD_LOCALS
// Has to be defined before the include, as stb reads it while its code is compiled; a picture
// wider or higher than this does not load.
#define STBI_MAX_DIMENSIONS 2048
#include <stb_image.h>

#include <cstring>
#include <memory>

#include <SDL_image.h>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/surface.h"

namespace {
struct stbi_free {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};
}  // namespace

SDL_Surface* IMG_Load(const char* path) {
    int w = 0, h = 0, n = 0;
    if (!path || !stbi_info(path, &w, &h, &n)) {
        sdl_set_error("Unreadable picture");
        return nullptr;
    }
    // Grey pictures come out as colour; transparency stays.
    const int channels = n == 2 || n == 4 ? 4 : 3;
    const std::unique_ptr<stbi_uc, stbi_free> data(stbi_load(path, &w, &h, &n, channels));
    if (!data) {
        sdl_set_error("Unreadable picture");
        return nullptr;
    }
    // The masks apply to little-endian pixels, so red in the lowest byte means red comes first in
    // memory, the order in which stb delivers it.
    SDL_Surface* s = channels == 4 ? sdl_new_surface(w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
                                   : sdl_new_surface(w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (!s) return nullptr;
    // Copied row by row because stb's rows are packed while the surface's pitch is rounded up to 4
    // bytes: at 24 bits, 5 pixels make 15 bytes but a pitch of 16.
    const size_t row = static_cast<size_t>(w) * static_cast<size_t>(channels);
    for (int y = 0; y < h; y++)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, data.get() + row * static_cast<size_t>(y), row);
    return s;
}
