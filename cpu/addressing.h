// Effective-address functions. Included only by the dispatch file, where the
// handlers are instantiated per addressing mode so these inline into them.
#pragma once

#include <cstddef>
#include <utility>

#include "cpu/core.h"

namespace mc6809_core {
namespace {

inline int direc(const uint8_t* op) { return dp << 8 | op[0]; }
inline int etend(const uint8_t* op) { return op[0] << 8 | op[1]; }
inline int immedc() { return (pc - 1) & 0xFFFF; }
inline int immedl() { return (pc - 2) & 0xFFFF; }

inline int signed8(int b) { return int(int8_t(uint8_t(b))); }
inline int signed16(int hi, int lo) { return int(int16_t(uint16_t(hi << 8 | lo))); }

// Index registers by bits 6-5 of the post-byte.
inline constexpr std::array<int*, 4> regist = {&xr, &yr, &ur, &sr};

// Indexed sub-modes by the low nibble of a post-byte with bit 7 set. Offset
// bytes follow the post-byte (op[0]) and are skipped by advancing PC, so
// PC-relative forms count from the end of the whole instruction.
inline int indxp(int& r) { int a = r; r = (r + 1) & 0xFFFF; cpu_clock += 2; return a; }
inline int indxpp(int& r) { int a = r; r = (r + 2) & 0xFFFF; cpu_clock += 3; return a; }
inline int indmx(int& r) { r = (r - 1) & 0xFFFF; cpu_clock += 2; return r; }
inline int indmmx(int& r) { r = (r - 2) & 0xFFFF; cpu_clock += 3; return r; }
inline int indx(int& r) { return r; }
inline int indbx(int& r) { cpu_clock += 1; return (r + signed8(br)) & 0xFFFF; }
inline int indax(int& r) { cpu_clock += 1; return (r + signed8(ar)) & 0xFFFF; }
inline int inder(int&) { return 0; }
inline int ind1x(int& r, const uint8_t* op) {
    pc = (pc + 1) & 0xFFFF;
    cpu_clock += 1;
    return (r + signed8(op[1])) & 0xFFFF;
}
inline int ind2x(int& r, const uint8_t* op) {
    pc = (pc + 2) & 0xFFFF;
    cpu_clock += 4;
    return (r + signed16(op[1], op[2])) & 0xFFFF;
}
inline int inddx(int& r) { cpu_clock += 4; return (r + (ar << 8 | br)) & 0xFFFF; }
inline int ind1p(const uint8_t* op) {
    pc = (pc + 1) & 0xFFFF;
    cpu_clock += 1;
    return (pc + signed8(op[1])) & 0xFFFF;
}
inline int ind2p(const uint8_t* op) {
    pc = (pc + 2) & 0xFFFF;
    cpu_clock += 5;
    return (pc + signed16(op[1], op[2])) & 0xFFFF;
}
inline int indad(const uint8_t* op) {
    pc = (pc + 2) & 0xFFFF;
    cpu_clock += 2;
    return op[1] << 8 | op[2];
}

// A switch rather than a table of pointers, so the sub-modes inline.
[[gnu::always_inline]] inline int indmod(int nibble, int& r, const uint8_t* op) {
    switch (nibble) {
    case 0x0: return indxp(r);
    case 0x1: return indxpp(r);
    case 0x2: return indmx(r);
    case 0x3: return indmmx(r);
    case 0x4: return indx(r);
    case 0x5: return indbx(r);
    case 0x6: return indax(r);
    case 0x8: return ind1x(r, op);
    case 0x9: return ind2x(r, op);
    case 0xB: return inddx(r);
    case 0xC: return ind1p(op);
    case 0xD: return ind2p(op);
    case 0xF: return indad(op);
    default: return inder(r);  // 7, A, E
    }
}

// The address of one indexed post-byte, with its register, sub-mode,
// offset bytes and cycles fixed at compile time.
template <int P>
int indexed_address([[maybe_unused]] const uint8_t* op) {
    int& r = *regist[(P >> 5) & 3];
    if constexpr (!(P & 0x80)) {
        cpu_clock += 1;
        return (r + ((P & 0x1F) ^ 0x10) - 0x10) & 0xFFFF;  // signed 5-bit offset
    } else {
        int a = indmod(P & 0x0F, r, op);
        if constexpr ((P & 0x10) != 0) {
            cpu_clock += 3;
            a = bus.LoadWord(a);
        }
        return a;
    }
}

template <std::size_t... P>
constexpr std::array<int (*)(const uint8_t*), 256> indexed_cells(std::index_sequence<P...>) {
    return {indexed_address<int(P)>...};
}

// Indexed addressing by one table index on the post-byte: decoding the
// post-byte at run time costs more than the call.
inline constexpr std::array<int (*)(const uint8_t*), 256> indexed_modes = indexed_cells(std::make_index_sequence<256>{});

inline int indir(const uint8_t* op) { return indexed_modes[op[0]](op); }

// The address of a byte or word operand in a memory addressing mode; the two
// differ only in where an immediate operand starts.
template <mc6809_mode M>
[[gnu::always_inline]] inline int adresc([[maybe_unused]] const uint8_t* op) {
    static_assert(M == DIR || M == IMM || M == IDX || M == EXT, "no operand address in this mode");
    if constexpr (M == DIR) return direc(op);
    else if constexpr (M == IMM) return immedc();
    else if constexpr (M == IDX) return indir(op);
    else return etend(op);
}

template <mc6809_mode M>
[[gnu::always_inline]] inline int adresl([[maybe_unused]] const uint8_t* op) {
    if constexpr (M == IMM) return immedl();
    else return adresc<M>(op);
}

}  // namespace
}  // namespace mc6809_core
