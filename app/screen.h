// Per-frame presentation: frame skipping, overlays, flip, the delayed
// screenshot, the speed limiter and the frame-rate counter.
#pragma once

void RefreshScreen();
