// The smallest front end the program runs with until the menus and the file
// browser are built: the main menu returns at once, nothing is browsed.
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

void psp_main_menu() {}

// Pads text with blanks to exactly n characters, so the buffer must hold n + 1 bytes. "ab" with n
// = 4 becomes "ab" and two blanks; a text already longer than n is cut to n by the closing zero.
void string_fill_with_space(char* text, int n) {
    int length = static_cast<int>(std::strlen(text));
    for (int i = length; i < n; i++)
        text[i] = ' ';
    text[n] = '\0';
}

void psp_menu_display_save_name() {
    char title[30];
    std::snprintf(title, sizeof title, "Game: %s", THOM.save_name);
    // The right edge stays at x = 300 whatever the length. The buffer limits the title to 29
    // characters, "Game: " and the first 23 of the name.
    int x = 300 - psp_font_width * static_cast<int>(std::strlen(title));
    psp_sdl_back2_print(x, 5, title, psp_sdl_rgb(255, 255, 255));
}

int psp_fmgr_menu(int, int) { return 0; }

int psp_fmgr_get_dir_list(const char* dir, int max, std::vector<std::string>& names) {
    names.clear();
    max = std::min(max, 2048);
    std::error_code ec;
    // Errors go to ec instead of being thrown, so a folder that can't be opened gives an empty
    // list and 0.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec))
            continue;
        names.push_back(name + "/");
    }
    // Sorted before the cut, so a small max keeps the first names in order, not the first ones the
    // disk returned.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    if (static_cast<int>(names.size()) > max)
        names.resize(static_cast<size_t>(std::max(max, 0)));
    return static_cast<int>(names.size());
}

