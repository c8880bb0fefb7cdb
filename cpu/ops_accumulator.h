// Accumulator instructions with a memory operand: the 8-bit family on A and B
// and the 16-bit family on D, X, Y, U and S.
// Included only by the dispatch file.
#pragma once

#include "cpu/ops_modify.h"

namespace mc6809_core {
namespace {

// 8-bit: each takes the accumulator x and the operand v, returns the new x.
inline int sub(int x, int v) {
    int r = x - v;
    m1 = x;
    m2 = ~v;  // makes the V test the subtraction's overflow
    ovfl = sign = res = r;
    return r & 0xFF;
}
inline int cmp(int x, int v) {
    sub(x, v);
    return x;
}
inline int sbc(int x, int v) {
    int r = x - v - carry();
    m1 = x;
    m2 = ~v;
    ovfl = sign = res = r;
    return r & 0xFF;
}
inline int add(int x, int v) {
    int r = x + v;
    m1 = h1 = x;
    m2 = h2 = v;
    ovfl = sign = res = r;
    return r & 0xFF;
}
inline int adc(int x, int v) {
    int t = v + carry();
    int r = x + t;
    m1 = h1 = x;
    m2 = v;
    h2 = t;  // the carry folds into the nibble sum: $F + carry gives H = 0
    ovfl = sign = res = r;
    return r & 0xFF;
}
inline int logic_result(int r) {
    res = r | carry() << 8;
    sign = r;
    clear_v();
    return r;
}
inline int and_(int x, int v) { return logic_result(x & v); }
inline int bit(int x, int v) {
    logic_result(x & v);
    return x;
}
inline int eor(int x, int v) { return logic_result(x ^ v); }
inline int or_(int x, int v) { return logic_result(x | v); }
inline int ld(int, int v) { return logic_result(v); }

template <int& R, int (*F)(int, int), mc6809_mode M>
void accumulate(const uint8_t* op) {
    R = F(R, bus.LoadByte(adresc<M>(op)));
}

// The stores set their flags before the write so the write is the handler's
// last act (a tail call); the callbacks cannot see the flags either way.
template <int& R, mc6809_mode M>
void store_byte(const uint8_t* op) {
    int a = adresc<M>(op);
    logic_result(R);
    bus.StoreByte(a, R);
}

template <mc6809_mode M> constexpr handler suba = accumulate<ar, sub, M>;
template <mc6809_mode M> constexpr handler cmpa = accumulate<ar, cmp, M>;
template <mc6809_mode M> constexpr handler sbca = accumulate<ar, sbc, M>;
template <mc6809_mode M> constexpr handler adda = accumulate<ar, add, M>;
template <mc6809_mode M> constexpr handler adca = accumulate<ar, adc, M>;
template <mc6809_mode M> constexpr handler anda = accumulate<ar, and_, M>;
template <mc6809_mode M> constexpr handler bita = accumulate<ar, bit, M>;
template <mc6809_mode M> constexpr handler eora = accumulate<ar, eor, M>;
template <mc6809_mode M> constexpr handler oram = accumulate<ar, or_, M>;
template <mc6809_mode M> constexpr handler ldam = accumulate<ar, ld, M>;
template <mc6809_mode M> constexpr handler stam = store_byte<ar, M>;

template <mc6809_mode M> constexpr handler subb = accumulate<br, sub, M>;
template <mc6809_mode M> constexpr handler cmpb = accumulate<br, cmp, M>;
template <mc6809_mode M> constexpr handler sbcb = accumulate<br, sbc, M>;
template <mc6809_mode M> constexpr handler addb = accumulate<br, add, M>;
template <mc6809_mode M> constexpr handler adcb = accumulate<br, adc, M>;
template <mc6809_mode M> constexpr handler andb = accumulate<br, and_, M>;
template <mc6809_mode M> constexpr handler bitb = accumulate<br, bit, M>;
template <mc6809_mode M> constexpr handler eorb = accumulate<br, eor, M>;
template <mc6809_mode M> constexpr handler orbm = accumulate<br, or_, M>;
template <mc6809_mode M> constexpr handler ldbm = accumulate<br, ld, M>;
template <mc6809_mode M> constexpr handler stbm = store_byte<br, M>;

// 16-bit: the lazy fields hold byte-level values (high byte and the OR of
// both bytes), so the 8-bit flag formulas give the 16-bit flags. The
// arithmetic shift keeps a borrow in the bits above the high byte.
inline int word_result(int r) {
    int hi = r >> 8;
    ovfl = sign = hi;
    res = hi | (r & 0xFF);
    return r & 0xFFFF;
}
inline int sub16(int x, int v) {
    m1 = x >> 8;
    m2 = ~v >> 8;
    return word_result(x - v);
}
inline int add16(int x, int v) {
    m1 = x >> 8;
    m2 = v >> 8;
    return word_result(x + v);
}
inline void load16_flags(int v) {
    res = ((v | v >> 8) & 0xFF) | carry() << 8;
    sign = v >> 8;
    clear_v();
}

inline int get_d() { return ar << 8 | br; }
inline void set_d(int v) {
    ar = v >> 8;
    br = v & 0xFF;
}

template <mc6809_mode M> void subd(const uint8_t* op) { set_d(sub16(get_d(), bus.LoadWord(adresl<M>(op)))); }
template <mc6809_mode M> void addd(const uint8_t* op) { set_d(add16(get_d(), bus.LoadWord(adresl<M>(op)))); }
template <mc6809_mode M> void cmpd(const uint8_t* op) { sub16(get_d(), bus.LoadWord(adresl<M>(op))); }
template <mc6809_mode M> void lddm(const uint8_t* op) {
    set_d(bus.LoadWord(adresl<M>(op)));
    load16_flags(get_d());
}
template <mc6809_mode M> void stdm(const uint8_t* op) {
    int a = adresl<M>(op);
    int d = get_d();
    load16_flags(d);
    bus.StoreWord(a, d);
}

template <int& R, mc6809_mode M> void compare16(const uint8_t* op) { sub16(R, bus.LoadWord(adresl<M>(op))); }
template <int& R, mc6809_mode M> void load16(const uint8_t* op) {
    R = bus.LoadWord(adresl<M>(op));
    load16_flags(R);
}
template <int& R, mc6809_mode M> void store16(const uint8_t* op) {
    int a = adresl<M>(op);
    load16_flags(R);
    bus.StoreWord(a, R);
}

template <mc6809_mode M> constexpr handler cmpx = compare16<xr, M>;
template <mc6809_mode M> constexpr handler cmpy = compare16<yr, M>;
template <mc6809_mode M> constexpr handler cmpu = compare16<ur, M>;
template <mc6809_mode M> constexpr handler cmps = compare16<sr, M>;
template <mc6809_mode M> constexpr handler ldxm = load16<xr, M>;
template <mc6809_mode M> constexpr handler ldym = load16<yr, M>;
template <mc6809_mode M> constexpr handler ldum = load16<ur, M>;
template <mc6809_mode M> constexpr handler ldsm = load16<sr, M>;
template <mc6809_mode M> constexpr handler stxm = store16<xr, M>;
template <mc6809_mode M> constexpr handler stym = store16<yr, M>;
template <mc6809_mode M> constexpr handler stum = store16<ur, M>;
template <mc6809_mode M> constexpr handler stsm = store16<sr, M>;

}  // namespace
}  // namespace mc6809_core
