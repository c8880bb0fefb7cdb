// The picture behind the menus.
#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "host/draw.h"
#include "host/draw_surface.h"

namespace {

constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

struct surface_free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_free>;

// The picture as loaded is never read: it is first drawn onto this screen-
// sized canvas of bytes red, green, blue, so that a picture of any size or
// pixel format reads the same way and never past its pixels.
surface_ptr back2_surface;
bool loc_back2_tried = false;

surface_ptr make_canvas() {
    constexpr bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    const Uint32 red = big ? 0xFF0000 : 0x0000FF;
    const Uint32 blue = big ? 0x0000FF : 0xFF0000;
    return surface_ptr(SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 24, red, 0x00FF00, blue, 0));
}

// A user's own JPEG picture wins over the one the build draws.
void load_once() {
    if (!loc_back2_tried && !psp_sdl_load_background("./background.jpg")) psp_sdl_load_background("./background.png");
}

}  // namespace

int psp_sdl_load_background(const char* path) {
    loc_back2_tried = true;
    back2_surface.reset();
    const surface_ptr picture(IMG_Load(path));
    if (!picture) return 0;
    surface_ptr canvas = make_canvas();
    if (!canvas) return 0;
    SDL_FillRect(canvas.get(), nullptr, 0);
    if (SDL_BlitSurface(picture.get(), nullptr, canvas.get(), nullptr) != 0) return 0;
    back2_surface = std::move(canvas);
    return 1;
}

int psp_sdl_back2_pixel(int x, int y) {
    load_once();
    if (!back2_surface || x < 0 || x >= W || y < 0 || y >= H) return 0;
    const auto* p = static_cast<const uint8_t*>(back2_surface->pixels) + y * back2_surface->pitch + x * 3;
    return psp_sdl_rgb(p[0], p[1], p[2]);
}

void psp_sdl_blit_background() {
    load_once();
    if (back2_surface)
        SDL_BlitSurface(back2_surface.get(), nullptr, back_surface, nullptr);
    else
        psp_sdl_clear_screen(0);
}
