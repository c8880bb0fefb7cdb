// Indexed sub-modes, their cycles and side effects, and the order and number
// of memory calls per instruction.
#include <gtest/gtest.h>

#include "runner.h"

namespace {

using testbus::run;

// One row for LDA with a given post-byte. A pointer of -1 marks a direct form, for which the
// operand read is the only data access expected.
struct IndexedCase {
    const char* name;
    std::vector<int> post;  // post-byte and offset bytes
    int extra;              // cycles beyond LDA's base 4
    int address;            // the operand's effective address
    int x_after;
    int pointer = -1;       // address of the pointer read by an indirect form
};

// X = $0500, Y = $0600, U = $0700, S = $0800, A = $F0 (-16), B = $02, code at $1000.
const IndexedCase indexed_cases[] = {
    {"5-bit +15", {0x0F}, 1, 0x050F, 0x0500},
    {"5-bit -16", {0x10}, 1, 0x04F0, 0x0500},
    {"5-bit on Y", {0x21}, 1, 0x0601, 0x0500},
    {",X+", {0x80}, 2, 0x0500, 0x0501},
    {",X++", {0x81}, 3, 0x0500, 0x0502},
    {",-X", {0x82}, 2, 0x04FF, 0x04FF},
    {",--X", {0x83}, 3, 0x04FE, 0x04FE},
    {",X", {0x84}, 0, 0x0500, 0x0500},
    {"B,X", {0x85}, 1, 0x0502, 0x0500},
    {"A,X with A negative", {0x86}, 1, 0x04F0, 0x0500},
    {"illegal 7", {0x87}, 0, 0x0000, 0x0500},
    {"8-bit offset -1", {0x88, 0xFF}, 1, 0x04FF, 0x0500},
    {"16-bit offset", {0x89, 0x10, 0x00}, 4, 0x1500, 0x0500},
    {"illegal A", {0x8A}, 0, 0x0000, 0x0500},
    {"D,X", {0x8B}, 4, 0xF502, 0x0500},
    {"8-bit PC from the instruction's end", {0x8C, 0x10}, 1, 0x1013, 0x0500},
    {"16-bit PC from the instruction's end", {0x8D, 0x01, 0x00}, 5, 0x1104, 0x0500},
    {"illegal E", {0x8E}, 0, 0x0000, 0x0500},
    {"$8F: extended address without brackets", {0x8F, 0x12, 0x34}, 2, 0x1234, 0x0500},
    {",U", {0xC4}, 0, 0x0700, 0x0500},
    {",S", {0xE4}, 0, 0x0800, 0x0500},
    {"[,X+] accepted", {0x90}, 5, 0x4444, 0x0501, 0x0500},
    {"[,X++]", {0x91}, 6, 0x4444, 0x0502, 0x0500},
    {"[,--X]", {0x93}, 6, 0x3333, 0x04FE, 0x04FE},
    {"[,X]", {0x94}, 3, 0x4444, 0x0500, 0x0500},
    {"[B,X]", {0x95}, 4, 0x5555, 0x0500, 0x0502},
    {"[8-bit,X]", {0x98, 0x02}, 4, 0x5555, 0x0500, 0x0502},
    {"[16-bit,X]", {0x99, 0x00, 0x02}, 7, 0x5555, 0x0500, 0x0502},
    {"[D,X]", {0x9B}, 7, 0x6666, 0x0500, 0xF502},
    {"[16-bit,PC]", {0x9D, 0x00, 0x00}, 8, 0x7777, 0x0500, 0x1004},
    {"[address16]", {0x9F, 0x05, 0x00}, 5, 0x4444, 0x0500, 0x0500},
    {"[illegal] reads the pointer at 0", {0x97}, 3, 0x2222, 0x0500, 0x0000},
};

// Runs LDA once for each row from a fresh bus and checks four things together: the cycles, the
// length taken from PC, the change to X, and the exact data accesses. An illegal post-byte still
// has to advance PC past itself and read its operand at address 0.
TEST(Indexed, SubModesAddressesCyclesAndSideEffects) {
    for (const auto& c : indexed_cases) {
        SCOPED_TRACE(c.name);
        testbus::reset();
        testbus::poke(0x0000, {0x22, 0x22});
        // These six bytes are three pointers: 0x3333 at 0x04FE for [,--X], 0x4444 at 0x0500 for
        // [,X] and its kin, and 0x5555 at 0x0502 for the forms that add 2.
        testbus::poke(0x04FE, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55});
        // D is A and B together, 0xF002, so [D,X] finds its pointer at 0xF002 + 0x0500 = 0xF502.
        testbus::poke(0xF502, {0x66, 0x66});
        // [16-bit,PC] with offset 0 points at the end of its own four bytes, 0x1004.
        testbus::poke(0x1004, {0x77, 0x77});
        std::vector<int> code = {0xA6};  // LDA indexed
        code.insert(code.end(), c.post.begin(), c.post.end());
        // Written after the pointers, because some direct forms read their operand where pointer
        // bytes lie: ,--X loads from 0x04FE and must find 0x5A there, not 0x33.
        testbus::memory[c.address] = 0x5A;
        int cycles = run(code, {.a = 0xF0, .b = 0x02, .x = 0x0500, .y = 0x0600, .u = 0x0700, .s = 0x0800});
        MC6809_REGS r = testbus::get();
        EXPECT_EQ(cycles, 4 + c.extra);
        EXPECT_EQ(r.pc, 0x1000 + int(code.size()));
        EXPECT_EQ(r.xr, c.x_after);
        EXPECT_EQ(r.ar, 0x5A);
        std::vector<BusCall> expected;
        // The pointer is read as one word before the operand. The clock is left at 0 because
        // BusCall's comparison ignores it.
        if (c.pointer >= 0) expected.push_back({Access::LoadWord, c.pointer, c.address, 0});
        expected.push_back({Access::LoadByte, c.address, 0x5A, 0});
        EXPECT_EQ(testbus::data_calls(), expected);
    }
}

