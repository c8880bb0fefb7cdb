// Start-up and shutdown of the subsystems, and the error text.
#include <cstdio>

#include "platform/sdl/sdl_internal.h"

namespace {
Uint32 loc_initialized = 0;
char loc_error[128] = "";
}  // namespace

void sdl_set_error(const char* text) { std::snprintf(loc_error, sizeof loc_error, "%s", text); }

const char* SDL_GetError() { return loc_error; }

int SDL_Init(Uint32 flags) {
    SDL_GetTicks();  // the tick count starts here
    return SDL_InitSubSystem(flags);
}

int SDL_InitSubSystem(Uint32 flags) {
    loc_initialized |= flags & (SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags) { return loc_initialized & flags; }

void SDL_Quit() {
    sdl_close_audio();
    sdl_close_video();
    sdl_reset_events();
    loc_initialized = 0;
}
