// The audio device: opened once at start-up, fed from the per-frame hand-over.
#pragma once

#include <cstdint>

int InitSound();  // does not return on failure
// Runs on the device's thread, with the device's lock held.
void loc_SoundCallback(void* userdata, uint8_t* stream, int length);
// What the device follows, owned above and handed down before InitSound: the
// pause and sound switches (ints read and stored atomically) and the volume,
// 0 to 100, safe to read from the device's thread.
void audio_follow(int* paused, int* enabled, int (*volume)());
