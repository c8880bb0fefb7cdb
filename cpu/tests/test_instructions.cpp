// Stack, register transfers, illegal cells and prefixes, and small programs.
#include <gtest/gtest.h>

#include "runner.h"

namespace {

using testbus::memory;
using testbus::run;

constexpr int N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

TEST(Stack, PshsAllThenPulsAll) {
    testbus::reset();
    testbus::Regs in{.a = 0xA1, .b = 0xB2, .dp = 0xD3, .x = 0x1111, .y = 0x2222, .u = 0x3333,
                     .s = 0x0100, .cc = N | C};
    EXPECT_EQ(run({0x34, 0xFF}, in), 17);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.sr, 0x00F4);
    const int stacked[] = {N | C, 0xA1, 0xB2, 0xD3, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x10, 0x02};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(memory[0x00F4 + i], stacked[i]) << i;

    // Pull everything back into cleared registers; PC comes from the stack.
    memory[0x1002] = 0x35;
    memory[0x1003] = 0xFF;
    testbus::set({.s = 0x00F4, .pc = 0x1002});
    testbus::log.clear();
    EXPECT_EQ(mc6809_StepExec(1), 17);
    r = testbus::get();
    EXPECT_EQ(r.cc, N | C);
    EXPECT_EQ(r.ar, 0xA1);
    EXPECT_EQ(r.br, 0xB2);
    EXPECT_EQ(r.dp, 0xD3);
    EXPECT_EQ(r.xr, 0x1111);
    EXPECT_EQ(r.yr, 0x2222);
    EXPECT_EQ(r.ur, 0x3333);
    EXPECT_EQ(r.sr, 0x0100);
    EXPECT_EQ(r.pc, 0x1002);
    std::vector<BusCall> expected = {
        {Access::LoadByte, 0x00F4, N | C, 0}, {Access::LoadByte, 0x00F5, 0xA1, 0},
        {Access::LoadByte, 0x00F6, 0xB2, 0},  {Access::LoadByte, 0x00F7, 0xD3, 0},
        {Access::LoadWord, 0x00F8, 0x1111, 0}, {Access::LoadWord, 0x00FA, 0x2222, 0},
        {Access::LoadWord, 0x00FC, 0x3333, 0}, {Access::LoadWord, 0x00FE, 0x1002, 0},
    };
    EXPECT_EQ(testbus::data_calls(), expected);
}

TEST(Stack, PartialListsAndTheOtherStackPointer) {
    testbus::reset();
    EXPECT_EQ(run({0x36, 0x46}, {.a = 1, .b = 2, .u = 0x0200, .s = 0x0800}), 5 + 4);  // PSHU S,B,A
    EXPECT_EQ(testbus::get().ur, 0x01FC);
    EXPECT_EQ(testbus::peek_word(0x01FE), 0x0800);
    EXPECT_EQ(memory[0x01FD], 2);
    EXPECT_EQ(memory[0x01FC], 1);
    testbus::log.clear();
    memory[0x1000] = 0x37;
    memory[0x1001] = 0x46;  // PULU S,B,A
    testbus::set({.u = 0x01FC, .pc = 0x1000});
    EXPECT_EQ(mc6809_StepExec(1), 9);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.ar, 1);
    EXPECT_EQ(r.br, 2);
    EXPECT_EQ(r.sr, 0x0800);
    EXPECT_EQ(r.ur, 0x0200);
    testbus::reset();
    EXPECT_EQ(run({0x34, 0x00}, {.s = 0x0100}), 5);  // empty list
    EXPECT_EQ(testbus::get().sr, 0x0100);
}

TEST(Stack, PushWrapsBelowZero) {
    testbus::reset();
    run({0x34, 0x10}, {.x = 0xABCD, .s = 0x0001});  // PSHS X
    EXPECT_EQ(testbus::get().sr, 0xFFFF);
    EXPECT_EQ(memory[0xFFFF], 0xAB);
    EXPECT_EQ(memory[0x0000], 0xCD);
}

// ---- TFR and EXG ----

struct TransferCase {
    const char* name;
    int opcode, post;
    testbus::Regs in;
    int a, b, x, y, cc;
};

