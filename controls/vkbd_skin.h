// The loaded pictures of the current skin.
#pragma once

struct SDL_Surface;

inline constexpr int VKBD_PICTURES = 12;  // page x 6 + shift x 3 + role

// Null before the first load.
SDL_Surface* vkbd_skin_picture(int index);
