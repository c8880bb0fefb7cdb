// The audio device: opened once at start-up, fed from the per-frame hand-over.
#pragma once

#include <cstdint>

int InitSound();  // does not return on failure
// Runs on the device's thread, with the device's lock held.
void loc_SoundCallback(void* userdata, uint8_t* stream, int length);
