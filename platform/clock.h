// The handheld processor's clock, its kernel module and its launcher. Only
// the handheld build touches the hardware; elsewhere every call does nothing.
#pragma once

// The handheld's program works in its own folder, whichever the launcher
// started it from; elsewhere the working directory is the user's.
void gp2x_enter_program_folder(const char* argv0);
void cpulcd_init();
void cpulcd_deinit();
void set_speed_clock(int mhz);
void gp2xPowerSetClockFrequency(int mhz);  // 33 to 266, else ignored
int gp2xInsmodMMUhack();
int gp2xRmmodMMUhack();
// Flushes the file systems and replaces the process with the launcher;
// returns only when there is none (always, off the handheld).
void gp2x_return_to_launcher();
