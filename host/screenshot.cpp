// Screenshots: the display as a 320 x 240 RGB PNG file.
#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/draw.h"
#include "host/draw_surface.h"
#include "host/notice.h"
#include "machine/file.h"
#include "machine/png_file.h"

namespace {

constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;
constexpr int kShots = 10;  // screenshot_0 to screenshot_9, then round again

constexpr int kPathSize = 256;  // the front end's text size

bool loc_cycle_started = false;
// Handed down by the front end, whose settings record holds both.
const char* loc_home_dir = ".";
int loc_own_next_shot = 0;
int* loc_next_shot = &loc_own_next_shot;

uint8_t channel(uint16_t p, Uint32 mask, Uint8 shift, Uint8 loss) {
    return static_cast<uint8_t>(((p & mask) >> shift) << loss);
}

bool grab_rgb(std::vector<uint8_t>& rgb) {
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock) return false;
    const SDL_PixelFormat* f = back_surface->format;
    uint8_t* out = rgb.data();
    for (int y = 0; y < H; y++) {
        const uint16_t* in = psp_sdl_get_vram_addr(0, y);
        for (int x = 0; x < W; x++) {
            *out++ = channel(in[x], f->Rmask, f->Rshift, f->Rloss);
            *out++ = channel(in[x], f->Gmask, f->Gshift, f->Gloss);
            *out++ = channel(in[x], f->Bmask, f->Bshift, f->Bloss);
        }
    }
    return true;
}

// Saved whole or not at all, so that a failed shot neither leaves a broken
// file nor spoils an older one.
bool save_png(const char* path) {
    if (!back_surface || !path) return false;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(W * H * 3));
    if (!grab_rgb(rgb)) return false;
    return to7_save_file(path, [&](std::FILE* file) { return to7_write_png(file, rgb.data(), W, H); });
}

bool shot_path(int id, char (&path)[kPathSize]) {
    const int n = std::snprintf(path, sizeof path, "%s/scr/screenshot_%d.png", loc_home_dir, id);
    return n >= 0 && n < kPathSize;
}

// The first name of the cycle not yet taken; when all are, the one after the
// newest, so that a new run goes on from where the last one stopped.
int first_free_shot() {
    int newest = -1;
    struct timespec newest_time{};
    for (int id = 0; id < kShots; id++) {
        char path[kPathSize];
        if (!shot_path(id, path)) return 0;
        struct stat st{};
        if (stat(path, &st) != 0) return id;
        const struct timespec time = st.st_mtim;
        if (newest < 0 || time.tv_sec > newest_time.tv_sec ||
            (time.tv_sec == newest_time.tv_sec && time.tv_nsec > newest_time.tv_nsec)) {
            newest = id;
            newest_time = time;
        }
    }
    return (newest + 1) % kShots;
}

void notice_shot(int id, bool saved) {
    const std::string name = "scr/screenshot_" + std::to_string(id) + ".png";
    psp_notice_show(saved ? "Saved " + name : "Could not write " + name);
}

}  // namespace

int psp_screenshot_mode = 0;

void psp_sdl_save_png(const char* path) { save_png(path); }

int psp_sdl_next_screenshot_id() {
    if (!loc_cycle_started) {
        *loc_next_shot = first_free_shot();
        loc_cycle_started = true;
    }
    return ((*loc_next_shot % kShots) + kShots) % kShots;
}

void psp_sdl_save_screenshot() {
    const int id = psp_sdl_next_screenshot_id();
    char path[kPathSize];
    if (shot_path(id, path)) notice_shot(id, save_png(path));
    *loc_next_shot = (id + 1) % kShots;
}

void psp_sdl_reset_screenshot_cycle() { loc_cycle_started = false; }

void psp_sdl_set_screenshot_place(const char* home_dir, int* next_id) {
    loc_home_dir = home_dir ? home_dir : ".";
    loc_next_shot = next_id ? next_id : &loc_own_next_shot;
}
