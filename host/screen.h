// Per-frame presentation: frame skipping, overlays, flip, the delayed
// screenshot, the speed limiter and the frame-rate counter.
#pragma once

void RefreshScreen();

// Frames still to present before the requested screenshot is saved; the
// main menu's Save Screenshot sets it to 10.
extern int psp_screenshot_mode;
