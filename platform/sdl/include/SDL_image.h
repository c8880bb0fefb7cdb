// SDL_image's loader, on stb's PNG and JPEG readers.
#pragma once

#include "SDL.h"

// A 24-bit surface (bytes red, green, blue), or 32-bit with alpha and
// SDL_SRCALPHA when the picture has transparency; null when the file is
// missing, unreadable or larger than 2048 x 2048.
SDL_Surface* IMG_Load(const char* path);
