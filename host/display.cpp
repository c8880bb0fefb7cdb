#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/font_6x10.h"
#include "host/draw.h"
#include "host/draw_surface.h"

#ifndef TO7_HANDHELD
#include <SDL_syswm.h>
#endif

SDL_Surface* back_surface = nullptr;
const uint8_t* psp_font = psp_font_6x10.data();
int psp_font_width = PSP_FONT_6X10_WIDTH;
int psp_font_height = PSP_FONT_6X10_HEIGHT;

namespace {

#ifndef TO7_HANDHELD
constexpr int kLargestScale = 4;

constexpr const char* kNoDisplay =
    "No display to open a window on: DISPLAY (or WAYLAND_DISPLAY) names none; "
    "SDL_VIDEODRIVER=dummy runs without a window";

bool asked_for_driver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && driver[0];
}

// The drivers SDL falls back on when no desktop answers.
bool draws_nowhere() {
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) return true;
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
}

// The SDL 1.2 layer over SDL 2 can enlarge the window itself; these are its
// own options, so a value the user exported wins.
void default_env(const char* name, const char* value) { setenv(name, value, 0); }

// The program enlarges the screen itself, by whole factors and without
// filtering, so that every emulated pixel stays a square block whatever the
// layer below does: `back_surface` is drawn on, the window only shows it.
SDL_Surface* loc_window = nullptr;
int loc_desktop_w = 0, loc_desktop_h = 0;  // as SDL reported it before any mode was set
int loc_scale_setting = PSP_SDL_SCALE_LARGEST;
bool loc_fullscreen = false;
psp_sdl_view loc_view{1, 0, 0};

int largest_scale_within(int width, int height) {
    int scale = kLargestScale;
    if (width > 0 && height > 0) {
        while (scale > 1 && (PSP_SDL_SCREEN_WIDTH * scale > width || PSP_SDL_SCREEN_HEIGHT * scale > height))
            scale--;
    }
    return scale;
}

int window_scale() {
    if (loc_scale_setting >= 1 && loc_scale_setting <= kLargestScale) return loc_scale_setting;
    return largest_scale_within(loc_desktop_w, loc_desktop_h);
}

// Full screen covers the whole desktop at its own size, the picture at the
// largest whole factor in the middle and black bars around it: the 4:3
// shape and square pixels.
SDL_Surface* set_mode() {
    if (loc_fullscreen && loc_desktop_w > 0 && loc_desktop_h > 0) {
        if (SDL_Surface* s = SDL_SetVideoMode(loc_desktop_w, loc_desktop_h, 16, SDL_SWSURFACE | SDL_FULLSCREEN)) {
            const int scale = largest_scale_within(s->w, s->h);
            loc_view = {scale, (s->w - PSP_SDL_SCREEN_WIDTH * scale) / 2, (s->h - PSP_SDL_SCREEN_HEIGHT * scale) / 2};
            return s;
        }
    }
    loc_fullscreen = false;
    const int scale = window_scale();
    SDL_Surface* s = SDL_SetVideoMode(PSP_SDL_SCREEN_WIDTH * scale, PSP_SDL_SCREEN_HEIGHT * scale, 16, SDL_SWSURFACE);
    loc_view = {scale, 0, 0};
    return s;
}

// Each emulated row widened once, then copied down `scale` rows.
void show_enlarged() {
    const psp_sdl_surface_lock window_lock(loc_window);
    const psp_sdl_surface_lock back_lock(back_surface);
    if (!window_lock || !back_lock || loc_window->format->BytesPerPixel != 2) return;
    const int scale = loc_view.scale;
    const int width = PSP_SDL_SCREEN_WIDTH * scale;
    if (loc_view.left + width > loc_window->w || loc_view.top + PSP_SDL_SCREEN_HEIGHT * scale > loc_window->h) return;
    auto* pixels = static_cast<uint8_t*>(loc_window->pixels);
    for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; y++) {
        const uint16_t* in = psp_sdl_get_vram_addr(0, y);
        auto* first = reinterpret_cast<uint16_t*>(pixels + (loc_view.top + y * scale) * loc_window->pitch) + loc_view.left;
        for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; x++)
            for (int i = 0; i < scale; i++) first[x * scale + i] = in[x];
        for (int i = 1; i < scale; i++)
            std::memcpy(reinterpret_cast<uint8_t*>(first) + i * loc_window->pitch, first, width * sizeof(uint16_t));
    }
}

