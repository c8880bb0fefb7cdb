// Which events hold which buttons: the handheld's joystick, a desktop's
// keyboard and game controller, folded into one held-button state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/buttons.h"

union SDL_Event;

// Private bits of the held state: the handheld reports its diagonals as
// buttons of their own.
inline constexpr uint32_t GP2X_HELD_UP_RIGHT = 0x10000;
inline constexpr uint32_t GP2X_HELD_UP_LEFT = 0x20000;
inline constexpr uint32_t GP2X_HELD_DOWN_RIGHT = 0x40000;
inline constexpr uint32_t GP2X_HELD_DOWN_LEFT = 0x80000;

// Applies one event. True when it was a button event (a press or release of
// a mapped input, a hat move, a stick crossing its threshold); anything else
// leaves the held state alone and does not use up a poll.
bool gp2x_apply_event(const SDL_Event& event);
// A desktop's fast-forward key (grave or F9) is down. Its events change no
// button and do not use up a poll.
bool gp2x_fast_forward_key_held();
// The held state: button-mask bits plus the private diagonal bits.
uint32_t gp2x_held_state();
void gp2x_release_all();

// The desktop's state keys, F5 save and F8 load, pressed since the last
// call: bits GP2X_STATE_SAVE and GP2X_STATE_LOAD. They hold no button; the
// key pass acts on them while the machine runs and the menus drop them.
inline constexpr uint32_t GP2X_STATE_SAVE = 0x1;
inline constexpr uint32_t GP2X_STATE_LOAD = 0x2;
uint32_t gp2x_take_state_keys();
// Pause pressed since the last call: the debugger's break-in.
bool gp2x_take_break_key();

// A desktop key went down since the last call, whether or not it holds a
// button; the full-screen, fast-forward and volume keys do not count.
bool gp2x_take_key_strikes();

// True on a desktop build (a PC keyboard, a window), false on the handheld.
bool gp2x_on_desktop();

// How the screens name the buttons: the handheld's own names, or a
// desktop's PC keys, or its pad's buttons (named by place).
enum class psp_button_names { handheld, keyboard, pad };
// One BTN_ bit's name in that set: "Space" for X on the keyboard.
const char* psp_button_name_in(psp_button_names names, uint32_t button);
// The handheld's own names on the handheld; on a desktop the keyboard's, or
// the pad's while the last button change came from a pad.
psp_button_names psp_button_names_in_use();
const char* psp_button_name(uint32_t button);
// `text` with every "{NAME}" of a handheld button ("{X}", "{Select}", "{L}")
// replaced by the button's name in the set; other braces stay as they are.
std::string psp_button_text_in(psp_button_names names, std::string_view text);
std::string psp_button_text(std::string_view text);
