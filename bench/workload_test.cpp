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
