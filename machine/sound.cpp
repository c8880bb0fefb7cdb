#include "machine/sound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "machine/to7.h"

uint8_t sound_buffer[TO7_SOUND_BUFFER_SIZE];
uint8_t sdl_sound_buffer[TO7_SDL_SOUND_BUFFER_SIZE];

namespace {
constexpr uint64_t kSampleRate = 22050;
constexpr uint64_t kCyclesPerSecond = static_cast<uint64_t>(TO7_CYCLES_PER_FRAME) * 50;
static_assert(2 * TO7_SOUND_BUFFER_SIZE == TO7_SDL_SOUND_BUFFER_SIZE);
static_assert(TO7_FRAME_SAMPLES <= TO7_SDL_SOUND_BUFFER_SIZE);

int last_index = 0;
uint8_t last_data = 0;

void no_lock() {}
void (*loc_lock)() = no_lock;
void (*loc_unlock)() = no_lock;

// Ring of samples at 44100 Hz; `loc_queue_last` is the last sample read.
std::array<uint8_t, TO7_SOUND_QUEUE_SIZE> loc_queue{};
int loc_queue_head = 0;
int loc_queue_count = 0;
uint8_t loc_queue_last = 0;
// The level the device last played, held while paused or disabled.
uint8_t loc_played = 0;

std::atomic<bool> loc_muted{false};
// Audio side: how far the stream is faded in, 0 (silence) to TO7_SOUND_FADE_SAMPLES.
int loc_fade = TO7_SOUND_FADE_SAMPLES;

void queue_write(const uint8_t* samples, int count) {
    constexpr int size = TO7_SOUND_QUEUE_SIZE;
    if (count > size) {
        samples += count - size;
        count = size;
    }
    // A full queue means the emulation runs ahead of the device: the oldest
    // samples make room, so the sound stays close to the picture.
    const int excess = loc_queue_count + count - size;
    if (excess > 0) {
        loc_queue_head = (loc_queue_head + excess) % size;
        loc_queue_count -= excess;
    }
    int tail = (loc_queue_head + loc_queue_count) % size;
    const int first = std::min(count, size - tail);
    std::memcpy(loc_queue.data() + tail, samples, static_cast<size_t>(first));
    std::memcpy(loc_queue.data(), samples + first, static_cast<size_t>(count - first));
    loc_queue_count += count;
}

uint8_t scaled(uint8_t level, int volume) {
    const int v = 128 + (level - 128) * volume / TO7_SOUND_MAX_VOLUME;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The fade moves one step a sample, so that even from the loudest level no
// sample lies more than one away from the one before it.
void fade(uint8_t* stream, int length) {
    const int target = loc_muted.load(std::memory_order_relaxed) ? 0 : TO7_SOUND_FADE_SAMPLES;
    if (loc_fade == TO7_SOUND_FADE_SAMPLES && target == TO7_SOUND_FADE_SAMPLES) return;
    for (int k = 0; k < length; k++) {
        if (loc_fade < target) loc_fade++;
        else if (loc_fade > target) loc_fade--;
        stream[k] = static_cast<uint8_t>(128 + (stream[k] - 128) * loc_fade / TO7_SOUND_FADE_SAMPLES);
    }
}
}  // namespace

void to7_PutSoundByte(uint64_t clock, int level) {
    int i = static_cast<int>(((clock % TO7_CYCLES_PER_FRAME) * kSampleRate) / kCyclesPerSecond);
    // An earlier position means the frame rolled over before the hand-over.
    if (i < last_index) i = TO7_SOUND_BUFFER_SIZE;
    if (i > last_index) std::memset(sound_buffer + last_index, last_data, static_cast<size_t>(i - last_index));
    last_index = i;
    last_data = static_cast<uint8_t>(level);
}

int to7_GetSoundLevel() { return last_data; }

void to7_SetSoundLevel(int level) { last_data = static_cast<uint8_t>(level); }

void PlaySoundBuffer() {
    // The level in force lasts to the end of the frame: a held level is heard
    // and a frame does not end on a step down to 0.
    if (last_index < TO7_SOUND_BUFFER_SIZE)
        std::memset(sound_buffer + last_index, last_data, static_cast<size_t>(TO7_SOUND_BUFFER_SIZE - last_index));
    last_index = 0;
    for (int k = 0; k < TO7_SOUND_BUFFER_SIZE; k++) {
        sdl_sound_buffer[2 * k] = sound_buffer[k];
        sdl_sound_buffer[2 * k + 1] = sound_buffer[k];
    }
    std::memset(sound_buffer, 0, sizeof sound_buffer);
    // Fast-forward's frames come far quicker than the device plays them:
    // their sound is dropped rather than heard late.
    if (loc_muted.load(std::memory_order_relaxed)) return;
    loc_lock();
    queue_write(sdl_sound_buffer, TO7_FRAME_SAMPLES);
    loc_unlock();
}

void to7_sound_mute(bool muted) { loc_muted.store(muted, std::memory_order_relaxed); }

void to7_sound_set_lock(void (*lock)(), void (*unlock)()) {
    loc_lock = lock ? lock : no_lock;
    loc_unlock = unlock ? unlock : no_lock;
}

void to7_sound_queue_read(uint8_t* out, int count) {
    constexpr int size = TO7_SOUND_QUEUE_SIZE;
    const int taken = std::clamp(count, 0, loc_queue_count);
    const int first = std::min(taken, size - loc_queue_head);
    std::memcpy(out, loc_queue.data() + loc_queue_head, static_cast<size_t>(first));
    std::memcpy(out + first, loc_queue.data(), static_cast<size_t>(taken - first));
    loc_queue_head = (loc_queue_head + taken) % size;
    loc_queue_count -= taken;
    if (taken > 0) loc_queue_last = out[taken - 1];
    if (count > taken) std::memset(out + taken, loc_queue_last, static_cast<size_t>(count - taken));
}

int to7_sound_queue_length() { return loc_queue_count; }

void to7_sound_queue_clear() {
    loc_queue_head = 0;
    loc_queue_count = 0;
}

void to7_sound_fill(uint8_t* stream, int length, bool paused, bool enabled, int volume) {
    if (length <= 0) return;
    volume = std::clamp(volume, 0, TO7_SOUND_MAX_VOLUME);
    if (!paused) to7_sound_queue_read(stream, length);
    if (paused || !enabled) {
        std::memset(stream, scaled(loc_played, volume), static_cast<size_t>(length));
    } else {
        loc_played = stream[length - 1];
        for (int k = 0; k < length; k++) stream[k] = scaled(stream[k], volume);
    }
    fade(stream, length);
}
