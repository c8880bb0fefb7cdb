// The instruction step and the two ways of running it.
#include "cpu/core.h"

using namespace mc6809_core;

namespace {

// Interrupt, fetch, decode and execute: the step after the timer check.
inline void execute() {
    if (mc6809_irq && !(ccrest & CC_I)) irq_entry();
    fetch_instr(pc, fetch_buffer);
    code[fetch_buffer[0]]();
}

inline void step() {
    if (cpu_clock >= cpu_timer) TimerCallback(timer_data);
    execute();
}

}  // namespace

int mc6809_StepExec(unsigned int n) {
    uint64_t start = cpu_clock;
    for (unsigned int i = 0; i < n; ++i) step();
    return int(uint32_t(cpu_clock - start));
}

int mc6809_TimeExec(uint64_t until) {
    int steps = 0;
    run_until = until;
    run_limit = cpu_timer < until ? cpu_timer : until;
    while (cpu_clock < until) {
        // Below run_limit the timer is not due; callbacks that re-arm it
        // move run_limit with it.
        while (cpu_clock < run_limit) {
            execute();
            ++steps;
        }
        if (cpu_clock >= until) break;
        step();
        ++steps;
    }
    // run_until and run_limit keep their values: every slice sets them
    // again before its first step.
    return steps;
}
