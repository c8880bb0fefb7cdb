// Shared inside the SDL subset only.
#pragma once

#include <SDL.h>

void sdl_set_error(const char* text);
// Gives the sound device what it has room for; called from the program's
// polls, flips and sleeps.
void sdl_feed_audio();
void sdl_close_audio();
// The calls that reach the sound device: the kernel's on its device (or the
// test mode's file), or a stand-in, such as the tests' model of the
// handheld's driver on a clock of its own. Null sets the kernel's back.
struct sdl_sound_calls {
    int (*open)();
    int (*ioctl)(int fd, unsigned long request, void* argument);
    long (*write)(int fd, const void* bytes, unsigned long count);
    int (*close)(int fd);
    Uint32 (*ticks)();  // the clock the feed goes by, in ms
};
void sdl_set_sound_calls(const sdl_sound_calls* calls);
void sdl_close_video();
void sdl_reset_events();
