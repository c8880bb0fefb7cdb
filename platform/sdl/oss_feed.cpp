/*
 * Works out how many samples a feed may write, first from the granted fragments and later from the
 * room the driver reports, with the state between calls kept in oss_feed.
 */
#include <algorithm>

#include "platform/sdl/oss.h"

oss_feed oss_feed_start(int fragments, int fragsize) {
    oss_feed feed;
    feed.fragments = std::max(fragments, 0);
    feed.fragsize = std::max(fragsize, 0);
    return feed;
}

int oss_feed_samples(oss_feed& feed, uint32_t now_ms, bool (*ask_space)(audio_buf_info* space)) {
    if (!feed.primed) {
        feed.primed = true;
        feed.primed_ms = now_ms;
        return static_cast<int>(static_cast<long>(std::max(feed.fragments - 1, 0)) * feed.fragsize /
                                OSS_DEVICE_BYTES_PER_SAMPLE);
    }
    // The unsigned difference stays right when the clock wraps: primed at 0xFFFFFFF8 and asked at
    // 0x0000000C, it gives 20.
    if (now_ms - feed.primed_ms < OSS_FIRST_ASK_MS) return 0;
    audio_buf_info space{};
    if (!ask_space(&space) || space.fragments <= 0 || space.fragsize <= 0) return 0;
    return static_cast<int>(static_cast<long>(space.fragments) * space.fragsize / OSS_DEVICE_BYTES_PER_SAMPLE);
}
