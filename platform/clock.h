// The handheld processor's clock, its kernel module and the end of a run.
// Only the handheld build touches the hardware; elsewhere every call does
// nothing.
#pragma once

// The handheld's program works in its own folder, whichever the launcher
// started it from; elsewhere the working directory is the user's.
void gp2x_enter_program_folder(const char* argv0);
// Maps the register window and saves the firmware's clocks. Null, or why
// the handheld cannot be used: its buttons are read through that window.
const char* cpulcd_init();
// Gives the firmware's clocks back and closes the memory device; the window
// stays mapped.
void cpulcd_deinit();
void set_speed_clock(int mhz);
void gp2xPowerSetClockFrequency(int mhz);  // 33 to 266, else ignored
int gp2xInsmodMMUhack();
int gp2xRmmodMMUhack();
// Flushes the file systems, so that the user's files are on the card. The
// package's to7.gpe starts the launcher again once the program has ended,
// however it ended.
void gp2x_flush_card();
