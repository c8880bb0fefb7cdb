/*
 * Plays the part of the sound driver in memory, on a simulated clock that advance_us moves. write
 * fills a ring of fragments and queues each one when it is full; the first queued fragment starts
 * the DMA, and advance_us drains it at the set rate into played_. When the writer catches up with
 * the fragment being played, write moves the clock itself and adds the wait to blocked_us_. ioctl
 * sets the layout and channels, reports the room, and notes when that was first asked.
 */
#include "oss_model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sdl/oss.h"

namespace {
constexpr long long kWakeUs = 100;
}  // namespace

// Starts with 4 fragments of 1 << 12 = 4096 bytes, the count being in the upper half of the
// request.
oss_model::oss_model() { set_fragments(4 << 16 | 12); }

// The size's log2 clamped to 4..15, at least 2 fragments, 128 KB at most.
void oss_model::set_fragments(int request) {
    const int log2 = std::clamp(request & 0xFFFF, 4, 15);
    int count = std::max(request >> 16, 2);
    fragment_size_ = 1 << log2;
    count = std::min(count, (128 * 1024) / fragment_size_);
    fragments_.assign(static_cast<size_t>(count), fragment{});
    for (fragment& f : fragments_) f.data.assign(static_cast<size_t>(fragment_size_), 0);
    write_at_ = play_at_ = 0;
    sent_ = 0;
}

int oss_model::ioctl(unsigned long request, void* argument) {
    int* value = static_cast<int*>(argument);
    switch (request) {
    case SNDCTL_DSP_SETFRAGMENT:
        if (started_) {
            errno = EBUSY;
            return -1;
        }
        set_fragments(*value);
        *value = static_cast<int>(fragments_.size()) << 16 | __builtin_ctz(static_cast<unsigned>(fragment_size_));
        return 0;
    case SNDCTL_DSP_SETFMT:
        *value = AFMT_S16_LE;
        return 0;
    case SNDCTL_DSP_CHANNELS:
        if (*value != 1 && *value != 2) {
            errno = EINVAL;
            return -1;
        }
        channels_ = *value;
        return 0;
    case SNDCTL_DSP_SPEED:
        rate_ = *value;
        return 0;
    case SNDCTL_DSP_GETOSPACE: {
        asks_++;
        if (first_ask_us_ < 0) first_ask_us_ = now_us_;
        if (!started_) asked_before_playing_ = true;
        audio_buf_info info{0, static_cast<int>(fragments_.size()), fragment_size_, 0};
        bool any_queued = false;
        for (const fragment& f : fragments_) {
            if (f.queued) {
                any_queued = true;
                continue;
            }
            // Only a wholly empty fragment counts here, while the free end of a partly filled one
            // still counts in the bytes.
            if (f.fill == 0) info.fragments++;
            info.bytes += fragment_size_ - f.fill;
        }
        if (any_queued) info.bytes += sent_;
        std::memcpy(argument, &info, sizeof info);
        return 0;
    }
    default:
        errno = EINVAL;
        return -1;
    }
}

void oss_model::start_dma_if_idle() {
    if (dma_running_ || !fragments_[play_at_].queued) return;
    dma_running_ = started_ = true;
}

long oss_model::write(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    // 16-bit samples: a mono one takes 4 bytes of fragment, stored twice.
    const size_t step = channels_ == 1 ? 2 : 4;
    for (size_t at = 0; at + step <= count;) {
        fragment& f = fragments_[write_at_];
        if (f.queued) {
            // The fragment to fill is the one playing: wait for its end, and
            // for the writer to be woken and run, by when the DMA has sent the
            // first bytes of the next.
            const long long left = fragment_size_ - sent_;
            // Rounded up to a whole microsecond, so that the wait is not cut short: 4096 bytes at
            // 176400 a second take 23220, plus the wake-up time.
            const long long wait = (left * 1000000 + bytes_per_second() - 1) / bytes_per_second() + kWakeUs;
            blocked_us_ += wait;
            advance_us(wait);
            continue;
        }
        uint8_t* to = f.data.data() + f.fill;
        if (channels_ == 1) {
            to[0] = to[2] = in[at];
            to[1] = to[3] = in[at + 1];
        } else {
            std::memcpy(to, in + at, 4);
        }
        at += step;
        f.fill += 4;
        // A partly filled fragment stays unqueued, and so unheard, until later writes complete it.
        if (f.fill == fragment_size_) {
            f.queued = true;
            write_at_ = (write_at_ + 1) % fragments_.size();
            start_dma_if_idle();
        }
    }
    return static_cast<long>(count);
}

void oss_model::advance_us(long long us) {
    now_us_ += us;
    // Whole sample pairs, 4 bytes each, so that a fragment is sent in pairs.
    const long long clock = now_us_ * rate_ / 1000000;
    // Taken from the total time, so fractions are not lost: at 44100 Hz, three steps of 10
    // microseconds give 0, 0 and 1 pair, where each step counted alone would give none.
    long long budget = (clock - clock_frames_) * 4;
    clock_frames_ = clock;
    while (budget > 0 && dma_running_) {
        fragment& f = fragments_[play_at_];
        const int take = static_cast<int>(std::min<long long>(budget, fragment_size_ - sent_));
        for (int k = 0; k < take; k += 2)
            played_.push_back(static_cast<int16_t>(f.data[static_cast<size_t>(sent_ + k)] |
                                                   f.data[static_cast<size_t>(sent_ + k + 1)] << 8));
        sent_ += take;
        budget -= take;
        if (sent_ < fragment_size_) break;
        f.queued = false;
        f.fill = 0;
        sent_ = 0;
        play_at_ = (play_at_ + 1) % fragments_.size();
        // The writer has queued nothing more, so the DMA stops and the rest of the budget is
        // dropped without adding silence to played_. The next fragment filled starts it again.
        if (!fragments_[play_at_].queued) {
            dma_running_ = false;
            ran_dry_++;
        }
    }
}