TEST(Indexed, PreDecrementWrapsBelowZero) {
    testbus::reset();
    // 1 - 2 wraps to 0xFFFF. The decrement and the loaded address are the same value here, so this
    // half checks only the register.
    run({0x32, 0xE3}, {.s = 0x0001});  // LEAS ,--S
    EXPECT_EQ(testbus::get().sr, 0xFFFF);
    testbus::reset();
    testbus::memory[0xFFFF] = 0x77;
    // The second half shows that the wrapped value is also the address used: the operand comes
    // from 0xFFFF.
    run({0xA6, 0xE3}, {.s = 0x0001});  // LDA ,--S
    EXPECT_EQ(testbus::get().ar, 0x77);
    EXPECT_EQ(testbus::get().sr, 0xFFFF);
}

TEST(Indexed, PostIncrementWrapsAboveTop) {
    testbus::reset();
    // 0xFFFF + 2 wraps to 0x0001, while the operand is still read at the old X.
    run({0xA6, 0x81}, {.x = 0xFFFF});  // LDA ,X++
    EXPECT_EQ(testbus::get().xr, 0x0001);
    testbus::reset();
    // The effective address is X before the increment, 0x1234. It is written to X after the
    // increment, so 0x1236 is lost.
    run({0x30, 0x81}, {.x = 0x1234});  // LEAX ,X++: the address loaded last wins
    EXPECT_EQ(testbus::get().xr, 0x1234);
}

TEST(Indexed, LeaWithIndirectionReadsThePointer) {
    testbus::reset();
    testbus::poke(0x0500, {0xAB, 0xCD});
    // Base 4 and 3 for the indirection. X gets the word stored at 0x0500, not 0x0500 itself.
    EXPECT_EQ(run({0x30, 0x94}, {.x = 0x0500}), 4 + 3);  // LEAX [,X]
    EXPECT_EQ(testbus::get().xr, 0xABCD);
}

// ---- order and number of memory calls ----

struct OrderCase {
    const char* name;
    std::vector<int> code;
    // The data accesses in order, without the instruction fetch. Values are as passed to the
    // callback, so they can be wider than a byte or negative.
    std::vector<BusCall> calls;
};

