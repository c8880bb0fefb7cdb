// Processor state, the condition-code conversions and the public calls that
// do not execute instructions.
#include "cpu/core.h"

int mc6809_irq = 0;

namespace mc6809_core {

int ar = 0, br = 0, dp = 0, xr = 0, yr = 0, ur = 0, sr = 0, pc = 0;
int res = 0, sign = 0, m1 = 0, m2 = 0, ovfl = 0, h1 = 0, h2 = 0, ccrest = 0;

uint64_t clock_base = 0;
clock_count cpu_clock = 0;
uint64_t cpu_timer = MC6809_TIMER_DISARMED;
uint64_t run_until = 0;
clock_count run_limit = 0;

void set_clock(uint64_t clock) {
    if constexpr (kWideCount) {
        cpu_clock = clock;
    } else {
        clock_base = clock;
        cpu_clock = 0;
    }
    refresh_run_limit();
}

void set_timer_deadline(uint64_t time) {
    cpu_timer = time;
    refresh_run_limit();
}

namespace {
void no_timer(void*) {}
}  // namespace

// Never null, so a timer deadline loaded through mc6809_SetRegs without a
// callback cannot crash the step.
void (*TimerCallback)(void*) = no_timer;
void* timer_data = nullptr;
void (*interrupt_hook)(int) = nullptr;

MC6809_INTERFACE bus{};
void (*fetch_instr)(int, uint8_t*) = nullptr;

namespace {
// Never read while fetch_span is 0; keeps fetch_segments non-null.
constexpr std::array<const uint8_t*, 16> no_segments{};
void (*segment_fetch)(int, uint8_t*) = nullptr;

// Reads in place only while the fetch in force is the one the segments
// stand for: a debugger's wrapped fetch sees every instruction.
void use_interface(const MC6809_INTERFACE* interface) {
    bus = *interface;
    fetch_instr = bus.FetchInstr;
    const bool in_place = segment_fetch != nullptr && fetch_instr == segment_fetch;
    fetch_span = in_place ? kFetchSegmentMask + 1 - 4 : 0;
}
}  // namespace

const uint8_t* const* fetch_segments = no_segments.data();
unsigned fetch_span = 0;
uint8_t fetch_buffer[5] = {};

int getcc() {
    int c = ccrest;
    if (flag_h()) c |= 0x20;
    if (flag_n()) c |= 0x08;
    if (flag_z()) c |= 0x04;
    if (flag_v()) c |= 0x02;
    if (flag_c()) c |= 0x01;
    return c;
}

void setcc(int c) {
    res = (c & 0x01) * 256 + (~c & 0x04);
    m1 = 0;
    m2 = 0;
    ovfl = (c & 0x02) * 64;
    sign = (c & 0x08) * 16;
    h1 = h2 = (c & 0x20) / 4;  // 8 + 8 carries out of the nibble
    ccrest = c & 0xD0;
    refresh_run_limit();  // I cleared with the line asserted: the interrupt is due
}

}  // namespace mc6809_core

using namespace mc6809_core;

void mc6809_Init(const MC6809_INTERFACE* interface) {
    use_interface(interface);
    set_clock(0);
    set_timer_deadline(MC6809_TIMER_DISARMED);
}

void mc6809_GetInterface(MC6809_INTERFACE* interface) { *interface = bus; }

void mc6809_SetInterface(const MC6809_INTERFACE* interface) { use_interface(interface); }

void mc6809_SetFetchSegments(void (*fetch)(int, uint8_t*), const uint8_t* const* segments) {
    segment_fetch = segments ? fetch : nullptr;
    fetch_segments = segments ? segments : no_segments.data();
    use_interface(&bus);
}

void mc6809_SetInterruptHook(void (*hook)(int)) { interrupt_hook = hook; }

void mc6809_Reset() {
    dp = 0;
    ccrest |= CC_I | CC_F;
    pc = bus.LoadWord(0xFFFE);
    mc6809_irq = 0;
}

uint64_t mc6809_clock() { return full_clock(); }

void mc6809_SetIrq(int level) {
    mc6809_irq = level ? 1 : 0;
    refresh_run_limit();
}

void mc6809_SetTimer(uint64_t time, void (*callback)(void*), void* data) {
    set_timer_deadline(time);
    TimerCallback = callback ? callback : no_timer;
    timer_data = data;
}

void mc6809_GetRegs(MC6809_REGS* regs) {
    regs->cc = getcc();
    regs->dp = dp;
    regs->ar = ar;
    regs->br = br;
    regs->xr = xr;
    regs->yr = yr;
    regs->ur = ur;
    regs->sr = sr;
    regs->pc = pc;
    regs->cpu_clock = full_clock();
    regs->cpu_timer = cpu_timer;
}

void mc6809_SetRegs(const MC6809_REGS* regs, int mask) {
    if (mask & MC6809_REG_CC) setcc(regs->cc);
    if (mask & MC6809_REG_DP) dp = regs->dp;
    if (mask & MC6809_REG_A) ar = regs->ar;
    if (mask & MC6809_REG_B) br = regs->br;
    if (mask & MC6809_REG_X) xr = regs->xr;
    if (mask & MC6809_REG_Y) yr = regs->yr;
    if (mask & MC6809_REG_U) ur = regs->ur;
    if (mask & MC6809_REG_S) sr = regs->sr;
    if (mask & MC6809_REG_PC) pc = regs->pc;
    if (mask & MC6809_REG_CLOCK) set_clock(regs->cpu_clock);
    if (mask & MC6809_REG_TIMER) set_timer_deadline(regs->cpu_timer);
}
