#include "controls/pc_keyboard.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "controls/clipboard.h"
#include "controls/kbd.h"
#include "controls/keys.h"
#include "controls/pc_text.h"
#include "host/draw.h"
#include "host/ticks.h"
#include "machine/to7.h"

namespace {

struct pc_key {
    SDLKey sym;
    int key;  // emulated key number
};

// The PC's editing keys type the machine's own cursor, ENTREE and erase
// keys, whatever character the translation gives them.
constexpr pc_key kEditingKeys[] = {
    {SDLK_UP, thom_key("UP")},         {SDLK_DOWN, thom_key("DOWN")},         {SDLK_LEFT, thom_key("LEFT")},
    {SDLK_RIGHT, thom_key("RIGHT")},   {SDLK_RETURN, thom_key("RETURN")},     {SDLK_KP_ENTER, thom_key("RETURN")},
    {SDLK_BACKSPACE, thom_key("DELETE")}, {SDLK_DELETE, thom_key("DELETE")},
};

#ifdef TO7_HANDHELD
constexpr bool kDesktop = false;  // nothing there turns the mode on or pastes
#else
constexpr bool kDesktop = true;
#endif

constexpr int kMaxHeld = 16;
constexpr uint32_t kMessageMs = 3000;
constexpr int kBufferedFrames = 2;  // a spot left behind is blanked in both buffers of the flip

std::array<pc_key, kMaxHeld> loc_held{};
int loc_held_count = 0;
bool loc_mode = false;
bool loc_live = false;

// A text in the band above the picture: a fixed place that a shorter text
// fills with blanks, blanked once the text is gone.
struct band_spot {
    int x, y, chars;
    std::string text;  // empty: nothing shown
    int blank_frames = 0;
};
// The mark sits right of the frame counter and left of the right layer's
// mark; the message, one line lower, fits the longest one centred.
band_spot loc_mark{290, 0, 3, {}};
band_spot loc_message{67, 10, 31, {}};
uint32_t loc_message_until = 0;

bool is_function_key(SDLKey sym) { return sym >= SDLK_F1 && sym <= SDLK_F15; }

bool holds_key(int key) {
    return std::any_of(loc_held.begin(), loc_held.begin() + loc_held_count, [key](const pc_key& h) { return h.key == key; });
}

int held_index(SDLKey sym) {
    for (int i = 0; i < loc_held_count; i++)
        if (loc_held[i].sym == sym) return i;
    return -1;
}

int key_of(const SDL_keysym& k) {
    for (const pc_key& e : kEditingKeys)
        if (e.sym == k.sym) return e.key;
    uint32_t code = k.unicode;
    // Ctrl with a letter gives its control code, whatever the translation did.
    if ((k.mod & KMOD_CTRL) && k.sym >= SDLK_a && k.sym <= SDLK_z) code = k.sym - SDLK_a + 1;
    return pc_text_key(code);
}

// Two PC keys may type one emulated key: it comes up with the last of them.
pc_keyboard_use press(const SDL_keysym& k) {
    const int key = key_of(k);
    if (key < 0 || held_index(k.sym) >= 0 || loc_held_count == kMaxHeld) return pc_keyboard_use::taken;
    if (!holds_key(key)) to7_HandleKeyPress(psp_thom_key_info[key].thom_id, 1);
    loc_held[loc_held_count++] = {k.sym, key};
    return pc_keyboard_use::typed;
}

bool release(SDLKey sym) {
    const int i = held_index(sym);
    if (i < 0) return false;
    const int key = loc_held[i].key;
    loc_held[i] = loc_held[--loc_held_count];
    if (!holds_key(key)) to7_HandleKeyPress(psp_thom_key_info[key].thom_id, 0);
    return true;
}

void show_message(const char* text) {
    loc_message.text = text;
    loc_message_until = psp_ticks_ms() + kMessageMs;
}

bool is_paste(const SDL_keysym& k) {
    if (k.sym == SDLK_F10) return true;
    return loc_mode && ((k.sym == SDLK_INSERT && (k.mod & KMOD_SHIFT)) || (k.sym == SDLK_v && (k.mod & KMOD_CTRL)));
}

void paste() {
    pc_keyboard_release_all();
    const clipboard_text clip = clipboard_read();
    switch (clip.status) {
    case clipboard_status::no_tool:
        return show_message("Paste needs xclip or wl-paste");
    case clipboard_status::failed:
        return show_message("The clipboard could not be read");
    case clipboard_status::cut:
        show_message("Pasting the first 64 KB");
        break;
    case clipboard_status::read:
        break;
    }
    const std::string command = pc_text_command(clip.text);
    if (command.empty()) return show_message("Nothing to paste");
    psp_kbd_run_text(command, [] { show_message("Paste stopped"); });
}

void display(band_spot& spot) {
    if (!spot.text.empty()) {
        std::string line(static_cast<size_t>(spot.chars), ' ');
        const size_t length = std::min(spot.text.size(), line.size());
        line.replace((line.size() - length) / 2, length, spot.text, 0, length);
        psp_sdl_fill_print(spot.x, spot.y, line.c_str(), psp_sdl_rgb(255, 255, 255), 0);
        spot.blank_frames = kBufferedFrames;
    } else if (spot.blank_frames > 0) {
        spot.blank_frames--;
        psp_sdl_fill_rectangle(spot.x, spot.y, spot.chars * psp_font_width - 1, psp_font_height - 1, 0, 0);
    }
}

}  // namespace

pc_keyboard_use pc_keyboard_apply_event(const SDL_Event& event) {
    if (event.type == SDL_ACTIVEEVENT) {
        if (!event.active.gain && (event.active.state & SDL_APPINPUTFOCUS)) pc_keyboard_release_all();
        return pc_keyboard_use::passed;
    }
    if (event.type == SDL_KEYUP)
        return release(event.key.keysym.sym) ? pc_keyboard_use::typed : pc_keyboard_use::passed;
    if (event.type != SDL_KEYDOWN) return pc_keyboard_use::passed;
    const SDL_keysym& k = event.key.keysym;
    if (kDesktop && k.sym == SDLK_F12) {
        pc_keyboard_set_mode(!loc_mode);
        return pc_keyboard_use::taken;
    }
    if (kDesktop && loc_live && is_paste(k)) {
        paste();
        return pc_keyboard_use::taken;
    }
    // The F-keys stay desktop keys: Select, Start, full screen and the like.
    if (!loc_mode || !loc_live || is_function_key(k.sym)) return pc_keyboard_use::passed;
    return press(k);
}

void pc_keyboard_set_live(bool live) { loc_live = live; }

void pc_keyboard_set_mode(bool on) {
    if (on == loc_mode) return;
    if (!on) pc_keyboard_release_all();
    loc_mode = on;
    SDL_EnableUNICODE(on ? 1 : 0);
    loc_mark.text = on ? "KBD" : "";
}

bool pc_keyboard_mode() { return loc_mode; }

void pc_keyboard_release_all() {
    while (loc_held_count > 0) release(loc_held[loc_held_count - 1].sym);
}

void pc_keyboard_display() {
    if (!loc_message.text.empty() && static_cast<int32_t>(loc_message_until - psp_ticks_ms()) <= 0)
        loc_message.text.clear();
    display(loc_mark);
    display(loc_message);
}