// Whether a window manager runs: it then places the window itself, full
// screen included (on the right monitor).
bool window_manager_runs(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                                          &format, &items, &left, &data);
    if (data) XFree(data);
    return status == Success && items > 0;
}

// Without a window manager nothing moves a window that SDL resizes: full
// screen would hang off the desktop's corner. It is put there by hand, and a
// window back in the middle.
void place_without_window_manager() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    Display* d = info.info.x11.display;
    if (!window_manager_runs(d)) {
        const int x = loc_fullscreen ? 0 : std::max(0, (loc_desktop_w - loc_window->w) / 2);
        const int y = loc_fullscreen ? 0 : std::max(0, (loc_desktop_h - loc_window->h) / 2);
        XMoveWindow(d, info.info.x11.window, x, y);
        XFlush(d);
    }
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
}

// A fresh mode starts black, bars included.
bool open_window() {
    loc_window = set_mode();
    if (!loc_window) return false;
    place_without_window_manager();
    SDL_FillRect(loc_window, nullptr, 0);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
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
    // Without a desktop to show it on, SDL would pick a driver that draws
    // nowhere and the program would run unseen: a driver must be asked for.
    if (!asked_for_driver() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        SDL_SetError("%s", kNoDisplay);
        return 0;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) return 0;
#ifndef TO7_HANDHELD
    if (!asked_for_driver() && draws_nowhere()) {
        SDL_Quit();
        SDL_SetError("%s", kNoDisplay);
        return 0;
    }
#endif
    SDL_JoystickEventState(SDL_ENABLE);
    // Absent on a desktop without a pad: the keyboard alone then drives it.
    SDL_JoystickOpen(0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) return 0;

    psp_font = psp_font_6x10.data();
    psp_font_width = PSP_FONT_6X10_WIDTH;
    psp_font_height = PSP_FONT_6X10_HEIGHT;

#ifndef TO7_HANDHELD
    default_env("SDL12COMPAT_WINDOW_SCALING", "1");
    default_env("SDL12COMPAT_SCALE_METHOD", "nearest");
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
        loc_desktop_w = info->current_w;
        loc_desktop_h = info->current_h;
    }
    SDL_WM_SetCaption("TO7-70", "TO7-70");
    if (!open_window()) return 0;
    if (!back_surface)
        back_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, PSP_SDL_SCREEN_WIDTH, PSP_SDL_SCREEN_HEIGHT, 16, 0xF800,
                                            0x07E0, 0x001F, 0);
#else
    back_surface = SDL_SetVideoMode(PSP_SDL_SCREEN_WIDTH, PSP_SDL_SCREEN_HEIGHT, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
#endif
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

#ifdef TO7_HANDHELD
void psp_sdl_flip() { SDL_Flip(back_surface); }
void psp_sdl_toggle_fullscreen() {}
void psp_sdl_set_window_scale(int) {}
psp_sdl_view psp_sdl_window_view() { return {1, 0, 0}; }
#else
void psp_sdl_flip() {
    if (!loc_window) return;
    show_enlarged();
    SDL_Flip(loc_window);
}

// Full screen at the desktop's size. The window stays the same one, so
// nothing queued or held is lost on the way.
void psp_sdl_toggle_fullscreen() {
    if (!loc_window) return;
    loc_fullscreen = !loc_fullscreen;
    if (open_window()) psp_sdl_flip();
}

void psp_sdl_set_window_scale(int scale) {
    const int wanted = scale >= 1 && scale <= kLargestScale ? scale : PSP_SDL_SCALE_LARGEST;
    if (wanted == loc_scale_setting) return;
    loc_scale_setting = wanted;
    if (loc_window && !loc_fullscreen && open_window()) psp_sdl_flip();
}

psp_sdl_view psp_sdl_window_view() { return loc_view; }
#endif

void psp_sdl_exit(int status) {
    SDL_Quit();
    std::exit(status);
}
