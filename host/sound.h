// Sound level chain: level changes stamped with the cycle count become one
// frame of 22050 Hz samples, handed over doubled to 44100 Hz.
#pragma once

#include <cstdint>

inline constexpr int TO7_SOUND_BUFFER_SIZE = 512;
inline constexpr int TO7_SDL_SOUND_BUFFER_SIZE = 1024;

extern uint8_t sound_buffer[TO7_SOUND_BUFFER_SIZE];
// The last handed-over frame. The audio side reads it on its own thread, so
// the caller of PlaySoundBuffer holds the audio device's lock around it.
extern uint8_t sdl_sound_buffer[TO7_SDL_SOUND_BUFFER_SIZE];

void to7_PutSoundByte(uint64_t clock, int level);
void PlaySoundBuffer();
