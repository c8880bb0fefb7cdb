// Every operand of the 8-bit arithmetic and read-modify-write instructions,
// checked against the flags worked out with plain full-width arithmetic, so
// no combination of lazy fields can hide a wrong flag.
#include <gtest/gtest.h>

#include "runner.h"

namespace {

constexpr int E = 0x80, F = 0x40, H = 0x20, I = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

// The flags a result gives by the MC6809's definitions; `keep` are the
// incoming bits the instruction leaves alone.
int nz(int r) { return (r & 0x80 ? N : 0) | ((r & 0xFF) == 0 ? Z : 0); }

// Flags that came in set to junk, varied with the operands, so a flag the
// instruction must overwrite cannot pass by keeping its old value.
int junk_cc(int x, int v, int carry) {
    return carry | (x & 1 ? H : 0) | (v & 1 ? V : 0) | (v & 2 ? N : 0) | (x & 2 ? Z : 0) | (v & 4 ? E | F | I : 0);
}

struct TwoOperand {
    const char* name;
    int opcode;  // immediate form on A
    bool writes;
    // Returns the result and sets the flags the instruction computes.
    int (*apply)(int x, int v, int carry, int& flags);
};

int sub_flags(int x, int v, int borrow, int& flags) {
    int r = x - v - borrow;
    flags = nz(r) | ((x ^ v) & (x ^ r) & 0x80 ? V : 0) | (r < 0 ? C : 0);
    return r & 0xFF;
}

const TwoOperand two_operand[] = {
    {"SUBA", 0x80, true, [](int x, int v, int, int& f) { return sub_flags(x, v, 0, f); }},
    {"CMPA", 0x81, false, [](int x, int v, int, int& f) { return sub_flags(x, v, 0, f); }},
    {"SBCA", 0x82, true, [](int x, int v, int c, int& f) { return sub_flags(x, v, c, f); }},
    {"ADDA", 0x8B, true,
     [](int x, int v, int, int& f) {
         int r = x + v;
         f = nz(r) | (~(x ^ v) & (x ^ r) & 0x80 ? V : 0) | (r > 0xFF ? C : 0) | ((x ^ v ^ r) & 0x10 ? H : 0);
         return r & 0xFF;
     }},
    // The half carry of ADC folds the carry into the operand's low nibble
    // first: $F plus a carry gives H = 0.
    {"ADCA", 0x89, true,
     [](int x, int v, int c, int& f) {
         int r = x + v + c;
         int half = ((x & 0x0F) + ((v + c) & 0x0F)) & 0x10;
         f = nz(r) | (~(x ^ v) & (x ^ r) & 0x80 ? V : 0) | (r > 0xFF ? C : 0) | (half ? H : 0);
         return r & 0xFF;
     }},
};

TEST(FlagSweep, AddAndSubtractEveryOperandPair) {
    testbus::reset();
    for (const auto& op : two_operand) {
        int failures = 0;
        for (int x = 0; x < 256 && failures < 5; ++x) {
            for (int v = 0; v < 256; ++v) {
                for (int c = 0; c < 2; ++c) {
                    int in = junk_cc(x, v, c);
                    int flags = 0;
                    int r = op.apply(x, v, c, flags);
                    bool sets_h = op.opcode == 0x8B || op.opcode == 0x89;
                    int want_cc = (in & (E | F | I | (sets_h ? 0 : H))) | flags;
                    int want_a = op.writes ? r : x;
                    testbus::run({op.opcode, v}, {.a = x, .cc = in});
                    MC6809_REGS got = testbus::get();
                    if (got.ar != want_a || got.cc != want_cc) {
                        ADD_FAILURE() << op.name << " A=" << x << " v=" << v << " cc in " << in << ": A " << got.ar
                                      << " cc " << got.cc << ", expected A " << want_a << " cc " << want_cc;
                        ++failures;
                    }
                }
            }
        }
    }
}

struct ReadModifyWrite {
    const char* name;
    int low;  // low nibble of the opcode: $0x direct, $4x on A, $7x extended
    // Returns the result; sets V and C to 0/1, or -1 when left unchanged.
    int (*apply)(int v, int carry, int& v_out, int& c_out);
};

const ReadModifyWrite rmw[] = {
    {"NEG", 0x0, [](int v, int, int& vo, int& co) { vo = v == 0x80; co = v != 0; return (-v) & 0xFF; }},
    {"COM", 0x3, [](int v, int, int& vo, int& co) { vo = 0; co = 1; return ~v & 0xFF; }},
    {"LSR", 0x4, [](int v, int, int& vo, int& co) { vo = -1; co = v & 1; return v >> 1; }},
    {"ROR", 0x6, [](int v, int c, int& vo, int& co) { vo = -1; co = v & 1; return v >> 1 | c << 7; }},
    {"ASR", 0x7, [](int v, int, int& vo, int& co) { vo = -1; co = v & 1; return v >> 1 | (v & 0x80); }},
    {"ASL", 0x8, [](int v, int, int& vo, int& co) { vo = (v >> 7 ^ v >> 6) & 1; co = v >> 7; return v << 1 & 0xFF; }},
    {"ROL", 0x9, [](int v, int c, int& vo, int& co) { vo = (v >> 7 ^ v >> 6) & 1; co = v >> 7; return (v << 1 | c) & 0xFF; }},
    {"DEC", 0xA, [](int v, int, int& vo, int& co) { vo = v == 0x80; co = -1; return (v - 1) & 0xFF; }},
    {"INC", 0xC, [](int v, int, int& vo, int& co) { vo = v == 0x7F; co = -1; return (v + 1) & 0xFF; }},
    {"TST", 0xD, [](int v, int, int& vo, int& co) { vo = 0; co = -1; return v; }},
    {"CLR", 0xF, [](int, int, int& vo, int& co) { vo = 0; co = 0; return 0; }},
};

// Memory forms (extended) and register forms (A) alike; the byte in memory
// after the store is the result's low byte. H and E, F, I never change.
TEST(FlagSweep, ReadModifyWriteEveryOperand) {
    testbus::reset();
    for (const auto& op : rmw) {
        for (int on_memory = 0; on_memory < 2; ++on_memory) {
            int failures = 0;
            for (int v = 0; v < 256 && failures < 5; ++v) {
                for (int c = 0; c < 2; ++c) {
                    int in = junk_cc(v >> 2, v, c);
                    int vo = 0, co = 0;
                    int r = op.apply(v, c, vo, co);
                    int want_cc = (in & (E | F | H | I)) | nz(r) | (vo < 0 ? in & V : vo ? V : 0) |
                                  (co < 0 ? in & C : co ? C : 0);
                    testbus::memory[0x2000] = uint8_t(v);
                    if (on_memory) testbus::run({0x70 | op.low, 0x20, 0x00}, {.a = 0x5A, .cc = in});
                    else testbus::run({0x40 | op.low}, {.a = v, .cc = in});
                    MC6809_REGS got = testbus::get();
                    int out = on_memory ? testbus::memory[0x2000] : got.ar;
                    if (out != r || got.cc != want_cc) {
                        ADD_FAILURE() << op.name << (on_memory ? " memory" : " A") << " v=" << v << " cc in " << in
                                      << ": " << out << " cc " << got.cc << ", expected " << r << " cc " << want_cc;
                        ++failures;
                    }
                }
            }
        }
    }
}

}  // namespace
