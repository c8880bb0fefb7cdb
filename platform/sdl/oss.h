// The OSS sound interface as the handheld's driver answers it, and how much
// one feed may give that driver without a write waiting.
#pragma once

#include <cstdint>

// <sys/soundcard.h>'s requests: _IOWR('P', n, int) and _IOR('P', 12, audio_buf_info).
inline constexpr unsigned long SNDCTL_DSP_SPEED = 0xC0045002;
inline constexpr unsigned long SNDCTL_DSP_SETFMT = 0xC0045005;
inline constexpr unsigned long SNDCTL_DSP_CHANNELS = 0xC0045006;
inline constexpr unsigned long SNDCTL_DSP_SETFRAGMENT = 0xC004500A;
inline constexpr unsigned long SNDCTL_DSP_GETOSPACE = 0x8010500C;
inline constexpr int AFMT_U8 = 0x08;
inline constexpr int AFMT_S16_LE = 0x10;
struct audio_buf_info {
    int fragments, fragstotal, fragsize, bytes;
};

// The driver always plays 16-bit stereo, doubling a mono stream, and counts
// its fragments and its room in bytes of that stream: 4 bytes a sample,
// whatever the format asked.
inline constexpr int OSS_DEVICE_BYTES_PER_SAMPLE = 4;

struct oss_feed {
    int fragments = 0;
    int fragsize = 0;  // as granted, in the driver's bytes
    bool primed = false;
    uint32_t primed_ms = 0;
};

// Asking the driver's room early after opening is a known crash of the
// handheld's kernel: the first feed fills all the fragments but one (40 ms)
// unasked, and the room is asked only from this long after it on, while
// half of what was given is still queued.
inline constexpr uint32_t OSS_FIRST_ASK_MS = 20;

// A feed for a driver just opened with `fragments` of `fragsize` bytes.
oss_feed oss_feed_start(int fragments, int fragsize);

// The samples one feed may write at `now_ms`: the first fill, then nothing
// until the room may be asked, then the whole free fragments of one answer
// of `ask_space`, which is called once at most. The room that answer
// reports also counts the part of the fragment playing that was sent, so a
// feed that writes it, or asks again, waits on the driver for as long as
// the sound plays. 0 when the driver does not answer.
int oss_feed_samples(oss_feed& feed, uint32_t now_ms, bool (*ask_space)(audio_buf_info* space));
