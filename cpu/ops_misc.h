// Inherent instructions that fit no family: register transfers, CC
// operations, DAA, SEX, ABX, MUL and the do-nothing cells.
// Included only by the dispatch file.
#pragma once

#include "cpu/ops_accumulator.h"

namespace mc6809_core {
namespace {

void nopm(const uint8_t*) {}
void synm(const uint8_t*) {}  // no wait for an interrupt: the core has no halted state
void cwai(const uint8_t*) {}  // skips its byte; nothing is pushed and nothing waits
void what(const uint8_t*) {}  // illegal opcode: the table's length and cycles are all it costs

void orcc(const uint8_t* op) { setcc(getcc() | op[0]); }
void andc(const uint8_t* op) { setcc(getcc() & op[0]); }

void daam(const uint8_t*) {
    int t = ar + carry() * 256;
    if ((ar & 0x0F) > 9 || flag_h()) t += 0x06;
    if (t > 0x99) t += 0x60;
    ar = t & 0xFF;
    res = t;
    sign = t;
}

void sexm(const uint8_t*) {
    ar = (br & 0x80) ? 0xFF : 0;
    res = br | carry() << 8;
    sign = br;
}

void abxm(const uint8_t*) { xr = (xr + br) & 0xFFFF; }

void mulm(const uint8_t*) {
    int p = ar * br;
    ar = p >> 8;
    br = p & 0xFF;
    res = ((p | p >> 8) & 0xFF) + (p & 0x80) * 2;
}

// TFR/EXG register codes. D (0) and CC are not plain variables; the codes
// without a register (6, 7, 12-15) behave as CC.
inline constexpr std::array<int*, 16> exreg = {
    nullptr, &xr,    &yr, &ur,     &sr,     &pc,     nullptr, nullptr,
    &ar,     &br,    nullptr, &dp, nullptr, nullptr, nullptr, nullptr,
};

inline int read_reg(int c) {
    if (c == 0) return get_d();
    if (!exreg[c]) return getcc();
    return *exreg[c];
}

// A 16-bit value written to an 8-bit register keeps its low byte.
inline void write_reg(int c, int v) {
    if (c == 0) set_d(v);
    else if (!exreg[c]) setcc(v & 0xFF);
    else if (c >= 8) *exreg[c] = v & 0xFF;
    else *exreg[c] = v;
}

void tfrm(const uint8_t* op) { write_reg(op[0] & 0x0F, read_reg(op[0] >> 4)); }

void exgm(const uint8_t* op) {
    int from = op[0] >> 4, to = op[0] & 0x0F;
    int a = read_reg(from), b = read_reg(to);
    write_reg(to, a);
    write_reg(from, b);
}

}  // namespace
}  // namespace mc6809_core
