// Mnemonic lookup derived from the processor's opcode map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/opcodes.h"

// Cell (page * 256 + opcode) of an instruction for each addressing mode, -1 when absent.
struct asm_opentry {
    std::array<int16_t, 7> cell{-1, -1, -1, -1, -1, -1, -1};
    bool has(mc6809_mode m) const { return cell[m] >= 0; }
};

// nullptr when the upper-case name is no instruction (aliases included).
const asm_opentry* asm_find_op(std::string_view upper_mne);
