// The millisecond clock and the sleep that pace the program and stamp the
// button samples. Tests replace them to run time at their own pace.
#pragma once

#include <cstdint>

uint32_t psp_ticks_ms();           // SDL_GetTicks unless replaced
void psp_delay_ms(uint32_t ms);    // SDL_Delay unless replaced

// Null restores SDL's own.
void psp_set_time_source(uint32_t (*ticks)(), void (*delay)(uint32_t));