const TransferCase transfers[] = {
    {"TFR A,X zero-extends", 0x1F, 0x81, {.a = 0x5A, .x = 0xFFFF}, 0x5A, 0, 0x005A, 0, 0},
    {"TFR X,A keeps the low byte", 0x1F, 0x18, {.x = 0x1234}, 0x34, 0, 0x1234, 0, 0},
    {"TFR X,D", 0x1F, 0x10, {.x = 0x1234}, 0x12, 0x34, 0x1234, 0, 0},
    {"TFR D,Y", 0x1F, 0x02, {.a = 0xAB, .b = 0xCD}, 0xAB, 0xCD, 0, 0xABCD, 0},
    {"TFR X,CC loads the low byte", 0x1F, 0x1A, {.x = 0x120F}, 0, 0, 0x120F, 0, 0x0F},
    {"TFR CC,B", 0x1F, 0xA9, {.cc = N | C}, 0, N | C, 0, 0, N | C},
    {"TFR from code 6 reads CC", 0x1F, 0x68, {.cc = Z | V}, Z | V, 0, 0, 0, Z | V},
    {"TFR into code 7 writes CC", 0x1F, 0x87, {.a = 0x05}, 0x05, 0, 0, 0, 0x05},
    {"EXG A,B", 0x1E, 0x89, {.a = 1, .b = 2}, 2, 1, 0, 0, 0},
    {"EXG X,Y", 0x1E, 0x12, {.x = 0x1111, .y = 0x2222}, 0, 0, 0x2222, 0x1111, 0},
    {"EXG A,X", 0x1E, 0x81, {.a = 0x12, .x = 0x3456}, 0x56, 0, 0x0012, 0, 0},
    {"EXG D,X", 0x1E, 0x01, {.a = 0x12, .b = 0x34, .x = 0x5678}, 0x56, 0x78, 0x1234, 0, 0},
    {"EXG A,CC", 0x1E, 0x8A, {.a = 0x01, .cc = N}, N, 0, 0, 0, 0x01},
};

TEST(Transfer, TfrAndExg) {
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.name);
        testbus::reset();
        EXPECT_EQ(run({t.opcode, t.post}, t.in), t.opcode == 0x1F ? 6 : 8);
        MC6809_REGS r = testbus::get();
        EXPECT_EQ(r.ar, t.a);
        EXPECT_EQ(r.br, t.b);
        EXPECT_EQ(r.xr, t.x);
        EXPECT_EQ(r.yr, t.y);
        EXPECT_EQ(r.cc, t.cc);
        EXPECT_TRUE(testbus::data_calls().empty());
    }
}

TEST(Transfer, TfrToPcJumpsAndDpKeepsItsByte) {
    testbus::reset();
    run({0x1F, 0x15}, {.x = 0x4000});  // TFR X,PC
    EXPECT_EQ(testbus::get().pc, 0x4000);
    testbus::reset();
    run({0x1F, 0x5B}, {});  // TFR PC,DP: PC after the instruction, low byte
    EXPECT_EQ(testbus::get().dp, 0x02);
}

// ---- illegal cells and prefixes ----

TEST(Illegal, CellsCostTheirTableLengthAndCycles) {
    testbus::reset();
    EXPECT_EQ(run({0x01, 0x4C}, {}), 2);  // skips the byte after it
    EXPECT_EQ(testbus::get().pc, 0x1002);
    EXPECT_EQ(testbus::get().ar, 0);

    testbus::reset();
    EXPECT_EQ(run({0x87, 0x4C}, {}), 0);  // length 1: the INCA after it runs next
    EXPECT_EQ(testbus::get().pc, 0x1001);
    EXPECT_TRUE(testbus::data_calls().empty());

    testbus::reset();
    EXPECT_EQ(run({0x10, 0x4C}, {}), 0);  // unassigned page-1 cell eats the prefix only
    EXPECT_EQ(testbus::get().pc, 0x1001);
    EXPECT_EQ(mc6809_StepExec(1), 2);     // INCA
    EXPECT_EQ(testbus::get().ar, 1);

    testbus::reset();
    EXPECT_EQ(run({0x11, 0x20, 0x10}, {}), 0);  // page-2 $20 is unassigned too
    EXPECT_EQ(testbus::get().pc, 0x1001);
}

TEST(Illegal, PageOneTwentyIsNotALongBranch) {
    testbus::reset();
    run({0x10, 0x20, 0x05}, {}, 2);  // prefix alone, then BRA +5
    EXPECT_EQ(testbus::get().pc, 0x1008);
}

