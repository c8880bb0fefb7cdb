// Register pushes and pulls, and the interrupt entry built on them.
#include "cpu/core.h"

namespace mc6809_core {

namespace {

// The pointer moves before the store, so it rests on the last byte pushed. The mask wraps it: a
// word pushed with the pointer at 0x0001 goes to 0xFFFF.
void push_word(int& stack, int value) {
    stack = (stack - 2) & 0xFFFF;
    bus.StoreWord(stack, value);
    cpu_clock += 2;
}

void push_byte(int& stack, int value) {
    stack = (stack - 1) & 0xFFFF;
    bus.StoreByte(stack, value);
    cpu_clock += 1;
}

int pull_word(int& stack) {
    int v = bus.LoadWord(stack);
    stack = (stack + 2) & 0xFFFF;
    cpu_clock += 2;
    return v;
}

int pull_byte(int& stack) {
    int v = bus.LoadByte(stack);
    stack = (stack + 1) & 0xFFFF;
    cpu_clock += 1;
    return v;
}

}  // namespace

// Post-byte bits: 7 PC, 6 the other stack pointer, 5 Y, 4 X, 3 DP, 2 B, 1 A, 0 CC.
void push_regs(int& stack, int other, int mask) {
    // PC goes first and CC last, so CC ends at the lowest address, where pull_regs, testing the
    // same bits upwards, finds it first.
    if (mask & 0x80) push_word(stack, pc);
    if (mask & 0x40) push_word(stack, other);
    if (mask & 0x20) push_word(stack, yr);
    if (mask & 0x10) push_word(stack, xr);
    if (mask & 0x08) push_byte(stack, dp);
    if (mask & 0x04) push_byte(stack, br);
    if (mask & 0x02) push_byte(stack, ar);
    if (mask & 0x01) push_byte(stack, getcc());
}

void pull_regs(int& stack, int& other, int mask) {
    if (mask & 0x01) setcc(pull_byte(stack));
    if (mask & 0x02) ar = pull_byte(stack);
    if (mask & 0x04) br = pull_byte(stack);
    if (mask & 0x08) dp = pull_byte(stack);
    if (mask & 0x10) xr = pull_word(stack);
    if (mask & 0x20) yr = pull_word(stack);
    if (mask & 0x40) other = pull_word(stack);
    if (mask & 0x80) pc = pull_word(stack);
}

void stack_all_registers() {
    // E must be set before the push, because the stacked CC is what tells RTI to pull the whole
    // set.
    ccrest |= CC_E;
    push_regs(sr, ur, 0xFF);
}

void irq_entry() {
    stack_all_registers();
    // The pushes count 12 cycles, one for each byte, so the entry takes 19.
    cpu_clock += 7;
    ccrest |= CC_I;
    pc = bus.LoadWord(0xFFF8);
}

}  // namespace mc6809_core
