// Sound level chain: level changes stamped with the cycle count become one
// frame of 22050 Hz samples, handed over doubled to 44100 Hz into a short
// queue that the audio device drains at its own pace.
#pragma once

#include <cstdint>

inline constexpr int TO7_SOUND_BUFFER_SIZE = 512;
inline constexpr int TO7_SDL_SOUND_BUFFER_SIZE = 1024;
// One frame's own samples at 44100 Hz: 441 positions doubled.
inline constexpr int TO7_FRAME_SAMPLES = 882;
// About three frames: enough to ride out a late frame or a device buffer
// longer than a frame, short enough to keep the sound close to the picture.
inline constexpr int TO7_SOUND_QUEUE_SIZE = 3 * TO7_FRAME_SAMPLES;
// Full scale of the output volume (the SDL mixer's).
inline constexpr int TO7_SOUND_MAX_VOLUME = 128;

extern uint8_t sound_buffer[TO7_SOUND_BUFFER_SIZE];
// The last handed-over frame, doubled; main thread only.
extern uint8_t sdl_sound_buffer[TO7_SDL_SOUND_BUFFER_SIZE];

void to7_PutSoundByte(uint64_t clock, int level);
// The level in force (0 to 255), kept in a saved state of the machine.
int to7_GetSoundLevel();
void to7_SetSoundLevel(int level);
// Closes the current frame and queues its TO7_FRAME_SAMPLES samples.
void PlaySoundBuffer();

// The audio side's lock, taken by PlaySoundBuffer around the queue only;
// null for none (a single thread).
void to7_sound_set_lock(void (*lock)(), void (*unlock)());

// The audio side, called with the lock held. Takes `count` samples off the
// queue in order; when it runs dry the last level taken is repeated.
void to7_sound_queue_read(uint8_t* out, int count);
int to7_sound_queue_length();
// Empties the queue; the level in force stays.
void to7_sound_queue_clear();

// Fast-forward's mute, set on the main thread: while muted each frame's
// samples are dropped instead of queued, and the device stream fades to
// silence (128) over TO7_SOUND_FADE_SAMPLES, and back to the sound when the
// mute ends, so that neither makes a click.
inline constexpr int TO7_SOUND_FADE_SAMPLES = 352;  // 8 ms at 44100 Hz
void to7_sound_mute(bool muted);

// Fills a device stream of unsigned 8-bit samples (128 is silence) from the
// queue at `volume` (0 to TO7_SOUND_MAX_VOLUME). Paused (nothing is being
// produced) or disabled, the level last played is held, so that stopping
// and starting make no more than one step; disabled still drains the queue
// so that it stays in step with the emulation.
void to7_sound_fill(uint8_t* stream, int length, bool paused, bool enabled, int volume);
