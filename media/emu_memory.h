// Emulated memory as the segment table maps it, with no register side
// effects: how the media services move bytes to and from the machine.
#pragma once

#include <cstdint>

#include "machine/memory.h"

inline int media_peek(int address) {
    const uint8_t* seg = mempager.segment[(address >> 12) & 0xF];
    return seg ? seg[address & 0xFFF] : 0;
}

// The zero page shown over an empty cartridge port is shared by its four
// segments and must stay zero, so nothing lands there.
inline void media_poke(int address, int value) {
    address &= 0xFFFF;
    if (address < 0x4000 && mem.cart.nbank == 0)
        return;
    uint8_t* seg = mempager.segment[address >> 12];
    if (seg)
        seg[address & 0xFFF] = static_cast<uint8_t>(value);
}
