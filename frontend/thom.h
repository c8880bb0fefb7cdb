// The front end's global record: settings and the program being run.
#pragma once

inline constexpr int THOM_TEXT_SIZE = 256;

struct THOM_t {
    int thom_media;      // 0 cassette (or nothing), 1 disk
    int thom_basic_128;  // 0 BASIC 1.0, 1 BASIC 128
    int audio_paused;
    char save_name[THOM_TEXT_SIZE];
    char home_dir[THOM_TEXT_SIZE];
    int thom_speed_limiter;  // frames per second, 0 unlimited
    int psp_screenshot_id;
    int psp_cpu_clock;  // MHz
    int psp_joystick_cursor;
    int thom_view_fps;
    int thom_current_fps;
    int thom_snd_enable;
    int thom_render_mode;
    int psp_skip_max_frame;
    int psp_skip_cur_frame;
    int psp_active_joystick;  // emulated joystick the handheld drives, 0 or 1
    int thom_k7_writable;     // 1: the machine may record onto the loaded cassette
    int thom_window_scale;    // desktop window: 1 to 4 times, 0 the largest that fits
};

// Zero-filled at start, like the program entry leaves it.
extern THOM_t THOM;
