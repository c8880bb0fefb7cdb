// The benchmark must measure real work: after each round the program has
// copied, summed and sorted what it generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/workload.h"
#include "cpu/mc6809.h"

namespace {

int word(int address) { return workload_memory[size_t(address)] << 8 | workload_memory[size_t(address + 1)]; }

TEST(CpuWorkload, EveryRoundCopiesSumsAndSorts) {
    ASSERT_TRUE(workload_Load(BENCH_CPU_PROGRAM));
    std::vector<uint8_t> previous_src;
    for (int round = 1; round <= 3; ++round) {
        // Step to the instant the round counter moves.
        while (word(WORKLOAD_PASSES) != round) mc6809_StepExec(1);
        const uint8_t* src = &workload_memory[WORKLOAD_SRC];
        const uint8_t* dst = &workload_memory[WORKLOAD_DST];
        std::vector<uint8_t> s(src, src + WORKLOAD_NCOPY);
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + WORKLOAD_NCOPY), s);
        EXPECT_NE(s, previous_src);
        previous_src = s;
        int sum = 0;
        for (uint8_t b : s) sum += b;
        EXPECT_EQ(word(WORKLOAD_SUM), sum);
        std::vector<uint8_t> sorted(s.begin(), s.begin() + WORKLOAD_NSORT);
        std::sort(sorted.begin(), sorted.end());
        const uint8_t* buf = &workload_memory[WORKLOAD_SORTBUF];
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + WORKLOAD_NSORT), sorted);
    }
}

}  // namespace

namespace {

// The flat memory keeps a copy of $0000-$0003 past $FFFF for fetches; words
// and fetches that wrap must still see one 64 KB space.
TEST(CpuWorkload, MemoryWrapsAtTheTop) {
    ASSERT_TRUE(workload_Load(BENCH_CPU_PROGRAM));
    // STD $FFFF; LDX $FFFF; JMP $FFFE, where LDX extended takes its address
    // from $FFFF and $0000, the bytes STD wrote.
    const uint8_t code[] = {0xFD, 0xFF, 0xFF, 0xBE, 0xFF, 0xFF, 0x7E, 0xFF, 0xFE};
    for (size_t i = 0; i < sizeof code; ++i) workload_memory[0x5000 + i] = code[i];
    workload_memory[0xFFFE] = 0xBE;
    workload_memory[0x1234] = 0xAB;
    workload_memory[0x1235] = 0xCD;
    MC6809_REGS r{};
    r.ar = 0x12;
    r.br = 0x34;
    r.pc = 0x5000;
    mc6809_SetRegs(&r, MC6809_REG_A | MC6809_REG_B | MC6809_REG_PC);
    mc6809_StepExec(2);
    EXPECT_EQ(workload_memory[0xFFFF], 0x12);
    EXPECT_EQ(workload_memory[0x0000], 0x34);
    mc6809_GetRegs(&r);
    EXPECT_EQ(r.xr, 0x1234);
    mc6809_StepExec(2);
    mc6809_GetRegs(&r);
    EXPECT_EQ(r.xr, 0xABCD);
    EXPECT_EQ(r.pc, 0x0001);
}

}  // namespace
