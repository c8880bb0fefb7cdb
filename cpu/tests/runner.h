// Runs a few bytes of 6809 code placed at $1000 on the recording bus.
#pragma once

#include <vector>

#include "bus.h"

namespace testbus {

inline constexpr int CODE = 0x1000;

// Places the bytes at CODE, sets the registers (PC = CODE unless given),
// runs `steps` steps and returns the cycles they took.
inline int run(const std::vector<int>& bytes, Regs r, unsigned steps = 1) {
    for (size_t i = 0; i < bytes.size(); ++i) memory[(CODE + i) & 0xFFFF] = uint8_t(bytes[i]);
    if (r.pc == 0) r.pc = CODE;
    set(r);
    log.clear();
    return mc6809_StepExec(steps);
}

}  // namespace testbus
