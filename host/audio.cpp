#include "host/audio.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/audio_request.h"
#include "machine/sound.h"

namespace {
// The pause and sound switches live in the front end's settings record,
// written on the main thread; they are read here through atomic references,
// and their writers store them the same way (or under SDL_LockAudio).
static_assert(std::atomic_ref<int>::required_alignment <= alignof(int));

int shared_flag(int& field) { return std::atomic_ref<int>(field).load(std::memory_order_relaxed); }

// Until the switches are handed down: running, and silent.
int loc_own_paused = 0;
int loc_own_enabled = 0;
int* loc_paused = &loc_own_paused;
int* loc_enabled = &loc_own_enabled;
int no_volume() { return 0; }
int (*loc_volume)() = no_volume;

void lock_audio() { SDL_LockAudio(); }
void unlock_audio() { SDL_UnlockAudio(); }

#ifdef TO7_DEVICE_SDL
// A sound file (the handheld's test mode) takes the frames as they come; the
// menus' pause holds nothing back to write.
int ready_samples() { return shared_flag(*loc_paused) ? 0 : to7_sound_queue_length(); }
#endif
}  // namespace

int InitSound() {
    SDL_AudioSpec wanted = audio_request(loc_SoundCallback);
    // No obtained format: SDL converts to whatever the device grants.
    const bool ready = SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ready || SDL_OpenAudio(&wanted, nullptr) < 0) {
        std::fprintf(stderr, "Could not open audio: %s\n", SDL_GetError());
        std::exit(1);
    }
    to7_sound_set_lock(lock_audio, unlock_audio);
#ifdef TO7_DEVICE_SDL
    SDL_SetAudioBacklog(ready_samples);
#endif
    std::memset(sdl_sound_buffer, 0, sizeof sdl_sound_buffer);
    SDL_PauseAudio(0);
    std::atomic_ref<int>(*loc_paused).store(0, std::memory_order_relaxed);
    return 0;
}

void loc_SoundCallback(void*, uint8_t* stream, int length) {
    const bool paused = shared_flag(*loc_paused) != 0;
    const bool enabled = shared_flag(*loc_enabled) != 0;
    to7_sound_fill(stream, length, paused, enabled, loc_volume() * TO7_SOUND_MAX_VOLUME / 100);
}

void audio_follow(int* paused, int* enabled, int (*volume)()) {
    loc_paused = paused ? paused : &loc_own_paused;
    loc_enabled = enabled ? enabled : &loc_own_enabled;
    loc_volume = volume ? volume : no_volume;
}
