// Per-frame presentation and the pace of the whole program.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/screen.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/pc_keyboard.h"
#include "controls/vkbd.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/draw_surface.h"
#include "host/notice.h"
#include "host/ticks.h"
#include "machine/video.h"
#include "platform/row_copy.h"

namespace {

// The settings menu's ranges; a settings file may hold anything.
constexpr int kMaxSkip = 25;
constexpr int kMaxLimiter = 60;

uint32_t nextclock = 0;
bool loc_paced = false;  // nextclock holds a deadline
int cur_num_frame = 0;
uint32_t next_sec_clock = 0;
bool loc_counting = false;  // next_sec_clock holds a deadline

// The frame-rate field: "FPS:" and any count an int holds.
constexpr int kFpsX = 15;
constexpr int kFpsChars = 15;

// While fast-forward is held one frame in eight is presented, counted apart
// from the skip setting's countdown so that it resumes where it was.
constexpr int kFastForwardPresented = 8;
int loc_fast_forward_countdown = 0;

// Milliseconds from `now` to `when`, negative once passed; right across the
// wrap of the 32-bit tick.
int32_t ms_until(uint32_t when, uint32_t now) { return static_cast<int32_t>(when - now); }

// One frame in skip + 1 is presented. The countdown is brought within the
// setting first, so that lowering the setting while it runs takes effect.
bool frame_presented() {
    const int skip = std::clamp(THOM.psp_skip_max_frame, 0, kMaxSkip);
    THOM.psp_skip_cur_frame = std::min(THOM.psp_skip_cur_frame, skip);
    if (THOM.psp_skip_cur_frame > 0) {
        THOM.psp_skip_cur_frame--;
        return false;
    }
    THOM.psp_skip_cur_frame = skip;
    return true;
}

bool fast_frame_presented() {
    if (loc_fast_forward_countdown > 0) {
        loc_fast_forward_countdown--;
        return false;
    }
    loc_fast_forward_countdown = kFastForwardPresented - 1;
    return true;
}

void copy_picture() {
    const psp_sdl_surface_lock lock(back_surface);
    if (!lock) return;
    for (int row = 0; row < TO7_SCREEN_HEIGHT; row++)
        platform_CopyRows(psp_sdl_get_vram_addr(0, TO7_PICTURE_TOP + row), &to7_vram[row * TO7_SCREEN_WIDTH],
                          TO7_SCREEN_WIDTH * sizeof to7_vram[0]);
}

// The notice line, centred in the band below the picture, which nothing
// else uses; blanked in both buffers once it is over.
constexpr int kNoticeTop = TO7_PICTURE_TOP + TO7_SCREEN_HEIGHT + 6;
int loc_notice_blank_frames = 0;

void display_notice() {
    const std::string& text = psp_notice_text(psp_ticks_ms());
    const int columns = PSP_SDL_SCREEN_WIDTH / psp_font_width;
    if (text.empty()) {
        if (loc_notice_blank_frames > 0) {
            loc_notice_blank_frames--;
            psp_sdl_fill_rectangle(0, kNoticeTop, PSP_SDL_SCREEN_WIDTH - 1, psp_font_height - 1, 0, 0);
        }
        return;
    }
    std::string line(static_cast<size_t>(columns), ' ');
    const size_t length = std::min(text.size(), line.size());
    line.replace((line.size() - length) / 2, length, text, 0, length);
    psp_sdl_fill_print(0, kNoticeTop, line.c_str(), psp_sdl_rgb(255, 255, 0), 0);
    loc_notice_blank_frames = 2;
}

// Fast-forward's sign in the band above the picture, left of "KBD", for as
// long as it is held: the picture alone does not say why it races. Blanked
// in both buffers once it is let go.
constexpr int kFastForwardX = 266;
int loc_fast_sign_blank_frames = 0;

void display_fast_forward() {
    if (psp_fast_forward()) {
        psp_sdl_fill_print(kFastForwardX, 0, ">>>", psp_sdl_rgb(255, 255, 255), 0);
        loc_fast_sign_blank_frames = 2;
    } else if (loc_fast_sign_blank_frames > 0) {
        loc_fast_sign_blank_frames--;
        psp_sdl_fill_rectangle(kFastForwardX, 0, 3 * psp_font_width - 1, psp_font_height - 1, 0, 0);
    }
}

void present() {
    copy_picture();
    display_fast_forward();
    if (psp_kbd_is_vkbd_mode()) {
        vkbd_moveTo(-10, -65);
        vkbd_render();
    }
    if (THOM.thom_view_fps) {
        // The band is not redrawn each frame: a shorter count must blank
        // the digits of a longer one (fast-forward runs past 1000).
        char text[kFpsChars + 1];
        std::snprintf(text, sizeof text, "FPS:%3d", THOM.thom_current_fps);
        psp_sdl_fill_rectangle(kFpsX, 0, kFpsChars * psp_font_width - 1, psp_font_height - 1, 0, 0);
        psp_sdl_fill_print(kFpsX, 0, text, psp_sdl_rgb(255, 255, 255), 0);
    }
    psp_kbd_display_active_mapping();
    pc_keyboard_display();
    display_notice();
    psp_sdl_flip();
    if (psp_screenshot_mode > 0 && --psp_screenshot_mode == 0) psp_sdl_save_screenshot();
}

// Sleeps through the bulk of the wait and spins through the last
// millisecond only, where a sleep could overshoot the deadline. The next
// deadline counts from the end of this wait: a late frame is not made up.
void limit_speed() {
    const int fps = std::min(THOM.thom_speed_limiter, kMaxLimiter);
    if (fps <= 0) {
        loc_paced = false;
        return;
    }
    uint32_t now = psp_ticks_ms();
    if (loc_paced) {
        for (int32_t left = ms_until(nextclock, now); left > 0; left = ms_until(nextclock, now)) {
            if (left > 1) psp_delay_ms(static_cast<uint32_t>(left - 1));
            now = psp_ticks_ms();
        }
    }
    nextclock = now + static_cast<uint32_t>(1000 / fps);
    loc_paced = true;
}

void count_frame() {
    if (!THOM.thom_view_fps) {
        loc_counting = false;
        return;
    }
    cur_num_frame++;
    const uint32_t now = psp_ticks_ms();
    if (!loc_counting || ms_until(next_sec_clock, now) < 0) {
        THOM.thom_current_fps = cur_num_frame;
        cur_num_frame = 0;
        next_sec_clock = now + 1000;
        loc_counting = true;
    }
}

}  // namespace

void RefreshScreen() {
    const bool fast = psp_fast_forward();
    if (fast ? fast_frame_presented() : frame_presented()) present();
    if (fast) {
        // Unpaced; the deadline starts afresh after it, so the normal pace
        // comes back with neither a burst of frames nor a long wait.
        loc_paced = false;
    } else {
        loc_fast_forward_countdown = 0;
        limit_speed();
    }
    count_frame();
}
