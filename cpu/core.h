// Processor state shared by the files of the core. Not part of the public
// interface: only cpu/ includes it.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/mc6809.h"
#include "cpu/opcodes.h"

namespace mc6809_core {

// Registers, each kept within its width (8 or 16 bits).
extern int ar, br, dp, xr, yr, ur, sr, pc;

// Lazy condition codes: the raw values the flags are computed from. Results
// are stored untruncated so a carry or borrow shows in bit 8.
extern int res, sign, m1, m2, ovfl, h1, h2, ccrest;

// CC bits kept as they are in `ccrest`.
inline constexpr int CC_E = 0x80;
inline constexpr int CC_F = 0x40;
inline constexpr int CC_I = 0x10;

// The clock is clock_base + cpu_clock, counted by the handlers and the step
// loop in cpu_clock, one host word: on a 32-bit host (the handheld) a 64-bit
// add or compare costs twice the instructions, so the base takes over the
// count whenever it passes kClockSpan; on a 64-bit host the base stays 0.
#if UINTPTR_MAX > 0xFFFFFFFFu
using clock_count = uint64_t;
#else
using clock_count = uint32_t;
#endif
inline constexpr bool kWideCount = sizeof(clock_count) == sizeof(uint64_t);
inline constexpr clock_count kClockSpan = clock_count{1} << 20;
extern uint64_t clock_base;
extern clock_count cpu_clock;
inline uint64_t full_clock() {
    if constexpr (kWideCount) return cpu_clock;
    else return clock_base + cpu_clock;
}
void set_clock(uint64_t clock);

extern uint64_t cpu_timer;
// While mc6809_TimeExec runs: its target, and (counted as cpu_clock) the
// earlier of that target and the timer deadline, or 0 while an interrupt is
// due, so the step loop makes one comparison per instruction. Every write of
// cpu_timer, of the IRQ line and of CC goes through refresh_run_limit to keep
// it true.
extern uint64_t run_until;
extern clock_count run_limit;
void set_timer_deadline(uint64_t time);
inline bool irq_due() { return mc6809_irq && !(ccrest & CC_I); }
inline void refresh_run_limit() {
    const uint64_t limit = irq_due() ? 0 : cpu_timer < run_until ? cpu_timer : run_until;
    if constexpr (kWideCount) {
        run_limit = limit;
    } else {
        if (cpu_clock >= kClockSpan) {
            clock_base += cpu_clock;
            cpu_clock = 0;
        }
        // Beyond the span the loop stops at the span, and the count is rebased.
        const uint64_t ahead = limit > clock_base ? limit - clock_base : 0;
        run_limit = clock_count(ahead < kClockSpan ? ahead : kClockSpan);
    }
}
extern void (*TimerCallback)(void*);
extern void (*interrupt_hook)(int vector);
extern void* timer_data;

extern MC6809_INTERFACE bus;
extern void (*fetch_instr)(int, uint8_t*);  // bus.FetchInstr, one load nearer the step

// Instruction bytes are read in place from the segments given with
// mc6809_SetFetchSegments while bus.FetchInstr is the fetch they stand for,
// for an instruction whose five bytes lie in one segment (its offset below
// fetch_span); fetch_span is 0 otherwise, and the instruction is copied into
// fetch_buffer by bus.FetchInstr.
inline constexpr int kFetchSegmentShift = 12;
inline constexpr int kFetchSegmentMask = 0xFFF;
extern const uint8_t* const* fetch_segments;
extern unsigned fetch_span;
extern uint8_t fetch_buffer[5];

// A handler takes its operand bytes, just past the opcode, where they were
// fetched: in the segment or in fetch_buffer (an argument, so a register).
// A page prefix passes them on past its second opcode byte.
using handler = void (*)(const uint8_t* op);

// The four parallel dispatch tables, indexed by page * 256 + opcode.
// `taille`, `cpu_cycles` and `adr` are derived from mc6809_opcodes, and `code`
// is checked against it where it is defined, so the four cannot drift apart.
template <typename T, typename F>
constexpr std::array<T, 768> opcode_column(F field) {
    std::array<T, 768> column{};
    for (int i = 0; i < 768; ++i) column[i] = field(mc6809_opcodes[i]);
    return column;
}
inline constexpr std::array<uint8_t, 768> taille =
    opcode_column<uint8_t>([](const mc6809_opcode& c) { return c.taille; });
inline constexpr std::array<uint8_t, 768> cpu_cycles =
    opcode_column<uint8_t>([](const mc6809_opcode& c) { return c.cycles; });
inline constexpr std::array<uint8_t, 768> adr =
    opcode_column<uint8_t>([](const mc6809_opcode& c) { return uint8_t(c.adr); });
// Each `code` entry does the decode step of its cell (PC += taille, clock +=
// cpu_cycles) and then runs the cell's handler.
extern const std::array<handler, 768> code;

int getcc();
void setcc(int c);

// Flags as the lazy fields define them, for the branch conditions.
inline bool flag_c() { return (res & 0x100) != 0; }
inline bool flag_z() { return (res & 0xFF) == 0; }
inline bool flag_n() { return (sign & 0x80) != 0; }
inline bool flag_v() { return ((~(m1 ^ m2) & (m1 ^ ovfl)) & 0x80) != 0; }
inline bool flag_h() { return (((h1 & 0x0F) + (h2 & 0x0F)) & 0x10) != 0; }
inline int carry() { return (res >> 8) & 1; }

// The interrupt entry: E set, every register pushed on S, I set, PC from
// the IRQ vector.
void irq_entry();

}  // namespace mc6809_core
