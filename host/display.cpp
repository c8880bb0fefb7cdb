#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "assets/font_6x10.h"
#include "host/draw.h"
#include "host/draw_surface.h"

SDL_Surface* back_surface = nullptr;
const uint8_t* psp_font = psp_font_6x10.data();
int psp_font_width = PSP_FONT_6X10_WIDTH;
int psp_font_height = PSP_FONT_6X10_HEIGHT;

namespace {

#ifndef TO7_HANDHELD
constexpr int kLargestScale = 3;

// The SDL 1.2 layer over SDL 2 enlarges the window itself; these are its
// own options, so a value the user exported wins.
void default_env(const char* name, const char* value) { setenv(name, value, 0); }

// The largest whole factor up to 3 at which the window fits the desktop, as
// SDL reports it before a mode is set.
int desktop_scale() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int scale = kLargestScale;
    if (info && info->current_w > 0 && info->current_h > 0) {
        while (scale > 1 && (PSP_SDL_SCREEN_WIDTH * scale > info->current_w ||
                             PSP_SDL_SCREEN_HEIGHT * scale > info->current_h))
            scale--;
    }
    return scale;
}

void set_window_scaling() {
    char factor[16];
    std::snprintf(factor, sizeof factor, "%d", desktop_scale());
    default_env("SDL12COMPAT_WINDOW_SCALING", factor);
    default_env("SDL12COMPAT_SCALE_METHOD", "nearest");
}
#endif

void clear_both_buffers() {
    for (int i = 0; i < 2; i++) {
        psp_sdl_clear_screen(0);
        psp_sdl_flip();
    }
}

}  // namespace

int psp_sdl_open_display() {
#ifndef TO7_HANDHELD
    default_env("SDL12COMPAT_USE_GAME_CONTROLLERS", "1");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) return 0;
    SDL_JoystickEventState(SDL_ENABLE);
    // Absent on a desktop without a pad: the keyboard alone then drives it.
    SDL_JoystickOpen(0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return 0;

    psp_font = psp_font_6x10.data();
    psp_font_width = PSP_FONT_6X10_WIDTH;
    psp_font_height = PSP_FONT_6X10_HEIGHT;

#ifndef TO7_HANDHELD
    set_window_scaling();
    SDL_WM_SetCaption("TO7-70", "TO7-70");
#endif
    back_surface = SDL_SetVideoMode(PSP_SDL_SCREEN_WIDTH, PSP_SDL_SCREEN_HEIGHT, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!back_surface) return 0;
    clear_both_buffers();
    SDL_ShowCursor(SDL_DISABLE);
    return 1;
}

int psp_sdl_rgb(int red, int green, int blue) {
    return static_cast<int>(SDL_MapRGB(back_surface->format, static_cast<Uint8>(red), static_cast<Uint8>(green),
                                       static_cast<Uint8>(blue)));
}

uint16_t* psp_sdl_get_vram_addr(int x, int y) {
    auto* row = static_cast<uint8_t*>(back_surface->pixels) + y * back_surface->pitch;
    return reinterpret_cast<uint16_t*>(row) + x;
}

void psp_sdl_flip() { SDL_Flip(back_surface); }

void psp_sdl_toggle_fullscreen() {
#ifndef TO7_HANDHELD
    if (back_surface) SDL_WM_ToggleFullScreen(back_surface);
#endif
}

void psp_sdl_exit(int status) {
    SDL_Quit();
    std::exit(status);
}
