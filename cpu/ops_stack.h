// Stack instructions and the software interrupts.
// Included only by the dispatch file.
#pragma once

#include "cpu/core.h"

namespace mc6809_core {
namespace {

void pshs() { push_regs(sr, ur, op[0]); }
void puls() { pull_regs(sr, ur, op[0]); }
void pshu() { push_regs(ur, sr, op[0]); }
void pulu() { pull_regs(ur, sr, op[0]); }

void swim() {
    stack_all_registers();
    ccrest |= CC_I | CC_F;
    pc = bus.LoadWord(0xFFFA);
}

// SWI2 and SWI3 leave I and F alone.
void swi2() {
    stack_all_registers();
    pc = bus.LoadWord(0xFFF4);
}

void swi3() {
    stack_all_registers();
    pc = bus.LoadWord(0xFFF2);
}

// E in the pulled CC says whether the whole register set was stacked.
void rtim() {
    pull_regs(sr, ur, 0x01);
    pull_regs(sr, ur, (ccrest & CC_E) ? 0xFE : 0x80);
}

}  // namespace
}  // namespace mc6809_core
