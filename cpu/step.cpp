// The instruction step and the two ways of running it.
#include "cpu/core.h"

using namespace mc6809_core;

namespace {

inline void step() {
    if (cpu_clock >= cpu_timer) TimerCallback(timer_data);
    if (mc6809_irq && !(ccrest & CC_I)) irq_entry();
    bus.FetchInstr(pc, fetch_buffer);
    int opcode = fetch_buffer[0];
    pc = (pc + taille[opcode]) & 0xFFFF;
    cpu_clock += cpu_cycles[opcode];
    op = fetch_buffer + 1;
    code[opcode]();
}

}  // namespace

int mc6809_StepExec(unsigned int n) {
    uint64_t start = cpu_clock;
    for (unsigned int i = 0; i < n; ++i) step();
    return int(uint32_t(cpu_clock - start));
}

int mc6809_TimeExec(uint64_t until) {
    int steps = 0;
    while (cpu_clock < until) {
        step();
        ++steps;
    }
    return steps;
}
