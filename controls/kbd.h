// Button mapping onto the emulated keys: the per-frame key pass, command
// typing, the three mapping layers and their .kbd files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "media/state.h"

inline constexpr int KBD_ALL_BUTTONS = 17;  // button slots 0 to 16
inline constexpr int KBD_UNASSIGNED = -1;
inline constexpr int KBD_LTRIGGER_MAPPING = -2;
inline constexpr int KBD_RTRIGGER_MAPPING = -3;

extern int psp_kbd_mapping[KBD_ALL_BUTTONS];
extern int psp_kbd_mapping_L[KBD_ALL_BUTTONS];
extern int psp_kbd_mapping_R[KBD_ALL_BUTTONS];
extern int kbd_ltrigger_mapping_active;
extern int kbd_rtrigger_mapping_active;
extern uint32_t loc_last_event_time;  // shared with the virtual keyboard

int psp_update_keys();
void thom_decode_key(int slot, int pressed);
void psp_kbd_run_command(const char* text);  // the first 128 characters
// Queues all of `text` (a paste), typed as a command is, until a key or a
// button other than the volume keys goes down: the rest is then dropped
// and `stopped` (if any) is called.
void psp_kbd_run_text(std::string_view text, void (*stopped)() = nullptr);
// What is still to be typed of the queued command ("" when nothing is).
std::string psp_kbd_queued_command();
// The typing in progress, for a saved state, and back from a loaded one;
// to7_SetTypingHooks takes these two.
to7_typing psp_kbd_typing();
void psp_kbd_set_typing(const to7_typing& typing);
int psp_kbd_save_mapping(const char* path);  // 0 written, 1 not created
int psp_kbd_load_mapping(const char* path);  // 0 read, 1 not opened
void psp_kbd_reset_mapping();
void psp_kbd_wait_no_button();
void psp_kbd_display_active_mapping();

// What the key pass reaches in the front end, handed down as the program
// starts; an entry left empty does nothing (a null cursor switch reads 0).
struct kbd_front_end {
    void (*main_menu)();             // what Select and the start-up wait open
    void (*load_program_mapping)();  // once, as the start-up wait begins
    int (*save_state)();             // the state keys
    int (*load_state)();
    const int* joystick_cursor;  // nonzero: the stick is the cursor keys
};
void psp_kbd_set_front_end(const kbd_front_end& front_end);

// Runs the main menu as the key pass and the virtual keyboard open it.
void psp_kbd_run_main_menu();
// The menu they open; null restores the front end's main menu.
void psp_kbd_set_main_menu(void (*menu)());
// At the end of a start-up wait of 2 s, types `command` (nothing when it is
// empty) in place of opening the main menu: a program named on the command
// line starts by itself.
void psp_kbd_set_start_command(const std::string& command);
// Back to the state at program start: the start-up wait, nothing typed,
// nothing held.
void psp_kbd_reset_pass();
