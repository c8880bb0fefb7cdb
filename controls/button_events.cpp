#include "controls/button_events.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "host/draw.h"

namespace {

struct button_row {
    int code;          // SDL key symbol or joystick button number
    uint32_t held;     // bits of the held state while it is down
    const char* name;  // as the screens name the input; a button's first row names it
};

// The one table of inputs, whose names every hint, the help and the
// key-mapping menu show on a desktop. Keep the README's "Controls" section
// in step.
constexpr button_row kKeyboard[] = {
    {SDLK_UP, BTN_UP, "Up"},
    {SDLK_RIGHT, BTN_RIGHT, "Right"},
    {SDLK_DOWN, BTN_DOWN, "Down"},
    {SDLK_LEFT, BTN_LEFT, "Left"},
    {SDLK_RETURN, BTN_B, "Return"},
    {SDLK_SPACE, BTN_X, "Space"},
    {SDLK_ESCAPE, BTN_A, "Escape"},
    {SDLK_BACKSPACE, BTN_Y, "Backspace"},
    {SDLK_PAGEUP, BTN_LTRIGGER, "Page Up"},
    {SDLK_PAGEDOWN, BTN_RTRIGGER, "Page Down"},
    {SDLK_TAB, BTN_SELECT, "Tab"},
    {SDLK_F1, BTN_SELECT, "F1"},
    {SDLK_F2, BTN_START, "F2"},
    {SDLK_INSERT, BTN_JOY_FIRE, "Insert"},
    {SDLK_KP_PLUS, BTN_VOLUP, "Keypad +"},
    {SDLK_KP_MINUS, BTN_VOLDOWN, "Keypad -"},
};
constexpr SDLKey kFullscreenKey = SDLK_F11;
constexpr SDLKey kSaveStateKey = SDLK_F5;
constexpr SDLKey kLoadStateKey = SDLK_F8;
constexpr SDLKey kBreakKey = SDLK_PAUSE;
// Fast-forward keys hold no button: they stay out of the mapping layers.
constexpr button_row kFastForwardKeys[] = {{SDLK_BACKQUOTE, 0, "Grave"}, {SDLK_F9, 0, "F9"}};

// The handheld's joystick 0: eight stick positions, then its buttons.
constexpr button_row kHandheld[] = {
    {0, BTN_UP, "Up"},         {1, GP2X_HELD_UP_LEFT, "Up-Left"},      {2, BTN_LEFT, "Left"},
    {3, GP2X_HELD_DOWN_LEFT, "Down-Left"}, {4, BTN_DOWN, "Down"},      {5, GP2X_HELD_DOWN_RIGHT, "Down-Right"},
    {6, BTN_RIGHT, "Right"},   {7, GP2X_HELD_UP_RIGHT, "Up-Right"},    {8, BTN_START, "Start"},
    {9, BTN_SELECT, "Select"}, {10, BTN_LTRIGGER, "L"},                {11, BTN_RTRIGGER, "R"},
    {12, BTN_A, "A"},          {13, BTN_B, "B"},                       {14, BTN_X, "X"},
    {15, BTN_Y, "Y"},          {16, BTN_VOLUP, "Vol+"},                {17, BTN_VOLDOWN, "Vol-"},
    {18, BTN_JOY_FIRE, "Stick press"},
};

// A game controller as sdl12-compat shows it (SDL 2's SDL_GameControllerButton
// order). Face buttons go by place: the handheld has A on the left, B on the
// right, X at the bottom and Y at the top.
enum : int { PAD_SOUTH = 0, PAD_EAST, PAD_WEST, PAD_NORTH, PAD_BACK, PAD_GUIDE, PAD_START, PAD_LEFT_STICK,
             PAD_RIGHT_STICK, PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_DPAD_UP, PAD_DPAD_DOWN,
             PAD_DPAD_LEFT, PAD_DPAD_RIGHT };
// Named as SDL 2 names a pad's buttons, after the Xbox pad's labels.
constexpr button_row kGamepad[] = {
    {PAD_SOUTH, BTN_X, "Pad A"},      {PAD_EAST, BTN_B, "Pad B"},         {PAD_WEST, BTN_A, "Pad X"},
    {PAD_NORTH, BTN_Y, "Pad Y"},      {PAD_BACK, BTN_SELECT, "Back"},     {PAD_START, BTN_START, "Start"},
    {PAD_LEFT_STICK, BTN_JOY_FIRE, "L3"}, {PAD_LEFT_SHOULDER, BTN_LTRIGGER, "LB"},
    {PAD_RIGHT_SHOULDER, BTN_RTRIGGER, "RB"}, {PAD_DPAD_UP, BTN_UP, "Up"}, {PAD_DPAD_DOWN, BTN_DOWN, "Down"},
    {PAD_DPAD_LEFT, BTN_LEFT, "Left"}, {PAD_DPAD_RIGHT, BTN_RIGHT, "Right"},
};
// Hats and the left stick (axes 0 and 1) move the stick too.
constexpr int kStickAxisX = 0, kStickAxisY = 1;
constexpr int kAxisOn = 16384, kAxisOff = 8192;  // apart, so a stick resting near the edge does not chatter

static_assert(std::size(kKeyboard) <= 32 && std::size(kHandheld) <= 32 && std::size(kGamepad) <= 32);

#ifdef TO7_HANDHELD
gp2x_joystick_numbering loc_numbering = gp2x_joystick_numbering::handheld;
#else
gp2x_joystick_numbering loc_numbering = gp2x_joystick_numbering::gamepad;
#endif

// One bit per table row, so two keys on the same button (Tab and F1) hold it
// independently.
uint32_t loc_key_rows = 0;
uint32_t loc_fast_forward_rows = 0;
uint32_t loc_joy_rows = 0;
uint32_t loc_hat_bits = 0;
uint32_t loc_axis_bits = 0;
uint32_t loc_state_keys = 0;
bool loc_break_key = false;
bool loc_pad_in_use = false;  // the last button change came from a pad
bool loc_key_struck = false;

// Keys that change how the program runs, not what it is given.
bool is_pace_key(SDLKey sym) {
    return sym == kFullscreenKey || sym == SDLK_KP_PLUS || sym == SDLK_KP_MINUS ||
           std::any_of(std::begin(kFastForwardKeys), std::end(kFastForwardKeys),
                       [sym](const button_row& r) { return r.code == sym; });
}

std::span<const button_row> joystick_rows() {
    if (loc_numbering == gp2x_joystick_numbering::handheld) return kHandheld;
    return kGamepad;
}

bool set_row(std::span<const button_row> rows, uint32_t& held, int code, bool down) {
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].code == code) {
            uint32_t bit = uint32_t{1} << i;
            held = down ? held | bit : held & ~bit;
            return true;
        }
    return false;
}

