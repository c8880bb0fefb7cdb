// Shared inside the SDL subset only.
#pragma once

#include <SDL.h>

void sdl_set_error(const char* text);
// Gives the sound device what it has room for; called from the program's
// polls, flips and sleeps.
void sdl_feed_audio();
void sdl_close_audio();
void sdl_close_video();
void sdl_reset_events();
