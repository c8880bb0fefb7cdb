// Emulated memory as the segment table maps it, with no register side
// effects: how the media services move bytes to and from the machine.
#pragma once

#include <cstdint>

#include "machine/memory.h"

inline int media_peek(int address) {
    const uint8_t* seg = mempager.segment[(address >> 12) & 0xF];
    return seg ? seg[address & 0xFFF] : 0;
}

// $0000-$3FFF (a cartridge, or the zero page shown over an empty port) and
// $E000-$FFFF are ROM: nothing the media services store may change them, the
// traps planted there least of all. The rest is stored as the processor
// stores it, so that bytes landing in video memory are drawn at once.
inline void media_poke(int address, int value) {
    address &= 0xFFFF;
    if (address < 0x4000 || address >= 0xE000)
        return;
    if (mempager.segment[address >> 12])
        to7_mc6809_interface.StoreByte(address, value & 0xFF);
}