uint32_t rows_held(std::span<const button_row> rows, uint32_t held) {
    uint32_t bits = 0;
    for (size_t i = 0; i < rows.size(); i++)
        if (held & (uint32_t{1} << i)) bits |= rows[i].held;
    return bits;
}

uint32_t hat_bits(int value) {
    uint32_t bits = 0;
    if (value & SDL_HAT_UP) bits |= BTN_UP;
    if (value & SDL_HAT_RIGHT) bits |= BTN_RIGHT;
    if (value & SDL_HAT_DOWN) bits |= BTN_DOWN;
    if (value & SDL_HAT_LEFT) bits |= BTN_LEFT;
    return bits;
}

// Each stick axis holds one direction past kAxisOn and lets it go below kAxisOff.
bool move_axis(int axis, int value) {
    uint32_t negative = axis == kStickAxisX ? BTN_LEFT : BTN_UP;
    uint32_t positive = axis == kStickAxisX ? BTN_RIGHT : BTN_DOWN;
    uint32_t before = loc_axis_bits;
    if (value <= -kAxisOn) loc_axis_bits = (loc_axis_bits | negative) & ~positive;
    else if (value >= kAxisOn) loc_axis_bits = (loc_axis_bits | positive) & ~negative;
    else if (value > -kAxisOff && value < kAxisOff) loc_axis_bits &= ~(negative | positive);
    return loc_axis_bits != before;
}

const char* name_in(std::span<const button_row> rows, uint32_t button) {
    for (const button_row& row : rows)
        if (row.held == button) return row.name;
    return nullptr;
}

uint32_t held_by_handheld_name(std::string_view name) {
    for (const button_row& row : kHandheld)
        if (name == row.name) return row.held;
    return 0;
}

bool from_pad(bool changed) {
    if (changed) loc_pad_in_use = true;
    return changed;
}

}  // namespace

