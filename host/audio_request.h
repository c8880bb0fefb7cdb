// The sound format the program asks the device for, in one place so that
// the handheld's sound tests ask exactly what the program does: 8-bit
// unsigned mono at 44100 Hz, in periods of 1024 samples.
#pragma once

#include <SDL.h>

inline SDL_AudioSpec audio_request(void (*callback)(void*, Uint8*, int)) {
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = callback;
    wanted.userdata = nullptr;
    return wanted;
}
