// The MC6846 timer, counted against the processor's one-shot timer.
#pragma once

#include "machine/registers.h"

void mc6846_Init(mc6846_t* m, int crc, int prc, int write_mask);
void TimerCallback(void* m);

int mc6846_ReadCountHigh(mc6846_t* m);  // clears the timer flag
int mc6846_ReadCountLow(const mc6846_t* m);
void mc6846_WriteControl(mc6846_t* m, int value);
void mc6846_WriteLatchHigh(mc6846_t* m, int value);
void mc6846_WriteLatchLow(mc6846_t* m, int value);