const char* psp_button_name_in(psp_button_names names, uint32_t button) {
    const char* name = nullptr;
    if (names == psp_button_names::keyboard) name = name_in(kKeyboard, button);
    else if (names == psp_button_names::pad) name = name_in(kGamepad, button);
    // A pad without the button (the volume keys) falls back on the keyboard's.
    if (!name && names == psp_button_names::pad) name = name_in(kKeyboard, button);
    if (!name) name = name_in(kHandheld, button);
    return name ? name : "?";
}

bool gp2x_on_desktop() {
#ifdef TO7_HANDHELD
    return false;
#else
    return true;
#endif
}

psp_button_names psp_button_names_in_use() {
#ifdef TO7_HANDHELD
    return psp_button_names::handheld;
#else
    return loc_pad_in_use ? psp_button_names::pad : psp_button_names::keyboard;
#endif
}

const char* psp_button_name(uint32_t button) { return psp_button_name_in(psp_button_names_in_use(), button); }

std::string psp_button_text_in(psp_button_names names, std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        const size_t end = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        const uint32_t button = end == std::string_view::npos ? 0 : held_by_handheld_name(text.substr(i + 1, end - i - 1));
        if (button == 0) {
            out += text[i];
            continue;
        }
        out += psp_button_name_in(names, button);
        i = end;
    }
    return out;
}

std::string psp_button_text(std::string_view text) { return psp_button_text_in(psp_button_names_in_use(), text); }

bool gp2x_apply_event(const SDL_Event& event) {
    bool gamepad = loc_numbering == gp2x_joystick_numbering::gamepad;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.type == SDL_KEYDOWN && !is_pace_key(event.key.keysym.sym)) loc_key_struck = true;
        if (event.key.keysym.sym == kFullscreenKey) {
            if (event.type == SDL_KEYDOWN) psp_sdl_toggle_fullscreen();
            return false;
        }
        if (event.key.keysym.sym == kSaveStateKey || event.key.keysym.sym == kLoadStateKey) {
            if (event.type == SDL_KEYDOWN)
                loc_state_keys |= event.key.keysym.sym == kSaveStateKey ? GP2X_STATE_SAVE : GP2X_STATE_LOAD;
            return false;
        }
        if (event.key.keysym.sym == kBreakKey) {
            loc_break_key = loc_break_key || event.type == SDL_KEYDOWN;
            return false;
        }
        if (set_row(kFastForwardKeys, loc_fast_forward_rows, event.key.keysym.sym, event.type == SDL_KEYDOWN))
            return false;
        if (!set_row(kKeyboard, loc_key_rows, event.key.keysym.sym, event.type == SDL_KEYDOWN)) return false;
        loc_pad_in_use = false;
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return from_pad(set_row(joystick_rows(), loc_joy_rows, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN));
    case SDL_JOYHATMOTION: {
        if (!gamepad) return false;
        uint32_t before = loc_hat_bits;
        loc_hat_bits = hat_bits(event.jhat.value);
        return from_pad(loc_hat_bits != before);
    }
    case SDL_JOYAXISMOTION:
        if (!gamepad || (event.jaxis.axis != kStickAxisX && event.jaxis.axis != kStickAxisY)) return false;
        return from_pad(move_axis(event.jaxis.axis, event.jaxis.value));
    default:
        return false;
    }
}

uint32_t gp2x_held_state() {
    return rows_held(kKeyboard, loc_key_rows) | rows_held(joystick_rows(), loc_joy_rows) | loc_hat_bits | loc_axis_bits;
}

bool gp2x_fast_forward_key_held() { return loc_fast_forward_rows != 0; }

void gp2x_release_all() {
    loc_pad_in_use = false;
    loc_fast_forward_rows = 0;
    loc_key_rows = loc_joy_rows = loc_hat_bits = loc_axis_bits = 0;
}

void gp2xSetJoystickNumbering(gp2x_joystick_numbering numbering) {
    loc_numbering = numbering;
    loc_joy_rows = loc_hat_bits = loc_axis_bits = 0;
}

bool gp2x_take_key_strikes() {
    const bool struck = loc_key_struck;
    loc_key_struck = false;
    return struck;
}

bool gp2x_take_break_key() {
    const bool pressed = loc_break_key;
    loc_break_key = false;
    return pressed;
}

uint32_t gp2x_take_state_keys() {
    const uint32_t keys = loc_state_keys;
    loc_state_keys = 0;
    return keys;
}
