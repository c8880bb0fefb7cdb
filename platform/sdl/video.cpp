// The screen: a 320 x 240 RGB565 surface in memory, copied to the
// framebuffer once per flip.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/devices.h"
#include "platform/row_copy.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/surface.h"

namespace {

// Keeps one 16-bit screen surface in ordinary memory beside a shared mapping of the framebuffer.
// SDL_SetVideoMode creates both on the first success and hands back the same surface afterwards;
// SDL_Flip copies the surface into the mapping, then feeds the sound. sdl_close_video drops the
// mapping but keeps the surface, so a later mode set maps again under the same surface pointer.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPitch = kWidth * 2;

// The kernel's framebuffer queries; only a few fields are read, at their
// offsets in the 32-bit layout of <linux/fb.h>.
constexpr unsigned long FBIOGET_VSCREENINFO = 0x4600;
constexpr unsigned long FBIOGET_FSCREENINFO = 0x4602;
constexpr size_t kVarXres = 0, kVarYres = 4, kVarBitsPerPixel = 24;
constexpr size_t kFixSmemLen = 20, kFixLineLength = 44;

// Copied out byte by byte because the buffer promises no alignment for a 32-bit read; offset + 4
// must stay within the 256 bytes.
uint32_t word_at(const std::array<uint8_t, 256>& info, size_t offset) {
    uint32_t v;
    std::memcpy(&v, info.data() + offset, sizeof v);
    return v;
}

struct framebuffer {
    int fd = -1;
    uint8_t* pixels = nullptr;
    size_t mapped = 0;
    int pitch = kPitch;
};
framebuffer loc_fb;
SDL_Surface* loc_screen = nullptr;

// A framebuffer device says its mode; a regular file (the test mode) is
// taken as 320 x 240 RGB565, and must hold that much.
bool open_framebuffer() {
    const int fd = gp2x_open_device(gp2x_device::framebuffer, O_RDWR);
    if (fd < 0) {
        sdl_set_error(errno == ENODEV ? "The screen file of the test mode is not a regular file"
                                      : "Cannot open the framebuffer");
        return false;
    }
    std::array<uint8_t, 256> var{}, fix{};
    size_t size = static_cast<size_t>(kPitch) * kHeight;
    int pitch = kPitch;
    // A regular file refuses these queries and falls to the size check below, where a screen is
    // 640 x 240 = 153600 bytes.
    if (ioctl(fd, FBIOGET_VSCREENINFO, var.data()) == 0 && ioctl(fd, FBIOGET_FSCREENINFO, fix.data()) == 0) {
        pitch = static_cast<int>(word_at(fix, kFixLineLength));
        size = static_cast<size_t>(pitch) * kHeight;
        // The device's line may be wider than ours: a pitch of 1024 needs 245760 bytes, which must
        // fit the memory it reports. A narrower one would make rows overlap.
        if (word_at(var, kVarXres) != kWidth || word_at(var, kVarYres) != kHeight ||
            word_at(var, kVarBitsPerPixel) != 16 || pitch < kPitch || size > word_at(fix, kFixSmemLen)) {
            close(fd);
            sdl_set_error("The framebuffer is not 320 x 240 in 16 bits");
            return false;
        }
    } else {
        struct stat st{};
        // Touching a mapped page wholly past the end of a file raises SIGBUS, so a short file is
        // refused before mapping.
        if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(size)) {
            close(fd);
            sdl_set_error("The framebuffer file is shorter than a screen");
            return false;
        }
    }
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        sdl_set_error("Cannot map the framebuffer");
        return false;
    }
    loc_fb = {fd, static_cast<uint8_t*>(map), size, pitch};
    return true;
}

static_assert(kPitch % kRowCopyBlock == 0);

}  // namespace

// Before the first mode set loc_screen is null, so without the first test a null surface would
// pass for the screen.
bool sdl_is_screen(const SDL_Surface* surface) { return surface && surface == loc_screen; }

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32) {
    if (width != kWidth || height != kHeight || bpp != 16) {
        sdl_set_error("Only 320 x 240 in 16 bits is offered");
        return nullptr;
    }
    if (!loc_fb.pixels && !open_framebuffer()) return nullptr;
    if (!loc_screen) loc_screen = sdl_new_surface(kWidth, kHeight, 16, 0xF800, 0x07E0, 0x001F, 0);
    // Without a surface the mapping is released again, so a failed call leaves no framebuffer
    // open.
    if (!loc_screen) sdl_close_video();
    return loc_screen;
}

int SDL_Flip(SDL_Surface* screen) {
    if (!sdl_is_screen(screen) || !loc_fb.pixels) return -1;
    const auto* in = static_cast<const uint8_t*>(screen->pixels);
    // Equal pitches allow one copy of the whole screen; otherwise each row moves alone and the
    // device's padding is left untouched.
    if (loc_fb.pitch == screen->pitch) {
        platform_CopyRows(loc_fb.pixels, in, static_cast<size_t>(screen->pitch) * kHeight);
    } else {
        for (int y = 0; y < kHeight; y++) platform_CopyRows(loc_fb.pixels + y * loc_fb.pitch, in + y * screen->pitch, kPitch);
    }
    sdl_feed_audio();
    return 0;
}

int SDL_ShowCursor(int) { return 0; }

void sdl_close_video() {
    if (loc_fb.pixels) munmap(loc_fb.pixels, loc_fb.mapped);
    if (loc_fb.fd >= 0) close(loc_fb.fd);
    // Back to fd -1 and null pixels: a second close does nothing, and SDL_SetVideoMode knows to
    // map again.
    loc_fb = {};
    // The screen's surface is kept: the program may still draw into it.
}
