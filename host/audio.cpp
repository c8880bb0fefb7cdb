#include "host/audio.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/buttons.h"
#include "frontend/thom.h"
#include "host/sound.h"

namespace {
// The pause and sound switches live in the THOM record, written on the main
// thread; they are read here through atomic references, and their writers
// store them the same way (or under SDL_LockAudio).
static_assert(std::atomic_ref<int>::required_alignment <= alignof(int));

int shared_flag(int& field) { return std::atomic_ref<int>(field).load(std::memory_order_relaxed); }

void lock_audio() { SDL_LockAudio(); }
void unlock_audio() { SDL_UnlockAudio(); }
}  // namespace

int InitSound() {
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = loc_SoundCallback;
    wanted.userdata = nullptr;
    // No obtained format: SDL converts to whatever the device grants.
    const bool ready = SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ready || SDL_OpenAudio(&wanted, nullptr) < 0) {
        std::fprintf(stderr, "Could not open audio: %s\n", SDL_GetError());
        std::exit(1);
    }
    to7_sound_set_lock(lock_audio, unlock_audio);
    std::memset(sdl_sound_buffer, 0, sizeof sdl_sound_buffer);
    SDL_PauseAudio(0);
    std::atomic_ref<int>(THOM.audio_paused).store(0, std::memory_order_relaxed);
    return 0;
}

void loc_SoundCallback(void*, uint8_t* stream, int length) {
    const bool paused = shared_flag(THOM.audio_paused) != 0;
    const bool enabled = shared_flag(THOM.thom_snd_enable) != 0;
    to7_sound_fill(stream, length, paused, enabled, gp2xGetSoundVolume() * TO7_SOUND_MAX_VOLUME / 100);
}
