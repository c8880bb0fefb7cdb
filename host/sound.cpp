/*
 * Turns level changes into one frame of samples. A new level first fills the gap since the
 * previous change with the level that held until then; PlaySoundBuffer zeroes the rest, doubles
 * each sample and rewinds the index.
 */
#include "host/sound.h"

#include <cstring>

#include "machine/to7.h"

uint8_t sound_buffer[TO7_SOUND_BUFFER_SIZE];
uint8_t sdl_sound_buffer[TO7_SDL_SOUND_BUFFER_SIZE];

namespace {
constexpr uint64_t kSampleRate = 22050;
constexpr uint64_t kCyclesPerSecond = static_cast<uint64_t>(TO7_CYCLES_PER_FRAME) * 50;

int last_index = 0;
uint8_t last_data = 0;
}  // namespace

void to7_PutSoundByte(uint64_t clock, int level) {
    // 22050 / 50 = 441, so i runs from 0 to 440.
    int i = static_cast<int>(((clock % TO7_CYCLES_PER_FRAME) * kSampleRate) / kCyclesPerSecond);
    // An earlier position means the frame rolled over before the hand-over.
    if (i < last_index) i = TO7_SOUND_BUFFER_SIZE;
    if (i > last_index) std::memset(sound_buffer + last_index, last_data, static_cast<size_t>(i - last_index));
    last_index = i;
    last_data = static_cast<uint8_t>(level);
}

void PlaySoundBuffer() {
    if (last_index < TO7_SOUND_BUFFER_SIZE)
        std::memset(sound_buffer + last_index, 0, static_cast<size_t>(TO7_SOUND_BUFFER_SIZE - last_index));
    // last_data stays, so the next frame begins at the old level until its first change.
    last_index = 0;
    for (int k = 0; k < TO7_SOUND_BUFFER_SIZE; k++) {
        sdl_sound_buffer[2 * k] = sound_buffer[k];
        sdl_sound_buffer[2 * k + 1] = sound_buffer[k];
    }
    std::memset(sound_buffer, 0, sizeof sound_buffer);
}
