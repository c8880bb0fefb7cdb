// Surfaces in memory, for the screen and the image loader.
#pragma once

#include <SDL.h>

// Null (with the error set) for a size or depth out of reach.
SDL_Surface* sdl_new_surface(int width, int height, int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a);
bool sdl_is_screen(const SDL_Surface* surface);
