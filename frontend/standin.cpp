// The smallest front end the program runs with until the menus, the file
// browser and the settings files are built: the main menu returns at once,
// nothing is browsed and no settings file is read.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls/kbd.h"
#include "frontend/fmgr.h"
#include "frontend/menu.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "platform/clock.h"

void thom_default_settings() {
    THOM.psp_active_joystick = 0;
    THOM.thom_snd_enable = 1;
    THOM.thom_speed_limiter = 50;
    THOM.audio_paused = 0;
    THOM.thom_render_mode = 0;
    THOM.psp_joystick_cursor = 0;
    THOM.psp_cpu_clock = 200;
    THOM.thom_view_fps = 0;
    THOM.psp_screenshot_id = 0;
    gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
}

void update_save_name(const char* name) {
    const char* slash = std::strrchr(name, '/');
    std::snprintf(THOM.save_name, sizeof THOM.save_name, "%s", slash ? slash + 1 : name);
    if (THOM.save_name[0] == '\0')
        std::snprintf(THOM.save_name, sizeof THOM.save_name, "default");
}

void reset_save_name() { update_save_name(""); }

int thom_load_settings() { return 0; }

namespace {
bool kbd_path(char (&path)[THOM_TEXT_SIZE]) {
    int n = std::snprintf(path, sizeof path, "%s/kbd/%s.kbd", THOM.home_dir, THOM.save_name);
    return n >= 0 && n < THOM_TEXT_SIZE;
}
}  // namespace

void thom_kbd_load() {
    char path[THOM_TEXT_SIZE];
    std::error_code ec;
    if (kbd_path(path) && std::filesystem::is_regular_file(path, ec))
        psp_kbd_load_mapping(path);
}

int thom_kbd_save() {
    char path[THOM_TEXT_SIZE];
    return kbd_path(path) ? psp_kbd_save_mapping(path) : 1;
}

void thom_audio_pause() { THOM.audio_paused = 1; }
void thom_audio_resume() { THOM.audio_paused = 0; }

void psp_main_menu() {}

void string_fill_with_space(char* text, int n) {
    int length = static_cast<int>(std::strlen(text));
    for (int i = length; i < n; i++)
        text[i] = ' ';
    text[n] = '\0';
}

void psp_menu_display_save_name() {
    char title[30];
    std::snprintf(title, sizeof title, "Game: %s", THOM.save_name);
    int x = 300 - psp_font_width * static_cast<int>(std::strlen(title));
    psp_sdl_back2_print(x, 5, title, psp_sdl_rgb(255, 255, 255));
}

int psp_fmgr_menu(int, int) { return 0; }

int psp_fmgr_get_dir_list(const char* dir, int max, std::vector<std::string>& names) {
    names.clear();
    max = std::min(max, 2048);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec))
            continue;
        names.push_back(name + "/");
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    if (static_cast<int>(names.size()) > max)
        names.resize(static_cast<size_t>(std::max(max, 0)));
    return static_cast<int>(names.size());
}

int psp_run_load_file() { return 1; }
