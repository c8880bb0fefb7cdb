// Saved states of the program being run, one file a slot:
// "<home>/save/<save name>_<slot>.sta".
#pragma once

inline constexpr int THOM_STATE_SLOTS = 10;

// The slot of the menu items and of the desktop's state keys, 0 to 9.
extern int thom_state_slot;

// 0 on success, 1 on failure with the reason in to7_error_msg. Saving
// makes the save/ folder when it is missing.
int thom_save_state();
int thom_load_state();
