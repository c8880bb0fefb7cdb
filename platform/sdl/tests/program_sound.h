// The sound format the program asks for (host/audio.cpp): 8-bit unsigned
// mono at 44100 Hz.
#pragma once

#include <SDL.h>

inline SDL_AudioSpec program_sound(void (*callback)(void*, Uint8*, int)) {
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = callback;
    return wanted;
}
