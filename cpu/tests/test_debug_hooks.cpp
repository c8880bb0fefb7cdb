// What a debugger asks of the core: callbacks swapped in the middle of a
// run, a stop that leaves the fetched instruction unrun, the interrupt hook.
#include <gtest/gtest.h>

#include "bus.h"

using testbus::poke;

namespace {

// Drives the core the way a debugger does: it replaces the fetch callback, stops at a chosen
// address and records interrupt vectors. SetUp saves the current callback table, and wrap()
// installs a copy whose fetch does the real read and then may ask for a stop. The core's state
// outlives a test, so TearDown puts the table back, detaches the hook and clears a pending stop. A
// test that stops sets stop_at and stop_kind before it runs the core, then checks the registers.
class DebugHooks : public ::testing::Test {
protected:
    void SetUp() override {
        testbus::reset();
        mc6809_GetInterface(&machine);
        stop_at = -1;
        stop_kind = 0;
        vectors.clear();
    }
    // Taking the stop discards one that a test left pending, as StepExecStopsToo does; otherwise
    // it could leak into the next test.
    void TearDown() override {
        mc6809_SetInterface(&machine);
        mc6809_SetInterruptHook(nullptr);
        mc6809_TakeStop();
    }

    // These fields are static because the callbacks are plain functions with no fixture pointer to
    // reach them through.
    static inline MC6809_INTERFACE machine{};
    static inline int stop_at = -1;   // the fetch address that stops
    static inline int stop_kind = 0;  // 1 before the instruction, 0 after it
    static inline std::vector<int> vectors;

    // Reads first and stops second, so the buffer is filled even when stop_kind is 0 and the
    // instruction still has to run from it.
    static void stopping_fetch(int address, uint8_t* buffer) {
        machine.FetchInstr(address, buffer);
        if (address == stop_at)
            mc6809_StopExec(stop_kind);
    }
    void wrap() {
        MC6809_INTERFACE i = machine;
        i.FetchInstr = stopping_fetch;
        mc6809_SetInterface(&i);
    }
};

// LDA #$11, LDB #$22, NOP, BRA to itself.
void program() { poke(0x1000, {0x86, 0x11, 0xC6, 0x22, 0x12, 0x20, 0xFE}); }

TEST_F(DebugHooks, SwappingCallbacksKeepsClockTimerAndRegisters) {
    testbus::set({.a = 7, .pc = 0x1000});
    MC6809_REGS t{};
    t.cpu_clock = 500;
    t.cpu_timer = 900;
    // The mask limits the write to clock and timer. The other fields of t are zero and would wipe
    // A and PC if they were taken too.
    mc6809_SetRegs(&t, MC6809_REG_CLOCK | MC6809_REG_TIMER);
    wrap();
    const MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.cpu_clock, 500u);
    EXPECT_EQ(r.cpu_timer, 900u);
    EXPECT_EQ(r.ar, 7);
    MC6809_INTERFACE now{};
    mc6809_GetInterface(&now);
    EXPECT_EQ(now.FetchInstr, &stopping_fetch);
    EXPECT_EQ(now.LoadByte, machine.LoadByte);
}

TEST_F(DebugHooks, StopBeforeLeavesTheInstructionUnrunAndResumes) {
    program();
    testbus::set({.pc = 0x1000});
    wrap();
    stop_at = 0x1002;
    stop_kind = 1;
    EXPECT_EQ(mc6809_TimeExec(1000), 2) << "LDA, then the step whose fetch was discarded";
    EXPECT_EQ(mc6809_TakeStop(), 1);
    // Taking a stop also clears it, so the second call returns 0.
    EXPECT_EQ(mc6809_TakeStop(), 0);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x1002);
    EXPECT_EQ(r.ar, 0x11);
    EXPECT_EQ(r.br, 0);
    EXPECT_EQ(r.cpu_clock, 2u) << "the unrun LDB costs nothing";

    // Without this the fetch at 0x1002 would stop again and LDB would never run.
    stop_at = -1;
    // The limit is an absolute clock value, here 2 + 3 = 5. LDB ends at 4, still below it, so NOP
    // starts and ends at 6: the last instruction may overrun the limit.
    mc6809_TimeExec(r.cpu_clock + 3);
    r = testbus::get();
    EXPECT_EQ(r.br, 0x22);
    EXPECT_EQ(r.pc, 0x1005);
    EXPECT_EQ(r.cpu_clock, 6u) << "LDB and NOP, as if no stop had come";
}

TEST_F(DebugHooks, StopAfterCompletesTheInstruction) {
    program();
    testbus::set({.pc = 0x1000});
    wrap();
    stop_at = 0x1002;
    stop_kind = 0;
    mc6809_TimeExec(1000);
    EXPECT_EQ(mc6809_TakeStop(), 1);
    const MC6809_REGS r = testbus::get();
    // With kind 0 the LDB fetched at the stop address still runs: PC moves to 0x1004 and the clock
    // reaches 2 + 2 = 4.
    EXPECT_EQ(r.br, 0x22);
    EXPECT_EQ(r.pc, 0x1004);
    EXPECT_EQ(r.cpu_clock, 4u);
}

TEST_F(DebugHooks, StepExecStopsToo) {
    program();
    testbus::set({.pc = 0x1000});
    wrap();
    stop_at = 0x1004;
    stop_kind = 1;
    EXPECT_EQ(mc6809_StepExec(10), 4) << "LDA and LDB, then the stop before NOP";
    EXPECT_EQ(testbus::get().pc, 0x1004);
}

TEST_F(DebugHooks, InterruptHookSeesEachEntryBeforeTheHandlersFetch) {
    // The IRQ vector is stored high byte first, so these bytes send the handler to 0x2000.
    poke(0xFFF8, {0x20, 0x00});
    poke(0x2000, {0x3B});  // RTI
    program();
    testbus::set({.s = 0x8000, .pc = 0x1004});
    mc6809_SetInterruptHook([](int vector) {
        vectors.push_back(vector);
        EXPECT_EQ(testbus::get().pc, 0x2000);
        EXPECT_EQ(testbus::log.back().kind, Access::LoadWord) << "before the handler is fetched";
    });
    mc6809_irq = 1;
    mc6809_StepExec(1);
    mc6809_irq = 0;
    EXPECT_EQ(vectors, std::vector<int>{0xFFF8});
    // A null hook detaches the recorder, so the second interrupt must leave the list at one entry.
    mc6809_SetInterruptHook(nullptr);
    mc6809_irq = 1;
    mc6809_StepExec(2);
    EXPECT_EQ(vectors.size(), 1u);
}

}  // namespace