// The expected values follow from the registers and memory set in the test below. With DP = 0x30,
// ASL <0x01 reads 0x3001 and stores 0xC1 * 2 = 0x182 uncut; NEG passes -0x7F; STD joins A and B
// into 0x9988. JSR and PSHU push 0x1002, the address after their two bytes, and PSHU pushes S
// second, as the other stack pointer.
const OrderCase order_cases[] = {
    {"INC extended reads then writes once", {0x7C, 0x03, 0x00},
     {{Access::LoadByte, 0x0300, 0x7F, 0}, {Access::StoreByte, 0x0300, 0x80, 0}}},
    {"ASL direct passes the result to the store", {0x08, 0x01},
     {{Access::LoadByte, 0x3001, 0xC1, 0}, {Access::StoreByte, 0x3001, 0x182, 0}}},
    {"CLR writes without reading", {0x6F, 0x84}, {{Access::StoreByte, 0x0500, 0, 0}}},
    {"TST reads without writing", {0x0D, 0x00}, {{Access::LoadByte, 0x3000, 0x11, 0}}},
    {"STA writes without reading", {0xB7, 0x03, 0x00}, {{Access::StoreByte, 0x0300, 0x99, 0}}},
    {"LDA immediate reads its operand through the bus", {0x86, 0x42}, {{Access::LoadByte, 0x1001, 0x42, 0}}},
    {"LDD immediate reads one word", {0xCC, 0x12, 0x34}, {{Access::LoadWord, 0x1001, 0x1234, 0}}},
    {"CMPY immediate after the prefix", {0x10, 0x8C, 0x12, 0x34}, {{Access::LoadWord, 0x1002, 0x1234, 0}}},
    {"STD is one word store", {0xFD, 0x03, 0x00}, {{Access::StoreWord, 0x0300, 0x9988, 0}}},
    {"STX indexed", {0xAF, 0x84}, {{Access::StoreWord, 0x0500, 0x0500, 0}}},
    {"SUBD direct", {0x93, 0x10}, {{Access::LoadWord, 0x3010, 0x2020, 0}}},
    {"NEG [,X++]: pointer, read, write", {0x60, 0x91},
     {{Access::LoadWord, 0x0500, 0x0300, 0}, {Access::LoadByte, 0x0300, 0x7F, 0},
      {Access::StoreByte, 0x0300, -0x7F, 0}}},
    {"JSR [,X]: pointer then push", {0xAD, 0x94},
     {{Access::LoadWord, 0x0500, 0x0300, 0}, {Access::StoreWord, 0x07FE, 0x1002, 0}}},
    {"JMP extended touches no memory", {0x7E, 0x20, 0x00}, {}},
    {"LEAX has no operand access", {0x30, 0x88, 0x10}, {}},
    {"PSHU all, U stack order", {0x36, 0xFF},
     {{Access::StoreWord, 0x06FE, 0x1002, 0}, {Access::StoreWord, 0x06FC, 0x0800, 0},
      {Access::StoreWord, 0x06FA, 0x0600, 0}, {Access::StoreWord, 0x06F8, 0x0500, 0},
      {Access::StoreByte, 0x06F7, 0x30, 0}, {Access::StoreByte, 0x06F6, 0x88, 0},
      {Access::StoreByte, 0x06F5, 0x99, 0}, {Access::StoreByte, 0x06F4, 0x00, 0}}},
};

// Comparing the whole list catches a missing, extra or reordered access, such as a read before
// CLR's write or a word split into two bytes.
TEST(BusOrder, OneReadOneWriteWordsWhole) {
    for (const auto& c : order_cases) {
        SCOPED_TRACE(c.name);
        testbus::reset();
        testbus::poke(0x0300, {0x7F});
        // Serves as the pointer 0x0300 for the indirect rows, which then reach the 0x7F poked
        // above.
        testbus::poke(0x0500, {0x03, 0x00});
        testbus::poke(0x3000, {0x11, 0xC1});
        testbus::poke(0x3010, {0x20, 0x20});
        run(c.code, {.a = 0x99, .b = 0x88, .dp = 0x30, .x = 0x0500, .y = 0x0600, .u = 0x0700, .s = 0x0800});
        EXPECT_EQ(testbus::data_calls(), c.calls);
    }
}

TEST(BusOrder, OneFetchPerInstructionAndPerPrefixedInstruction) {
    testbus::reset();
    // The prefix 0x10 and its opcode 0x8E come out of the same fetch, so two steps give two
    // fetches: one at 0x1000 and, four bytes on, one at 0x1004.
    run({0x10, 0x8E, 0x00, 0x01, 0x12}, {}, 2);  // LDY #1; NOP
    std::vector<int> fetched;
    for (const auto& c : testbus::log)
        if (c.kind == Access::Fetch) fetched.push_back(c.address);
    EXPECT_EQ(fetched, (std::vector<int>{0x1000, 0x1004}));
}

}  // namespace
