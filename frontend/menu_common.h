// What the menus share: the repeat filter, the blocking read, messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "controls/buttons.h"
#include "controls/menu_repeat.h"

inline constexpr uint32_t PSP_MENU_BUTTONS = 0x7FFF;
inline constexpr uint32_t PSP_MENU_REPEAT_US = 150001;  // handheld: the same buttons sooner than this are ignored

// The handheld's 150 ms rule, or a desktop's key repeat.
struct psp_menu_filter {
    psp_menu_filter();
    psp_menu_repeat repeat;
    void clear() { repeat.clear(); }
};

// Waits for a press that passes the filter, drawing the menu with `redraw`
// and flipping before every read; the press is remembered by the filter.
uint32_t psp_menu_read(psp_menu_filter& filter, void (*redraw)());

// Redraws, prints `text` and flips; then pauses a second.
void psp_menu_message(void (*redraw)(), int x, int y, const char* text, int colour);
// The same without the pause, for a question awaiting a button.
void psp_menu_show(void (*redraw)(), int x, int y, const char* text, int colour);

// Blocks until a button is held and returns the sample's buttons.
uint32_t psp_menu_wait_button();

// The keys a screen takes, one line each from (x, y) down, named as the user
// plays them ("{B}: act" is "Return: act" on a desktop); each line ends
// left of the background's colour band.
void psp_menu_show_keys(int x, int y, std::initializer_list<const char*> hints);
// `text` cut to `columns` characters, its end then an ellipsis.
std::string psp_menu_fit(const std::string& text, size_t columns);

// Clears both buffers to black, as a menu does when it leaves.
void psp_menu_clear_twice();
