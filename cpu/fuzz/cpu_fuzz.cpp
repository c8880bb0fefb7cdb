// libFuzzer entry: the processor running any 64 KB of memory for a few
// thousand steps, with the IRQ line, the cycle timer and the trap opcode in
// play. Every address it hands the bus must be a 16-bit one.
//
// Input: byte 0 the IRQ pattern, byte 1 the timer's delay, the rest repeated
// over the whole memory (the reset vector included) but for one byte.
#include <array>
#include <cstddef>
#include <cstdint>

#include "cpu/mc6809.h"

namespace {

constexpr unsigned kSteps = 4096;
constexpr unsigned kSlice = 256;

std::array<uint8_t, 65536> ram;

int checked(int address) {
    if (address < 0 || address > 0xFFFF)
        __builtin_trap();
    return address;
}
void fetch(int address, uint8_t* buffer) {
    checked(address);
    for (int i = 0; i < 5; ++i)
        buffer[i] = ram[(address + i) & 0xFFFF];
}
int load_byte(int address) { return ram[checked(address)]; }
int load_word(int address) { return ram[checked(address)] << 8 | ram[(address + 1) & 0xFFFF]; }
void store_byte(int address, int value) { ram[checked(address)] = static_cast<uint8_t>(value); }
void store_word(int address, int value) {
    ram[checked(address)] = static_cast<uint8_t>(value >> 8);
    ram[(address + 1) & 0xFFFF] = static_cast<uint8_t>(value);
}
// As a ROM service does: changes the accumulators and the flags, then has
// the byte after the trap run. The trap byte itself is never handed back
// (it would trap again, for ever).
int trap(MC6809_REGS* regs) {
    const int pc = checked(regs->pc & 0xFFFF);
    regs->ar = ram[pc];
    regs->br = ram[(pc + 1) & 0xFFFF];
    regs->cc ^= 0x01;
    const int opcode = ram[(pc + 2) & 0xFFFF];
    return opcode == 0x02 ? 0x12 : opcode;
}

constexpr MC6809_INTERFACE bus = {fetch, load_byte, load_word, store_byte, store_word, trap};

int timer_calls = 0;
void on_timer(void*) {
    ++timer_calls;
    mc6809_irq = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const uint8_t irq_pattern = data[0];
    const uint8_t delay = data[1];
    for (size_t i = 0; i < ram.size(); ++i)
        ram[i] = data[2 + i % (size - 2)];
    // Illegal opcodes cost no cycles: memory made of nothing else would keep
    // a timed run at the same cycle for ever. The machine always has its ROM;
    // one NOP in the unused vector stands for it.
    ram[0xFFF0] = 0x12;

    mc6809_Init(&bus);
    mc6809_irq = 0;
    mc6809_Reset();
    timer_calls = 0;
    mc6809_SetTimer(mc6809_clock() + 64u * delay, on_timer, nullptr);
    const uint64_t start = mc6809_clock();
    uint64_t before = start;
    for (unsigned slice = 0; slice < kSteps / kSlice; ++slice) {
        mc6809_irq = irq_pattern >> (slice % 8) & 1;
        mc6809_StepExec(kSlice);
        const uint64_t now = mc6809_clock();
        if (now < before)
            __builtin_trap();  // time never runs back
        before = now;
    }
    MC6809_REGS regs{};
    mc6809_GetRegs(&regs);
    if (regs.pc < 0 || regs.pc > 0xFFFF)
        __builtin_trap();
    // A timed run as the frame stepper does it, about a quarter as many
    // steps long: a span in cycles would take millions of free steps on
    // memory that is mostly illegal opcodes.
    const uint64_t span = (before - start) / 4;
    mc6809_TimeExec(mc6809_clock() + (span < 2000 ? span : 2000));
    return 0;
}
