// The settings record's defaults, its file, and the save name that picks
// each program's own files.
#include "frontend/settings.h"

#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/kbd.h"
#include "frontend/programs.h"
#include "host/draw.h"
#include "machine/file.h"
#include "machine/text_file.h"
#include "machine/to7.h"
#include "platform/clock.h"

namespace {

struct setting {
    const char* name;
    int THOM_t::*field;
    int low, high;  // values read from a file are held to this range
    bool only_when_set;  // written only when not 0, so files stay as they were while it is unused
};

// In the order they are written. The clock is left free: a value outside
// what the clock control accepts is ignored there.
constexpr std::array<setting, 11> settings = {{
    {"psp_cpu_clock", &THOM_t::psp_cpu_clock, -2147483647 - 1, 2147483647, false},
    {"psp_joystick_cursor", &THOM_t::psp_joystick_cursor, -2147483647 - 1, 2147483647, false},
    {"psp_skip_max_frame", &THOM_t::psp_skip_max_frame, 0, 25, false},
    {"thom_snd_enable", &THOM_t::thom_snd_enable, -2147483647 - 1, 2147483647, false},
    {"thom_render_mode", &THOM_t::thom_render_mode, -2147483647 - 1, 2147483647, false},
    {"thom_speed_limiter", &THOM_t::thom_speed_limiter, 0, 60, false},
    {"thom_view_fps", &THOM_t::thom_view_fps, -2147483647 - 1, 2147483647, false},
    {"psp_active_joystick", &THOM_t::psp_active_joystick, 0, 1, false},
    {"thom_basic_128", &THOM_t::thom_basic_128, 0, 1, false},
    {"thom_k7_writable", &THOM_t::thom_k7_writable, 0, 1, true},
    {"thom_window_scale", &THOM_t::thom_window_scale, 0, 4, true},
}};

bool starts_with_ignoring_case(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

constexpr const char* kDefaultName = "default";

int loc_file_basic = -1;  // the BASIC version the last settings file read names

// "<home_dir>/<folder>/<name><extension>", refused when it does not fit.
bool home_path(char (&path)[THOM_TEXT_SIZE], const char* folder, const char* name, const char* extension) {
    const int n = std::snprintf(path, sizeof path, "%s/%s/%s%s", THOM.home_dir, folder, name, extension);
    return n >= 0 && n < THOM_TEXT_SIZE;
}

// The built-in values of what a settings file holds, apart from the frame
// skip, the BASIC version, the cassette setting and the window size.
void builtin_settings() {
    THOM.psp_active_joystick = 0;
    thom_set_setting(&THOM_t::thom_snd_enable, 1);
    THOM.thom_speed_limiter = 50;
    THOM.thom_render_mode = 0;
    THOM.psp_joystick_cursor = 0;
    THOM.psp_cpu_clock = 200;
    THOM.thom_view_fps = 0;
}

}  // namespace

void thom_set_setting(int THOM_t::*field, int value) {
    // The audio callback reads some of these on its own thread.
    std::atomic_ref<int>(THOM.*field).store(value, std::memory_order_relaxed);
}

void thom_set_k7_writable(int writable) {
    THOM.thom_k7_writable = writable ? 1 : 0;
    thom_apply_k7_mode();
}

void thom_default_settings() {
    builtin_settings();
    THOM.thom_window_scale = 0;
    psp_sdl_set_window_scale(THOM.thom_window_scale);
    thom_set_k7_writable(0);
    thom_audio_resume();
    THOM.psp_screenshot_id = 0;
    psp_sdl_reset_screenshot_cycle();  // and the first free name is looked for again
    gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
}

void update_save_name(const char* name) {
    const char* slash = std::strrchr(name, '/');
    std::string base = slash ? slash + 1 : name;
    if (starts_with_ignoring_case(base.c_str(), "sav_")) {
        const std::string rest = base.substr(4);
        const size_t last = rest.rfind('_');
        if (last != std::string::npos && last + 1 < rest.size() && rest[last + 1] >= '0' && rest[last + 1] <= '5')
            base = rest.substr(0, last);
    }
    if (base.empty())
        base = "default";
    std::snprintf(THOM.save_name, sizeof THOM.save_name, "%s", base.c_str());
}

void reset_save_name() { update_save_name(""); }

bool thom_program_path(char (&path)[THOM_TEXT_SIZE], const char* folder, const char* extension) {
    return home_path(path, folder, THOM.save_name, extension);
}

bool thom_file_exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int loc_thom_load_settings(const char* path, int* named_basic) {
    int basic = -1;
    int k7_writable = 0;  // a file without the line was saved read-only
    const bool read = to7_read_lines(path, [&](char* line) {
        char* eq = std::strchr(line, '=');
        if (line[0] == '#' || !eq)
            return;
        *eq = '\0';
        for (const setting& s : settings) {
            if (strcasecmp(line, s.name) != 0)
                continue;
            int v = to7_parse_int(eq + 1);
            v = v < s.low ? s.low : v > s.high ? s.high : v;
            // The BASIC version is a cartridge to load, not a value to note.
            if (s.field == &THOM_t::thom_basic_128)
                basic = v;
            else if (s.field == &THOM_t::thom_k7_writable)
                k7_writable = v;
            else
                thom_set_setting(s.field, v);
        }
    });
    if (!read)
        return 1;
    if (named_basic)
        *named_basic = basic;
    thom_set_k7_writable(k7_writable);
    gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
    psp_sdl_set_window_scale(THOM.thom_window_scale);
    return 0;
}

int thom_load_file_settings(const char* path) {
    loc_file_basic = -1;
    return loc_thom_load_settings(path, &loc_file_basic);
}

int thom_settings_file_basic() { return loc_file_basic; }

int thom_load_settings() {
    char path[THOM_TEXT_SIZE];
    if (thom_program_path(path, "set", ".set"))
        loc_thom_load_settings(path, nullptr);
    return 0;
}

void thom_load_program_settings() {
    builtin_settings();
    // Unlike the menu's reset, a new program does not keep the last one's skip.
    THOM.psp_skip_max_frame = 0;
    THOM.psp_skip_cur_frame = 0;
    char path[THOM_TEXT_SIZE];
    if (thom_program_path(path, "set", ".set") && loc_thom_load_settings(path, nullptr) == 0)
        return;
    // The cassette setting is the user's word on the tapes to come: only a
    // program's own file overrules it.
    const int k7_writable = THOM.thom_k7_writable;
    if (!(home_path(path, "set", kDefaultName, ".set") && loc_thom_load_settings(path, nullptr) == 0))
        gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
    thom_set_k7_writable(k7_writable);
}

int thom_save_settings() {
    char path[THOM_TEXT_SIZE];
    if (!thom_program_path(path, "set", ".set"))
        return 1;
    const bool saved = to7_save_file(path, [](std::FILE* f) {
        for (const setting& s : settings) {
            if (s.only_when_set && THOM.*s.field == 0)
                continue;
            if (std::fprintf(f, "%s=%d\n", s.name, THOM.*s.field) < 0)
                return false;
        }
        return true;
    });
    return saved ? 0 : 1;
}

void thom_kbd_load() {
    char path[THOM_TEXT_SIZE];
    if (thom_program_path(path, "kbd", ".kbd") && thom_file_exists(path) && psp_kbd_load_mapping(path) == 0)
        return;
    if (home_path(path, "kbd", kDefaultName, ".kbd") && thom_file_exists(path) && psp_kbd_load_mapping(path) == 0)
        return;
    psp_kbd_reset_mapping();
    kbd_ltrigger_mapping_active = kbd_rtrigger_mapping_active = 0;
}

int thom_kbd_save() {
    char path[THOM_TEXT_SIZE];
    return thom_program_path(path, "kbd", ".kbd") ? psp_kbd_save_mapping(path) : 1;
}

// Read by the audio callback on its own thread.
void thom_audio_pause() { std::atomic_ref<int>(THOM.audio_paused).store(1, std::memory_order_relaxed); }
void thom_audio_resume() { std::atomic_ref<int>(THOM.audio_paused).store(0, std::memory_order_relaxed); }
