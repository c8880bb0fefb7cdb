// Loading a program's cassette or disk with its own files, the BASIC
// cartridge, and the resets the menus offer.
#pragma once

int thom_load_k7(const char* path, int archive);  // 0 loaded
int thom_load_sap(const char* path, int drive);   // 0 loaded, 1 not
int thom_load_m7(const char* path);               // a cartridge in place of BASIC; 0 loaded, 1 not
void thom_set_basic_mode(int mode);               // 0 BASIC 1.0, 1 BASIC 128
// Puts the tape in the mode the cassette setting asks for, at the place it
// stands; a tape from an archive stays read-only. False when the image could
// not be had that way (a read-only file stays read-only).
bool thom_apply_k7_mode();
// A tape from an archive is a copy already removed, which no saved state
// could name: the first state saved writes it out again as
// save/<program>.k7 and the tape goes on from there. False when that failed.
bool thom_keep_archive_tape();
// After a state is loaded: the tape it brought back is recorded onto only
// as the cassette setting says, at the place the state left it.
void thom_state_loaded();
int thom_rewind_k7();
void emulator_soft_reset();
void emulator_cold_reset();
int thom_eject_k7();
