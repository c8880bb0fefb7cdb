// The register window: the clock requests write it, the buttons are read
// from it. The handheld maps the system-on-chip's registers here; tests
// attach 64 KB of plain memory.
#pragma once

#include <cstdint>

inline constexpr int GP2X_REG_WINDOW_BYTES = 0x10000;

// Null detaches: clock requests then do nothing. Attaching a window saves
// its clock registers as they stand and starts again from the clock the
// processor was started with (60 MHz).
void gp2x_attach_reg_window(volatile uint16_t* window);

// The attached window, or null.
volatile uint16_t* gp2x_reg_window();

// Writes back the clock registers saved at attach, if a request changed
// them. Plain stores only: a handler of a fatal signal may call it.
void gp2x_restore_clocks();
