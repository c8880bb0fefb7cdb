// Settings, the per-program save name and its files, sound pause.
#pragma once

#include "frontend/thom.h"

void thom_default_settings();
// Stores a field of THOM so that the audio thread may read it at any time.
void thom_set_setting(int THOM_t::*field, int value);
void update_save_name(const char* name);
void reset_save_name();
int thom_load_settings();                        // 0
int thom_load_file_settings(const char* path);   // 0 read, 1 not opened
int thom_save_settings();                        // 0 written, 1 not
// The cassette setting, applied at once to the loaded tape, which stays
// where it stands.
void thom_set_k7_writable(int writable);
// The program's own mapping file, else the "default" one, else the
// built-in mapping.
void thom_kbd_load();
// The program's settings: the built-in values (frame skip 0), then its own
// file, else the "default" one; without a file of its own the cassette
// setting stays as it is. The BASIC version is the loader's to set.
void thom_load_program_settings();
// The BASIC version named by the file that thom_load_file_settings read
// last, or -1: the settings menu applies it with its other values.
int thom_settings_file_basic();
int thom_kbd_save();  // result of psp_kbd_save_mapping
void thom_audio_pause();
void thom_audio_resume();

// The reader itself, 0 read, 1 not opened. The BASIC version the file
// names (-1: none) goes to `named_basic` when given, and is not applied:
// it is a cartridge to load and a machine to reset.
int loc_thom_load_settings(const char* path, int* named_basic);
bool thom_file_exists(const char* path);

// "<home_dir>/<folder>/<save_name><extension>"; false, and nothing to use,
// when the path does not fit: a cut path could name another file.
bool thom_program_path(char (&path)[THOM_TEXT_SIZE], const char* folder, const char* extension);
