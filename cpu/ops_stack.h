// Register pushes and pulls, the stack instructions and the software
// interrupts.
// Included only by the dispatch file.
#pragma once

#include "cpu/core.h"

namespace mc6809_core {
namespace {

inline void push_word(int& stack, int value) {
    stack = (stack - 2) & 0xFFFF;
    bus.StoreWord(stack, value);
    cpu_clock += 2;
}

inline void push_byte(int& stack, int value) {
    stack = (stack - 1) & 0xFFFF;
    bus.StoreByte(stack, value);
    cpu_clock += 1;
}

inline int pull_word(int& stack) {
    int v = bus.LoadWord(stack);
    stack = (stack + 2) & 0xFFFF;
    cpu_clock += 2;
    return v;
}

inline int pull_byte(int& stack) {
    int v = bus.LoadByte(stack);
    stack = (stack + 1) & 0xFFFF;
    cpu_clock += 1;
    return v;
}

// Post-byte bits: 7 PC, 6 the other stack pointer, 5 Y, 4 X, 3 DP, 2 B, 1 A, 0 CC.
[[gnu::always_inline]] inline void push_regs(int& stack, int other, int mask) {
    if (mask & 0x80) push_word(stack, pc);
    if (mask & 0x40) push_word(stack, other);
    if (mask & 0x20) push_word(stack, yr);
    if (mask & 0x10) push_word(stack, xr);
    if (mask & 0x08) push_byte(stack, dp);
    if (mask & 0x04) push_byte(stack, br);
    if (mask & 0x02) push_byte(stack, ar);
    if (mask & 0x01) push_byte(stack, getcc());
}

[[gnu::always_inline]] inline void pull_regs(int& stack, int& other, int mask) {
    if (mask & 0x01) setcc(pull_byte(stack));
    if (mask & 0x02) ar = pull_byte(stack);
    if (mask & 0x04) br = pull_byte(stack);
    if (mask & 0x08) dp = pull_byte(stack);
    if (mask & 0x10) xr = pull_word(stack);
    if (mask & 0x20) yr = pull_word(stack);
    if (mask & 0x40) other = pull_word(stack);
    if (mask & 0x80) pc = pull_word(stack);
}

// The common start of IRQ, SWI, SWI2 and SWI3: E set, then every register.
inline void stack_all_registers() {
    ccrest |= CC_E;
    push_regs(sr, ur, 0xFF);
}

void pshs(const uint8_t* op) { push_regs(sr, ur, op[0]); }
void puls(const uint8_t* op) { pull_regs(sr, ur, op[0]); }
void pshu(const uint8_t* op) { push_regs(ur, sr, op[0]); }
void pulu(const uint8_t* op) { pull_regs(ur, sr, op[0]); }

void swim(const uint8_t*) {
    stack_all_registers();
    ccrest |= CC_I | CC_F;
    pc = bus.LoadWord(0xFFFA);
}

// SWI2 and SWI3 leave I and F alone.
void swi2(const uint8_t*) {
    stack_all_registers();
    pc = bus.LoadWord(0xFFF4);
}

void swi3(const uint8_t*) {
    stack_all_registers();
    pc = bus.LoadWord(0xFFF2);
}

// The chip runs the undocumented $3E as SWI with the reset vector; programs
// restart by it.
void xres(const uint8_t*) {
    stack_all_registers();
    pc = bus.LoadWord(0xFFFE);
}

// E in the pulled CC says whether the whole register set was stacked.
void rtim(const uint8_t*) {
    pull_regs(sr, ur, 0x01);
    pull_regs(sr, ur, (ccrest & CC_E) ? 0xFE : 0x80);
}

}  // namespace
}  // namespace mc6809_core
