/*
 * Sends each clock read and sleep through a pointer that starts at an SDL wrapper and is never
 * null, so callers need no check.
 */
#include "host/ticks.h"

#include <SDL.h>

namespace {
uint32_t sdl_ticks() { return SDL_GetTicks(); }
void sdl_delay(uint32_t ms) { SDL_Delay(ms); }

uint32_t (*loc_ticks)() = sdl_ticks;
void (*loc_delay)(uint32_t) = sdl_delay;
}  // namespace

uint32_t psp_ticks_ms() { return loc_ticks(); }
void psp_delay_ms(uint32_t ms) { loc_delay(ms); }

void psp_set_time_source(uint32_t (*ticks)(), void (*delay)(uint32_t)) {
    loc_ticks = ticks ? ticks : sdl_ticks;
    loc_delay = delay ? delay : sdl_delay;
}
