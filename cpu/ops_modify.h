// Read-modify-write of one byte: NEG COM LSR ROR ASR ASL ROL DEC INC TST CLR
// on memory (direct, indexed, extended) and on A and B.
// Included only by the dispatch file.
#pragma once

#include "cpu/addressing.h"

namespace mc6809_core {
namespace {

// Fields set so that the V test fails: V = 0.
inline void clear_v() { m1 = ovfl; }

// Each operation takes the operand v and returns the result r, which may carry
// bits above bit 7; the store keeps the low byte.
inline int neg(int v) {
    int r = -v;
    m1 = 0;
    m2 = ~v;
    ovfl = sign = res = r;
    return r;
}
inline int com(int v) {
    int r = ~v & 0xFF;
    res = r + 256;
    sign = r;
    clear_v();
    return r;
}
inline int lsr(int v) {
    int r = v >> 1;
    res = r | (v & 1) << 8;
    sign = 0;
    return r;
}
inline int ror(int v) {
    int r = (v | carry() << 8) >> 1;
    res = r | (v & 1) << 8;
    sign = r;
    return r;
}
inline int asr(int v) {
    int r = (v & 0x80) | v >> 1;
    res = r | (v & 1) << 8;
    sign = r;
    return r;
}
inline int asl(int v) {
    int r = v << 1;
    m1 = m2 = v;
    res = ovfl = sign = r;
    return r;
}
inline int rol(int v) {
    int r = v << 1 | carry();
    m1 = m2 = v;
    res = ovfl = sign = r;
    return r;
}
inline int dec(int v) {
    int r = (v - 1) & 0xFF;
    m1 = v;
    m2 = 0x80;
    res = r | carry() << 8;
    sign = ovfl = r;
    return r;
}
inline int inc(int v) {
    int r = (v + 1) & 0xFF;
    m1 = v;
    m2 = 0;
    res = r | carry() << 8;
    sign = ovfl = r;
    return r;
}
inline int tst(int v) {
    res = v | carry() << 8;
    sign = v;
    clear_v();
    return v;
}
inline int clr(int) {
    res = 0;
    sign = 0;
    clear_v();
    return 0;
}

template <int (*F)(int), mc6809_mode M>
void modify_memory(const uint8_t* op) {
    int a = adresc<M>(op);
    bus.StoreByte(a, F(bus.LoadByte(a)));
}

template <mc6809_mode M>
void test_memory(const uint8_t* op) {
    tst(bus.LoadByte(adresc<M>(op)));
}

// CLR writes without reading.
template <mc6809_mode M>
void clear_memory(const uint8_t* op) {
    bus.StoreByte(adresc<M>(op), clr(0));
}

template <int& R, int (*F)(int)>
void modify_register(const uint8_t*) {
    R = F(R) & 0xFF;
}

template <mc6809_mode M> constexpr handler negm = modify_memory<neg, M>;
template <mc6809_mode M> constexpr handler comm = modify_memory<com, M>;
template <mc6809_mode M> constexpr handler lsrm = modify_memory<lsr, M>;
template <mc6809_mode M> constexpr handler rorm = modify_memory<ror, M>;
template <mc6809_mode M> constexpr handler asrm = modify_memory<asr, M>;
template <mc6809_mode M> constexpr handler aslm = modify_memory<asl, M>;
template <mc6809_mode M> constexpr handler rolm = modify_memory<rol, M>;
template <mc6809_mode M> constexpr handler decm = modify_memory<dec, M>;
template <mc6809_mode M> constexpr handler incm = modify_memory<inc, M>;
template <mc6809_mode M> constexpr handler tstm = test_memory<M>;
template <mc6809_mode M> constexpr handler clrm = clear_memory<M>;

constexpr handler nega = modify_register<ar, neg>, negb = modify_register<br, neg>;
constexpr handler coma = modify_register<ar, com>, comb = modify_register<br, com>;
constexpr handler lsra = modify_register<ar, lsr>, lsrb = modify_register<br, lsr>;
constexpr handler rora = modify_register<ar, ror>, rorb = modify_register<br, ror>;
constexpr handler asra = modify_register<ar, asr>, asrb = modify_register<br, asr>;
constexpr handler asla = modify_register<ar, asl>, aslb = modify_register<br, asl>;
constexpr handler rola = modify_register<ar, rol>, rolb = modify_register<br, rol>;
constexpr handler deca = modify_register<ar, dec>, decb = modify_register<br, dec>;
constexpr handler inca = modify_register<ar, inc>, incb = modify_register<br, inc>;
constexpr handler tsta = modify_register<ar, tst>, tstb = modify_register<br, tst>;
constexpr handler clra = modify_register<ar, clr>, clrb = modify_register<br, clr>;

}  // namespace
}  // namespace mc6809_core
