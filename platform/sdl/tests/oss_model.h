// The handheld's OSS sound driver as its firmware's kernel behaves, on a
// clock of the test's own: it always plays 16-bit stereo at the rate set,
// doubling each sample of a mono stream; its fragments go to the DMA only
// when full; a write waits, while the fragment it fills is still queued or
// playing, until the DMA frees it; and SNDCTL_DSP_GETOSPACE counts, in bytes
// of the stereo stream, the room of the free fragments plus the part of the
// fragment playing that the DMA has sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class oss_model {
public:
    oss_model();
    // The driver's ioctl: 0, or -1 with errno set.
    int ioctl(unsigned long request, void* argument);
    // Blocking, as the device is opened: returns when every byte is taken,
    // the clock moved on by the time it waited.
    long write(const void* bytes, size_t count);
    // Time passes; the DMA plays.
    void advance_us(long long us);

    long long now_us() const { return now_us_; }
    long long blocked_us() const { return blocked_us_; }
    // Times the DMA, once started, found no full fragment to play next.
    int ran_dry() const { return ran_dry_; }
    int asks() const { return asks_; }
    long long first_ask_us() const { return first_ask_us_; }
    bool asked_before_playing() const { return asked_before_playing_; }
    int fragments() const { return static_cast<int>(fragments_.size()); }
    int fragment_size() const { return fragment_size_; }
    int rate() const { return rate_; }
    // The stereo stream the DMA sent: left, right, left, right...
    const std::vector<int16_t>& played() const { return played_; }

private:
    struct fragment {
        std::vector<uint8_t> data;
        int fill = 0;
        bool queued = false;  // full, waiting for the DMA or playing
    };
    void set_fragments(int request);
    long bytes_per_second() const { return static_cast<long>(rate_) * 4; }
    void start_dma_if_idle();

    std::vector<fragment> fragments_;
    int fragment_size_ = 0;
    int channels_ = 1;
    int rate_ = 8000;
    size_t write_at_ = 0, play_at_ = 0;
    int sent_ = 0;  // of the fragment playing
    bool dma_running_ = false, started_ = false;
    long long now_us_ = 0, clock_frames_ = 0;
    long long blocked_us_ = 0;
    int ran_dry_ = 0, asks_ = 0;
    long long first_ask_us_ = -1;
    bool asked_before_playing_ = false;
    std::vector<int16_t> played_;
};
