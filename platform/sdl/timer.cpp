// Ticks and sleeping from the kernel's clock.
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sdl/sdl_internal.h"

#ifndef _POSIX_TIMERS
// The handheld's C library leaves it undeclared; its runtime has it.
extern "C" int nanosleep(const struct timespec* wanted, struct timespec* left);
#endif

namespace {
bool loc_started = false;
timeval loc_start{};
}  // namespace

Uint32 SDL_GetTicks() {
    timeval now{};
    gettimeofday(&now, nullptr);
    if (!loc_started) {
        loc_start = now;
        loc_started = true;
    }
    const int64_t us = (static_cast<int64_t>(now.tv_sec) - loc_start.tv_sec) * 1000000 + (now.tv_usec - loc_start.tv_usec);
    return static_cast<Uint32>(us / 1000);
}

void SDL_Delay(Uint32 ms) {
    sdl_feed_audio();
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
