// The volume rule, applied by the poll to every sample it produces.
#pragma once

#include <cstdint>

// One sample's effect on the volume: `buttons` held at `now` (microseconds).
void gp2x_treat_volume_at(uint32_t buttons, uint32_t now);
