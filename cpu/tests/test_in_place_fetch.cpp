// Reading instructions in place from the memory segments is only a faster
// fetch: any program must run exactly as it does through FetchInstr.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bus.h"

namespace {

struct Trace {
    std::vector<BusCall> calls;  // every access but the fetches, with its clock
    std::vector<MC6809_REGS> regs;
    std::array<uint8_t, 65536> memory;
};

// The trap callback rewrites the bytes after the trap, which must not change
// the operands the replacement opcode was fetched with.
int scribbling_trap(MC6809_REGS* r) {
    for (int i = 0; i < 4; ++i) testbus::memory[(r->pc + i) & 0xFFFF] ^= 0x5A;
    return 0xBE;  // LDX extended: its address is the two bytes after the trap
}

// Random memory, from `start`: every opcode, prefixes, traps, indexed modes
// and stores into the code being run all come up within a few thousand steps.
Trace run_random(bool in_place, uint32_t seed, int start, int steps) {
    testbus::reset();
    testbus::fetch_in_place(in_place);
    testbus::on_trap = scribbling_trap;
    std::mt19937 random(seed);
    for (auto& b : testbus::memory) b = uint8_t(random());
    testbus::set({.a = 0x12, .b = 0x34, .x = 0x4000, .y = 0x0FF0, .u = 0x8000, .s = 0xFFF8, .pc = start});
    Trace run;
    for (int i = 0; i < steps; ++i) {
        mc6809_irq = (i / 37) % 3 == 0;
        mc6809_StepExec(1);
        MC6809_REGS r = testbus::get();
        run.regs.push_back(r);
        // Back near a segment's end now and then, where the five bytes straddle.
        if (i % 97 == 0) {
            r.pc = (int(random()) & 0xF000) | (0xFF8 + i % 8);
            mc6809_SetRegs(&r, MC6809_REG_PC);
        }
    }
    for (const BusCall& c : testbus::data_calls()) run.calls.push_back(c);
    run.memory = testbus::memory;
    return run;
}

void expect_same_regs(const MC6809_REGS& a, const MC6809_REGS& b, size_t step) {
    EXPECT_EQ(a.pc, b.pc) << "step " << step;
    EXPECT_EQ(a.cc, b.cc) << "step " << step;
    EXPECT_EQ(a.ar << 8 | a.br, b.ar << 8 | b.br) << "step " << step;
    EXPECT_EQ(a.dp, b.dp) << "step " << step;
    EXPECT_EQ(a.xr, b.xr) << "step " << step;
    EXPECT_EQ(a.yr, b.yr) << "step " << step;
    EXPECT_EQ(a.ur, b.ur) << "step " << step;
    EXPECT_EQ(a.sr, b.sr) << "step " << step;
    EXPECT_EQ(a.cpu_clock, b.cpu_clock) << "step " << step;
}

TEST(InPlaceFetch, RandomProgramsRunAsThroughTheFetchCallback) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const int start = int(seed * 0x0653) & 0xFFFF;
        Trace copied = run_random(false, seed, start, 3000);
        Trace in_place = run_random(true, seed, start, 3000);
        ASSERT_EQ(copied.regs.size(), in_place.regs.size());
        for (size_t i = 0; i < copied.regs.size(); ++i) {
            expect_same_regs(copied.regs[i], in_place.regs[i], i);
            if (HasFailure()) return;
        }
        ASSERT_EQ(copied.calls.size(), in_place.calls.size());
        for (size_t i = 0; i < copied.calls.size(); ++i) {
            ASSERT_EQ(copied.calls[i], in_place.calls[i]) << "call " << i;
            ASSERT_EQ(copied.calls[i].clock, in_place.calls[i].clock) << "call " << i;
        }
        EXPECT_TRUE(copied.memory == in_place.memory);
    }
}

// Only instructions whose five bytes straddle two segments, and every one
// while a debugger's wrapped fetch is in force, still go through FetchInstr.
TEST(InPlaceFetch, FetchCallbackOnlyAtSegmentEndsAndForAnotherFetch) {
    testbus::reset();
    testbus::fetch_in_place(true);
    // NOPs up to $1FFF and on; the one at $0FFC straddles, $0FFB does not.
    for (int a = 0x0FF0; a < 0x1010; ++a) testbus::memory[size_t(a)] = 0x12;
    testbus::set({.pc = 0x0FF0});
    mc6809_StepExec(20);
    std::vector<int> fetched;
    for (const BusCall& c : testbus::log)
        if (c.kind == Access::Fetch) fetched.push_back(c.address);
    EXPECT_EQ(fetched, (std::vector<int>{0x0FFC, 0x0FFD, 0x0FFE, 0x0FFF}));

    MC6809_INTERFACE own{};
    mc6809_GetInterface(&own);
    static MC6809_INTERFACE saved;
    saved = own;
    MC6809_INTERFACE wrapped = own;
    wrapped.FetchInstr = [](int address, uint8_t* buffer) { saved.FetchInstr(address, buffer); };
    mc6809_SetInterface(&wrapped);
    testbus::log.clear();
    testbus::set({.pc = 0x0FF0});
    mc6809_StepExec(3);
    EXPECT_EQ(testbus::log.size(), 3u);
    mc6809_SetInterface(&own);
    testbus::log.clear();
    mc6809_StepExec(3);
    EXPECT_TRUE(testbus::log.empty());
}

}  // namespace
