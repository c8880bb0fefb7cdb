// ROM service traps: opcode $02 planted in the monitor ROM.
#pragma once

#include "cpu/mc6809.h"

inline constexpr uint8_t TO7_TRAP_OPCODE = 0x02;

// Dispatches on regs->pc (the address after the trap byte); returns the
// opcode the processor then executes in place of the trap.
int BiosCall(MC6809_REGS* regs);
