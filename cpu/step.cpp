// The instruction step and the two ways of running it.
#include "cpu/core.h"

using namespace mc6809_core;

namespace {

// What a discarded fetch runs in its place: an illegal opcode of one byte
// and no cycles, which changes nothing but PC, moved back one beforehand.
constexpr int kDiscarded = 0x05;
static_assert(taille[kDiscarded] == 1 && cpu_cycles[kDiscarded] == 0 && !mc6809_is_instruction(kDiscarded));

bool stop_requested = false;

// Fetch, decode and execute: the step when no interrupt is due.
inline void execute() {
    const unsigned address = unsigned(pc);  // unsigned: no sign extension for the lookup
    const unsigned offset = address & kFetchSegmentMask;
    if (offset < fetch_span) [[likely]] {
        const uint8_t* in_place = fetch_segments[address >> kFetchSegmentShift] + offset;
        code[in_place[0]](in_place + 1);
        return;
    }
    fetch_instr(pc, fetch_buffer);
    code[fetch_buffer[0]](fetch_buffer + 1);
}

inline void step() {
    if (full_clock() >= cpu_timer) TimerCallback(timer_data);
    if (irq_due()) irq_entry();
    execute();
}

}  // namespace

void mc6809_StopExec(int discard) {
    stop_requested = true;
    run_until = 0;
    run_limit = 0;
    if (discard) {
        pc = (pc - 1) & 0xFFFF;
        fetch_buffer[0] = kDiscarded;
    }
}

int mc6809_TakeStop() {
    const bool stopped = stop_requested;
    stop_requested = false;
    return stopped ? 1 : 0;
}

int mc6809_StepExec(unsigned int n) {
    uint64_t start = full_clock();
    run_until = ~uint64_t{0};
    for (unsigned int i = 0; i < n && run_until != 0; ++i) {
        step();
        if constexpr (!kWideCount) {
            if (cpu_clock >= kClockSpan) refresh_run_limit();  // rebases the count
        }
    }
    return int(uint32_t(full_clock() - start));
}

int mc6809_TimeExec(uint64_t until) {
    int steps = 0;
    run_until = until;
    refresh_run_limit();
    while (full_clock() < until) {
        // Below run_limit neither the timer nor an interrupt is due;
        // callbacks that re-arm the timer, assert the line or clear I move
        // run_limit, and a stop sets it to 0.
        while (cpu_clock < run_limit) {
            execute();
            ++steps;
        }
        if (full_clock() >= until || stop_requested) break;
        step();
        ++steps;
        refresh_run_limit();
    }
    // run_until and run_limit keep their values: every slice sets them
    // again before its first step.
    return steps;
}
