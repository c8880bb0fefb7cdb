// Branches, jumps, subroutine calls and LEA.
// Included only by the dispatch file.
#pragma once

#include "cpu/addressing.h"

namespace mc6809_core {
namespace {

// Branch conditions, read straight from the lazy fields.
inline bool always() { return true; }
inline bool never() { return false; }
inline bool hi() { return !flag_c() && !flag_z(); }
inline bool ls() { return flag_c() || flag_z(); }
inline bool cc() { return !flag_c(); }
inline bool lo() { return flag_c(); }
inline bool ne() { return !flag_z(); }
inline bool eq() { return flag_z(); }
inline bool vc() { return !flag_v(); }
inline bool vs() { return flag_v(); }
inline bool pl() { return !flag_n(); }
inline bool mi() { return flag_n(); }
inline bool ge() { return flag_n() == flag_v(); }
inline bool lt() { return flag_n() != flag_v(); }
inline bool gt() { return !flag_z() && flag_n() == flag_v(); }
inline bool le() { return flag_z() || flag_n() != flag_v(); }

inline int offset16(const uint8_t* op) { return signed16(op[0], op[1]); }

// Short branches cost the same taken or not.
template <bool (*Cond)()>
void branch8(const uint8_t* op) {
    if (Cond()) pc = (pc + signed8(op[0])) & 0xFFFF;
}

template <bool (*Cond)()>
void branch16(const uint8_t* op) {
    if (Cond()) {
        pc = (pc + offset16(op)) & 0xFFFF;
        cpu_clock += 1;
    }
}

constexpr handler bras = branch8<always>, brns = branch8<never>;
constexpr handler bhis = branch8<hi>, blss = branch8<ls>;
constexpr handler bccs = branch8<cc>, blos = branch8<lo>;
constexpr handler bnes = branch8<ne>, beqs = branch8<eq>;
constexpr handler bvcs = branch8<vc>, bvss = branch8<vs>;
constexpr handler bpls = branch8<pl>, bmis = branch8<mi>;
constexpr handler bges = branch8<ge>, blts = branch8<lt>;
constexpr handler bgts = branch8<gt>, bles = branch8<le>;

constexpr handler lbrn = branch16<never>;
constexpr handler lbhi = branch16<hi>, lbls = branch16<ls>;
constexpr handler lbcc = branch16<cc>, lblo = branch16<lo>;
constexpr handler lbne = branch16<ne>, lbeq = branch16<eq>;
constexpr handler lbvc = branch16<vc>, lbvs = branch16<vs>;
constexpr handler lbpl = branch16<pl>, lbmi = branch16<mi>;
constexpr handler lbge = branch16<ge>, lblt = branch16<lt>;
constexpr handler lbgt = branch16<gt>, lble = branch16<le>;

// LBRA has no taken-branch cycle: its 5 are its whole cost.
void lbra(const uint8_t* op) { pc = (pc + offset16(op)) & 0xFFFF; }

inline void call(int target) {
    int back = pc;
    sr = (sr - 2) & 0xFFFF;
    pc = target;
    bus.StoreWord(sr, back);
}

void bsrm(const uint8_t* op) { call((pc + signed8(op[0])) & 0xFFFF); }
void lbsr(const uint8_t* op) { call((pc + offset16(op)) & 0xFFFF); }

template <mc6809_mode M> void jmpm(const uint8_t* op) { pc = adresl<M>(op); }
// The address, with any index update, comes before the return-address push.
template <mc6809_mode M> void jsrm(const uint8_t* op) { call(adresl<M>(op)); }

void rtsm(const uint8_t*) {
    pc = bus.LoadWord(sr);
    sr = (sr + 2) & 0xFFFF;
}

// LEAX and LEAY set Z alone; LEAS and LEAU touch no flag.
template <int& R>
void lea_with_z(const uint8_t* op) {
    int a = indir(op);
    R = a;
    res = ((a | a >> 8) & 0xFF) | carry() << 8;
}
template <int& R>
void lea(const uint8_t* op) {
    R = indir(op);
}

constexpr handler leax = lea_with_z<xr>, leay = lea_with_z<yr>;
constexpr handler leas = lea<sr>, leau = lea<ur>;

}  // namespace
}  // namespace mc6809_core