TEST(Misc, NoWaitInstructionsAndAbx) {
    testbus::reset();
    EXPECT_EQ(run({0x13}, {.cc = 0}), 4);  // SYNC
    EXPECT_EQ(testbus::get().pc, 0x1001);
    testbus::reset();
    EXPECT_EQ(run({0x3C, 0x00}, {.s = 0x0800, .cc = N | C}), 20);  // CWAI #$00
    EXPECT_EQ(testbus::get().pc, 0x1002);
    EXPECT_EQ(testbus::get().sr, 0x0800);
    EXPECT_EQ(testbus::get().cc, N | C);
    testbus::reset();
    EXPECT_EQ(run({0x3A}, {.b = 0xFF, .x = 0xFF80, .cc = Z}), 3);  // ABX, B unsigned
    EXPECT_EQ(testbus::get().xr, 0x007F);
    EXPECT_EQ(testbus::get().cc, Z);
}

// ---- small programs ----

// Sums 16 bytes at $2000 into D and stores the sum at $2100.
TEST(Programs, ChecksumLoop) {
    testbus::reset();
    int expected = 0;
    for (int i = 0; i < 16; ++i) {
        memory[0x2000 + i] = uint8_t(i * 37 + 11);
        expected += memory[0x2000 + i];
    }
    const std::vector<int> code = {
        0x8E, 0x20, 0x00,  // LDX #$2000
        0xCC, 0x00, 0x00,  // LDD #0
        0xEB, 0x80,        // loop: ADDB ,X+
        0x89, 0x00,        // ADCA #0
        0x8C, 0x20, 0x10,  // CMPX #$2010
        0x26, 0xF7,        // BNE loop
        0xFD, 0x21, 0x00,  // STD $2100
        0x20, 0xFE,        // BRA *
    };
    run(code, {}, 2 + 16 * 4 + 1);
    EXPECT_EQ(testbus::peek_word(0x2100), expected);
}

// Multiplies two 16-bit numbers by shift-and-add through the stack and a
// subroutine, checked against the host's product.
TEST(Programs, MultiplyBySubroutine) {
    testbus::reset();
    const std::vector<int> code = {
        0x10, 0xCE, 0x08, 0x00,  // LDS #$0800
        0xCC, 0x01, 0x2D,        // LDD #301
        0x8E, 0x00, 0xC7,        // LDX #199
        0x17, 0x00, 0x02,        // LBSR mult
        0x20, 0xFE,              // BRA *
        // mult: D * X -> $2000 (16-bit result)
        0x34, 0x06,              // PSHS D (the multiplicand, shifted left)
        0x4F, 0x5F,              // CLRA; CLRB
        0xFD, 0x20, 0x00,        // STD $2000
        // next: test low bit of X
        0x1F, 0x10,              // TFR X,D
        0x44, 0x56,              // LSRA; RORB
        0x1F, 0x01,              // TFR D,X
        0x24, 0x08,              // BCC noadd
        0xFC, 0x20, 0x00,        // LDD $2000
        0xE3, 0xE4,              // ADDD ,S
        0xFD, 0x20, 0x00,        // STD $2000
        // noadd:
        0x68, 0x61,              // ASL 1,S
        0x69, 0xE4,              // ROL ,S
        0x8C, 0x00, 0x00,        // CMPX #0
        0x26, 0xE7,              // BNE next
        0x35, 0x86,              // PULS D,PC
    };
    run(code, {}, 2000);
    EXPECT_EQ(testbus::peek_word(0x2000), (301 * 199) & 0xFFFF);
    EXPECT_EQ(testbus::get().sr, 0x0800);
    EXPECT_EQ(testbus::get().pc, 0x100D);
}

}  // namespace

namespace {

// Any byte stream runs: random memory executed for many steps keeps every
// register within its width and touches only addresses 0-65535.
TEST(Programs, RandomBytesKeepRegistersInRange) {
    testbus::reset();
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) & 0xFF;
    };
    for (auto& b : memory) b = uint8_t(next());
    testbus::set({.pc = 0x8000});
    for (int round = 0; round < 200; ++round) {
        mc6809_irq = round % 7 == 0;
        mc6809_StepExec(500);
        MC6809_REGS r = testbus::get();
        for (int v : {r.ar, r.br, r.dp, r.cc}) ASSERT_TRUE(v >= 0 && v <= 0xFF) << round;
        for (int v : {r.xr, r.yr, r.ur, r.sr, r.pc}) ASSERT_TRUE(v >= 0 && v <= 0xFFFF) << round;
        for (const auto& c : testbus::log) ASSERT_TRUE(c.address >= 0 && c.address <= 0xFFFF);
        testbus::log.clear();
    }
    mc6809_irq = 0;
}

}  // namespace
