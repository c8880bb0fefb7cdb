// Saved states of the program being run, one file a slot:
// "<home>/save/<state name>_<slot>.sta", the state name being the loaded
// file's own name with its extension, so that a cassette and a disk of the
// same name keep apart.
#pragma once

#include <string>

inline constexpr int THOM_STATE_SLOTS = 10;

// The slot of the menu items and of the desktop's state keys, 0 to 9.
extern int thom_state_slot;

// The loaded file's path, or "" when nothing is loaded ("default").
void thom_set_state_name(const char* image_path);
const std::string& thom_state_name();

// 0 on success, 1 on failure with the reason in to7_error_msg. Saving
// makes the save/ folder when it is missing. Loading falls back on the name
// states had before they took the extension (the save name).
int thom_save_state();
int thom_load_state();

// The desktop's F5 and F8: the same, and a line on the picture saying what
// happened ("State 3 saved", "No state in slot 3", or the reason).
// Same results as the two above.
int thom_save_state_noticed();
int thom_load_state_noticed();
