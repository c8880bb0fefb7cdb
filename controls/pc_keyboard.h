// The desktop's keyboard mode: F12 makes the PC keyboard type on the
// emulated keyboard instead of acting as the handheld's buttons, and the
// clipboard can be pasted as typed text. The handheld has no F12 and never
// enters the mode.
#pragma once

union SDL_Event;

enum class pc_keyboard_use {
    passed,  // not for the mode: the button table takes it
    taken,   // taken here; it does not use up a poll
    typed,   // pressed or released an emulated key: it uses up the poll, so a tap lasts a frame
};

// Sees every event before the button table.
pc_keyboard_use pc_keyboard_apply_event(const SDL_Event& event);
// Set by the key pass around the poll of the running machine: only then do
// keys type and paste; in menus and on the virtual keyboard they stay buttons.
void pc_keyboard_set_live(bool live);
void pc_keyboard_set_mode(bool on);
bool pc_keyboard_mode();
// Lets go of every emulated key the PC keyboard holds.
void pc_keyboard_release_all();
// The mode's mark and the paste message, in the band above the picture.
void pc_keyboard_display();
