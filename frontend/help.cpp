/*
 * Keeps a text file as a list of lines and shows 24 of them at a time over the whole screen until
 * Select or A is pressed. The lines, the loaded flag and the top line are shared by the loader,
 * the drawing callback and the key loop. A key changes the top line, and the next redraw shows the
 * result. Loading must come before the loop, which takes the line count once.
 */
#include "frontend/help.h"

#include <cstring>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "frontend/menu.h"
#include "frontend/menu_common.h"
#include "machine/text_file.h"
#include "host/draw.h"

namespace {

constexpr size_t kMaxLines = 4096;
constexpr int kRows = 24;
constexpr int kColumns = 53;

std::vector<std::string> psp_help;
bool psp_help_loaded = false;  // an empty file is tried again at the next opening
int psp_help_current = 0;

// A page of text over the whole screen: on a plain ground, as the logo and
// the colour band of the menus' background would run through its lines.
void redraw() {
    psp_sdl_fill_rectangle(0, 0, PSP_SDL_SCREEN_WIDTH - 1, PSP_SDL_SCREEN_HEIGHT - 1, psp_sdl_rgb(6, 8, 28), 0);
    const int white = psp_sdl_rgb(255, 255, 255);
    for (int r = 0; r < kRows; ++r) {
        // One byte more than the columns, as the padding writes its terminator at index 53. Rows
        // past the last line are padded too and come out blank.
        char row[kColumns + 1] = "";
        const size_t line = static_cast<size_t>(psp_help_current + r);
        if (line < psp_help.size())
            std::snprintf(row, sizeof row, "%s", psp_button_text(psp_help[line]).c_str());
        string_fill_with_space(row, kColumns);
        psp_sdl_back2_print(0, 10 * r, row, white);
    }
}

}  // namespace

void psp_help_load(const char* path) {
    if (psp_help_loaded && !psp_help.empty())
        return;
    psp_help_current = 0;
    psp_help.clear();
    const bool read = to7_read_lines(path, [](char* line) {
        if (psp_help.size() < kMaxLines)
            psp_help.emplace_back(line);
    });
    // The message becomes the text itself, so the list is not empty and later loads return at once
    // until psp_help_forget.
    if (!read)
        psp_help = {"no help file found !"};
    psp_help_loaded = true;
}

void psp_help_forget() {
    psp_help.clear();
    psp_help_loaded = false;
    psp_help_current = 0;
}

const std::vector<std::string>& psp_help_lines() { return psp_help; }

int psp_help_menu() {
    psp_kbd_wait_no_button();
    psp_help_load("./help.txt");
    const int size = static_cast<int>(psp_help.size());
    psp_menu_filter filter;
    for (;;) {
        const uint32_t b = psp_menu_read(filter, redraw);
        if (b & (BTN_SELECT | BTN_A)) {  // A as well: it leaves every other screen
            psp_kbd_wait_no_button();
            return 1;
        }
        if (b & BTN_UP) {
            if (psp_help_current > 0)
                --psp_help_current;
        } else if (b & BTN_DOWN) {
            // Stops with the last line at the top of the screen.
            if (psp_help_current + 1 < size)
                ++psp_help_current;
        } else if (b & BTN_LEFT) {
            psp_help_current = psp_help_current > kRows ? psp_help_current - kRows : 0;
        } else if (b & BTN_RIGHT) {
            // With 50 lines the top goes 0, 24, 48 and then stays, as 48 + 25 is not below 50.
            if (psp_help_current + kRows + 1 < size)
                psp_help_current += kRows;
        }
    }
}
