// Registers, condition codes, the step loop, the timer, interrupts and traps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bus.h"

using testbus::memory;
using testbus::poke;

namespace {

constexpr int CC_E = 0x80, CC_F = 0x40, CC_H = 0x20, CC_I = 0x10, CC_N = 0x08, CC_Z = 0x04,
              CC_V = 0x02, CC_C = 0x01;

// Each test starts from testbus::reset: memory, registers and clock at 0, the timer disarmed, the
// IRQ line low and fetches going through the logged callback. Tests that set no PC therefore run
// the code they poke at address 0.
class Core : public ::testing::Test {
protected:
    void SetUp() override { testbus::reset(); }
    static int fetches() {
        int n = 0;
        for (const auto& c : testbus::log) n += c.kind == Access::Fetch;
        return n;
    }
};

// setcc spreads CC over several values (res, sign, ovfl, h1, h2 and ccrest) and getcc builds it
// back from the flags. All 256 bytes are tried because the bits have to stay independent, even in
// pairs such as N with Z, which no single result gives.
TEST_F(Core, EveryCcByteSurvivesSetAndGet) {
    for (int c = 0; c < 256; ++c) {
        testbus::set({.cc = c});
        EXPECT_EQ(testbus::get().cc, c) << "cc " << c;
    }
}

TEST_F(Core, InitKeepsRegistersAndResetsClockAndTimer) {
    testbus::set({.a = 0x12, .x = 0x3456, .pc = 0x1000, .cc = 0x2F});
    MC6809_REGS r{};
    // Clock and timer get other values first, so that 0 and disarmed afterwards can only come from
    // mc6809_Init.
    r.cpu_clock = 99;
    r.cpu_timer = 5;
    mc6809_SetRegs(&r, MC6809_REG_CLOCK | MC6809_REG_TIMER);
    mc6809_irq = 1;
    // Null callbacks will do, as mc6809_Init copies the table without calling into it.
    static const MC6809_INTERFACE unused{};
    mc6809_Init(&unused);
    MC6809_REGS after = testbus::get();
    EXPECT_EQ(after.ar, 0x12);
    EXPECT_EQ(after.xr, 0x3456);
    EXPECT_EQ(after.pc, 0x1000);
    EXPECT_EQ(after.cc, 0x2F);
    EXPECT_EQ(after.cpu_clock, 0u);
    EXPECT_EQ(after.cpu_timer, MC6809_TIMER_DISARMED);
    // The IRQ line is outside what mc6809_Init sets, so a line raised before it stays raised.
    EXPECT_EQ(mc6809_irq, 1);
}

TEST_F(Core, ResetLoadsPcSetsIAndFAndKeepsTheRest) {
    poke(0xFFFE, {0xE8, 0x00});
    testbus::set({.a = 1, .b = 2, .dp = 0x5A, .x = 3, .y = 4, .u = 5, .s = 6, .pc = 0x1234,
                  .cc = CC_E | CC_H | CC_N | CC_Z | CC_V | CC_C});
    MC6809_REGS t{};
    t.cpu_clock = 1000;
    t.cpu_timer = 2000;
    mc6809_SetRegs(&t, MC6809_REG_CLOCK | MC6809_REG_TIMER);
    mc6809_irq = 1;
    mc6809_Reset();
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0xE800);
    EXPECT_EQ(r.dp, 0);
    EXPECT_EQ(r.cc, 0xFF);
    EXPECT_EQ(r.ar, 1);
    EXPECT_EQ(r.br, 2);
    EXPECT_EQ(r.xr, 3);
    EXPECT_EQ(r.yr, 4);
    EXPECT_EQ(r.ur, 5);
    EXPECT_EQ(r.sr, 6);
    EXPECT_EQ(r.cpu_clock, 1000u);
    EXPECT_EQ(r.cpu_timer, 2000u);
    EXPECT_EQ(mc6809_irq, 0);
    // The whole log is compared, fetches included: reset reads its vector as one word and executes
    // nothing.
    std::vector<BusCall> expected = {{Access::LoadWord, 0xFFFE, 0xE800, 0}};
    EXPECT_EQ(testbus::log, expected);
}

TEST_F(Core, SetRegsLoadsOnlyMaskedFields) {
    // Each field after CC holds its own position, 1 to 10, so a value that lands in the wrong
    // register shows up: B must get 3, U 6 and the timer 10.
    MC6809_REGS all{0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    testbus::set({});
    mc6809_SetRegs(&all, MC6809_REG_B | MC6809_REG_U | MC6809_REG_TIMER);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.br, 3);
    EXPECT_EQ(r.ur, 6);
    EXPECT_EQ(r.cpu_timer, 10u);
    EXPECT_EQ(r.ar, 0);
    EXPECT_EQ(r.cc, 0);
    EXPECT_EQ(r.pc, 0);
    EXPECT_EQ(r.cpu_clock, 0u);
}

// ---- step counting ----

int timer_calls;
uint64_t timer_seen_at;
int timer_fetches_seen;
// The data pointer serves as a flag: non-null makes the callback disarm the timer, null leaves the
// deadline as it is, so it is due again at the next step. The counters are not cleared by reset,
// so a test that checks timer_calls sets it to 0 first.
void count_timer(void* data) {
    ++timer_calls;
    timer_seen_at = mc6809_clock();
    timer_fetches_seen = int(testbus::log.size());
    if (data) mc6809_SetTimer(MC6809_TIMER_DISARMED, nullptr, nullptr);
}

// mc6809_StepExec takes a number of steps but returns the cycles they used, here 2 for NOP and 3
// for LDX. With no steps it returns 0 and fetches nothing.
TEST_F(Core, StepExecCountsCyclesNotSteps) {
    poke(0, {0x12, 0x8E, 0x12, 0x34});  // NOP; LDX #$1234
    EXPECT_EQ(mc6809_StepExec(0), 0);
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(mc6809_StepExec(1), 2);
    EXPECT_EQ(mc6809_StepExec(1), 3);
    EXPECT_EQ(testbus::get().xr, 0x1234);
}

TEST_F(Core, StepExecZeroSkipsADueTimer) {
    timer_calls = 0;
    // Due at once, since the clock is 0 as well, but the deadline is tested inside a step and zero
    // steps never get there.
    mc6809_SetTimer(0, count_timer, nullptr);
    EXPECT_EQ(mc6809_StepExec(0), 0);
    EXPECT_EQ(timer_calls, 0);
}

TEST_F(Core, TimeExecInThePastDoesNothing) {
    timer_calls = 0;
    MC6809_REGS t{};
    t.cpu_clock = 50;
    mc6809_SetRegs(&t, MC6809_REG_CLOCK);
    mc6809_SetTimer(10, count_timer, nullptr);
    // The target is exclusive: at clock 50 a target of 50 is already reached. The loop ends before
    // its first step, so even the timer overdue since 10 is not called.
    EXPECT_EQ(mc6809_TimeExec(50), 0);
    EXPECT_EQ(mc6809_TimeExec(7), 0);
    EXPECT_EQ(timer_calls, 0);
    EXPECT_TRUE(testbus::log.empty());
    EXPECT_EQ(mc6809_clock(), 50u);
}

TEST_F(Core, TimeExecOneCycleAheadRunsOneStep) {
    poke(0, {0xBE, 0x00, 0x00});  // LDX >$0000, 6 cycles
    // An instruction is never cut short. The clock, 0, is below the target, 1, so all 6 cycles run
    // and the slice ends 5 past its target.
    EXPECT_EQ(mc6809_TimeExec(mc6809_clock() + 1), 1);
    EXPECT_EQ(mc6809_clock(), 6u);
}

TEST_F(Core, ZeroCycleIllegalOpcodeCountsAsItsOwnStep) {
    poke(0, {0x05, 0x12});  // illegal (0 cycles); NOP
    // The illegal opcode leaves the clock at 0, still below the target, so the loop goes on to the
    // NOP and both count as steps.
    EXPECT_EQ(mc6809_TimeExec(1), 2);
    EXPECT_EQ(testbus::get().pc, 2);
    EXPECT_EQ(mc6809_clock(), 2u);
}

TEST_F(Core, OvershootIsAbsorbedByAbsoluteTargets) {
    poke(0, {0x20, 0xFE});  // BRA * (3 cycles)
    // Four branches begin at 0, 3, 6 and 9 and end at 12, two past the target. The next slice
    // starts from 12, so it needs only three more to pass 20, and the overshoot does not add up
    // from slice to slice.
    EXPECT_EQ(mc6809_TimeExec(10), 4);
    EXPECT_EQ(mc6809_clock(), 12u);
    EXPECT_EQ(mc6809_TimeExec(20), 3);
    EXPECT_EQ(mc6809_clock(), 21u);
}

TEST_F(Core, PrefixedInstructionIsOneStep) {
    poke(0, {0x10, 0x8E, 0x12, 0x34, 0x12});  // LDY #$1234; NOP
    // One step of 4 cycles covers the prefix and the opcode behind it; the NOP at 4 is not
    // reached.
    EXPECT_EQ(mc6809_TimeExec(1), 1);
    EXPECT_EQ(mc6809_clock(), 4u);
    EXPECT_EQ(testbus::get().yr, 0x1234);
    EXPECT_EQ(testbus::get().pc, 4);
}

// ---- timer ----

TEST_F(Core, TimerDueNowFiresBeforeTheInstruction) {
    poke(0, {0x12, 0x12, 0x12});
    timer_calls = 0;
    mc6809_SetTimer(0, count_timer, &timer_calls);  // the callback disarms it
    mc6809_StepExec(1);
    EXPECT_EQ(timer_calls, 1);
    EXPECT_EQ(timer_seen_at, 0u);
    // The log was still empty when the callback ran, so the timer is served before the instruction
    // is fetched.
    EXPECT_EQ(timer_fetches_seen, 0);
    // Two more steps without a call show that the callback's disarming holds.
    mc6809_StepExec(2);
    EXPECT_EQ(timer_calls, 1);
}

// The deadline is compared with >=, so once passed it stays due, and the callback runs before each
// step until something moves it.
TEST_F(Core, TimerLeftArmedFiresBeforeEveryStep) {
    poke(0, {0x12, 0x12, 0x12, 0x12});
    timer_calls = 0;
    mc6809_SetTimer(3, count_timer, nullptr);  // leaves the deadline as it is
    mc6809_StepExec(4);                        // clock 0, 2, 4, 6: due at the last two
    EXPECT_EQ(timer_calls, 2);
    EXPECT_EQ(timer_seen_at, 6u);
}

TEST_F(Core, TimerArmedWithoutCallbackIsHarmless) {
    poke(0, {0x12});
    // A null callback is replaced by one that does nothing, so the deadline, due at once, still
    // has a function to call.
    mc6809_SetTimer(0, nullptr, nullptr);
    EXPECT_EQ(mc6809_StepExec(1), 2);
}

// ---- interrupts ----

// IRQ vector $FFF8 -> $2000, where the handler starts with NOP.
void irq_fixture() {
    poke(0xFFF8, {0x20, 0x00});
    poke(0x2000, {0x12});
}

TEST_F(Core, IrqIsMaskedByI) {
    irq_fixture();
    poke(0x1000, {0x12});
    testbus::set({.s = 0x0800, .pc = 0x1000, .cc = CC_I});
    // Writing the variable is enough before a run. From inside a slice mc6809_SetIrq is needed,
    // because it also moves run_limit, which ends the fast loop.
    mc6809_irq = 1;
    EXPECT_EQ(mc6809_StepExec(1), 2);
    EXPECT_EQ(testbus::get().pc, 0x1001);
    EXPECT_EQ(testbus::get().sr, 0x0800);
}

TEST_F(Core, IrqEntryAfterAndccStacksEverythingIn19Cycles) {
    irq_fixture();
    poke(0x1000, {0x1C, 0xEF, 0x12});  // ANDCC #$EF; NOP
    testbus::set({.a = 0xAA, .b = 0xBB, .dp = 0xDD, .x = 0x1111, .y = 0x2222, .u = 0x3333,
                  .s = 0x0800, .pc = 0x1000, .cc = CC_I | CC_F | CC_C});
    mc6809_irq = 1;
    EXPECT_EQ(mc6809_StepExec(1), 3);  // ANDCC: I was still set at this step
    // Drops the fetch and operand read of ANDCC, so the list below starts with the interrupt's
    // first push.
    testbus::log.clear();
    EXPECT_EQ(mc6809_StepExec(1), 19 + 2);  // entry plus the handler's NOP
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x2001);
    EXPECT_EQ(r.sr, 0x0800 - 12);
    EXPECT_EQ(r.cc, CC_E | CC_F | CC_I | CC_C);
    // The stacked PC is 0x1002, the NOP that the interrupt held off. Four words and four bytes
    // make the 12 by which S drops, and the vector is read after the last push.
    std::vector<BusCall> expected = {
        {Access::StoreWord, 0x07FE, 0x1002, 0}, {Access::StoreWord, 0x07FC, 0x3333, 0},
        {Access::StoreWord, 0x07FA, 0x2222, 0}, {Access::StoreWord, 0x07F8, 0x1111, 0},
        {Access::StoreByte, 0x07F7, 0xDD, 0},   {Access::StoreByte, 0x07F6, 0xBB, 0},
        {Access::StoreByte, 0x07F5, 0xAA, 0},   {Access::StoreByte, 0x07F4, CC_E | CC_F | CC_C, 0},
        {Access::LoadWord, 0xFFF8, 0x2000, 0},
    };
    EXPECT_EQ(testbus::data_calls(), expected);
    // The handler's fetch comes after the vector read, in the same step.
    ASSERT_FALSE(testbus::log.empty());
    EXPECT_EQ(testbus::log.back().kind, Access::Fetch);
    EXPECT_EQ(testbus::log.back().address, 0x2000);
}

TEST_F(Core, IrqLineIsLevelSensitive) {
    irq_fixture();
    poke(0x2000, {0x1C, 0xEF});  // the handler clears I without releasing the line
    testbus::set({.s = 0x0800, .pc = 0x1000});
    mc6809_irq = 1;
    mc6809_StepExec(1);
    EXPECT_EQ(testbus::get().sr, 0x0800 - 12);
    mc6809_StepExec(1);
    EXPECT_EQ(testbus::get().sr, 0x0800 - 24);
}

TEST_F(Core, RtiAfterIrqRestoresEveryRegisterIn15Cycles) {
    irq_fixture();
    poke(0x2000, {0x3B});  // RTI
    poke(0x1000, {0x12});
    testbus::set({.a = 0xAA, .b = 0xBB, .dp = 0xDD, .x = 0x1111, .y = 0x2222, .u = 0x3333,
                  .s = 0x0800, .pc = 0x1000, .cc = CC_N | CC_V});
    mc6809_irq = 1;
    // Entry and RTI fall in one step, because the step goes on to execute the handler's first
    // instruction. RTI pulls 12 bytes at a cycle each, which leaves 3 of its 15 for the opcode.
    EXPECT_EQ(mc6809_StepExec(1), 19 + 15);
    mc6809_irq = 0;
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x1000);
    EXPECT_EQ(r.sr, 0x0800);
    EXPECT_EQ(r.cc, CC_E | CC_N | CC_V);
    EXPECT_EQ(r.ar, 0xAA);
    EXPECT_EQ(r.br, 0xBB);
    EXPECT_EQ(r.dp, 0xDD);
    EXPECT_EQ(r.xr, 0x1111);
    EXPECT_EQ(r.yr, 0x2222);
    EXPECT_EQ(r.ur, 0x3333);
}

TEST_F(Core, RtiWithEClearPullsOnlyCcAndPc) {
    // A short frame: CC with only Z set, so E is clear, then the PC 0x1234.
    poke(0x0100, {CC_Z, 0x12, 0x34});
    poke(0x1000, {0x3B});
    testbus::set({.a = 7, .s = 0x0100, .pc = 0x1000});
    // 3 for the opcode, 1 for CC and 2 for PC. S moves by the same three bytes, and A keeps its 7
    // because nothing was pulled into it.
    EXPECT_EQ(mc6809_StepExec(1), 6);
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x1234);
    EXPECT_EQ(r.sr, 0x0103);
    EXPECT_EQ(r.cc, CC_Z);
    EXPECT_EQ(r.ar, 7);
    std::vector<BusCall> expected = {{Access::LoadByte, 0x0100, CC_Z, 0},
                                     {Access::LoadWord, 0x0101, 0x1234, 0}};
    EXPECT_EQ(testbus::data_calls(), expected);
}

struct SwiCase {
    const char* name;
    std::vector<int> bytes;
    int vector;
    int cycles;
    int length;
    bool masks;
};

// The undocumented $3E is SWI through the reset vector, without SWI's masking.
TEST_F(Core, SoftwareInterrupts) {
    const SwiCase cases[] = {
        {"SWI", {0x3F}, 0xFFFA, 19, 1, true},
        {"SWI2", {0x10, 0x3F}, 0xFFF4, 20, 2, false},
        {"SWI3", {0x11, 0x3F}, 0xFFF2, 20, 2, false},
        {"XRES", {0x3E}, 0xFFFE, 19, 1, false},
    };
    for (const auto& c : cases) {
        for (const int cc : {CC_C, CC_I | CC_F | CC_N}) {
            SCOPED_TRACE(std::string(c.name) + " from cc " + std::to_string(cc));
            // SetUp runs once for the whole test, so each combination needs its own reset.
            testbus::reset();
            poke(c.vector, {0x30, 0x00});
            for (size_t i = 0; i < c.bytes.size(); ++i) memory[0x1000 + i] = uint8_t(c.bytes[i]);
            testbus::set({.a = 0xA1, .b = 0xB2, .dp = 0xD3, .x = 0x1111, .y = 0x2222, .u = 0x3333,
                          .s = 0x0800, .pc = 0x1000, .cc = cc});
            EXPECT_EQ(mc6809_StepExec(1), c.cycles);
            MC6809_REGS r = testbus::get();
            EXPECT_EQ(r.pc, 0x3000);
            EXPECT_EQ(r.sr, 0x0800 - 12);
            const int pc_after = 0x1000 + c.length;
            // CC pushed with E set, before I and F change; then A B DP X Y U PC.
            const int frame[] = {CC_E | cc, 0xA1, 0xB2, 0xD3, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33,
                                 pc_after >> 8, pc_after & 0xFF};
            // The frame is read upwards from the final S, 0x0800 - 12 = 0x07F4, so CC comes first
            // and the low byte of PC last.
            for (int i = 0; i < 12; ++i) EXPECT_EQ(memory[0x07F4 + i], frame[i]) << "stacked byte " << i;
            EXPECT_EQ(r.cc, CC_E | cc | (c.masks ? CC_I | CC_F : 0));
            EXPECT_EQ(r.ar, 0xA1);
            EXPECT_EQ(r.ur, 0x3333);
        }
    }
}

TEST_F(Core, Swi3ReturnsAfterBothBytes) {
    poke(0xFFF2, {0x30, 0x00});
    poke(0x3000, {0x3B});              // RTI
    poke(0x1000, {0x11, 0x3F, 0x4C});  // SWI3; INCA
    testbus::set({.a = 1, .s = 0x0800, .pc = 0x1000});
    // The three steps are SWI3, RTI and INCA. The pushed PC has to be 0x1002: with 0x1001 the 0x3F
    // would run again, as a plain SWI, and A would stay 1.
    mc6809_StepExec(3);
    EXPECT_EQ(testbus::get().ar, 2);
    EXPECT_EQ(testbus::get().pc, 0x1003);
}

// ---- trap ----

MC6809_REGS trap_seen;
int trap_return;
// Copies the record before changing it, so tests can check what the callback was given. It then
// edits B, which must reach the processor, and the clock and timer, which must not.
int trap_edit_b(MC6809_REGS* r) {
    trap_seen = *r;
    r->br = 0x42;
    r->cpu_clock = 12345;
    r->cpu_timer = 0;
    return trap_return;
}

TEST_F(Core, TrapReturningNopResumesAfterTheTrapByte) {
    testbus::on_trap = trap_edit_b;
    trap_return = 0x12;
    poke(0x1000, {0x02, 0x12});
    testbus::set({.a = 9, .pc = 0x1000, .cc = CC_N | CC_C});
    // The cost is that of the NOP the callback returned.
    EXPECT_EQ(mc6809_StepExec(1), 2);
    EXPECT_EQ(trap_seen.pc, 0x1001);
    EXPECT_EQ(trap_seen.cc, CC_N | CC_C);
    EXPECT_EQ(trap_seen.ar, 9);
    EXPECT_EQ(trap_seen.cpu_clock, 0u);  // the trap itself costs nothing
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x1001);
    EXPECT_EQ(r.br, 0x42);
    EXPECT_EQ(r.cpu_clock, 2u);  // the record's clock and timer are not loaded back
    // Had the 0 from the record been loaded, the timer would now be armed and overdue.
    EXPECT_EQ(r.cpu_timer, MC6809_TIMER_DISARMED);
}

TEST_F(Core, TrapReplacementTakesItsOperandsAfterTheTrapByte) {
    testbus::on_trap = trap_edit_b;
    trap_return = 0x86;  // LDA immediate
    poke(0x1000, {0x02, 0x5A, 0x12});
    testbus::set({.pc = 0x1000});
    // The replacement LDA finds its operand in the byte after the trap, 0x1001, as if its opcode
    // had stood at 0x1000. PC ends at 0x1002.
    EXPECT_EQ(mc6809_StepExec(1), 2);
    EXPECT_EQ(testbus::get().ar, 0x5A);
    EXPECT_EQ(testbus::get().pc, 0x1002);
    std::vector<BusCall> expected = {{Access::LoadByte, 0x1001, 0x5A, 0}};
    EXPECT_EQ(testbus::data_calls(), expected);
}

TEST_F(Core, TrapReturningBplBranchesWithTheFollowingOffset) {
    testbus::on_trap = trap_edit_b;
    trap_return = 0x2A;
    poke(0x1000, {0x02, 0x10});
    testbus::set({.pc = 0x1000});
    // BPL is taken because N is clear. The offset counts from the end of the two bytes: 0x1002 +
    // 0x10 = 0x1012.
    EXPECT_EQ(mc6809_StepExec(1), 3);
    EXPECT_EQ(testbus::get().pc, 0x1012);
}

int trap_move_pc(MC6809_REGS* r) {
    r->pc = 0x4001;
    r->cc = CC_Z;
    return 0x12;
}

TEST_F(Core, TrapCallbackMovesExecutionThroughTheRecord) {
    testbus::on_trap = trap_move_pc;
    poke(0x1000, {0x02});
    testbus::set({.pc = 0x1000});
    mc6809_StepExec(1);
    // PC stays exactly where the record put it: the NOP has no operands, and its opcode does not
    // move PC a second time.
    EXPECT_EQ(testbus::get().pc, 0x4001);
    EXPECT_EQ(testbus::get().cc, CC_Z);
}

int trap_bad_opcode(MC6809_REGS*) { return 0x112; }

TEST_F(Core, TrapReturnValueIsTakenAsAPageZeroOpcode) {
    testbus::on_trap = trap_bad_opcode;
    poke(0x1000, {0x02});
    testbus::set({.pc = 0x1000});
    EXPECT_EQ(mc6809_StepExec(1), 2);  // $112 runs as $12, NOP
    EXPECT_EQ(testbus::get().pc, 0x1001);
}

// ---- clock seen by the callbacks ----

TEST_F(Core, CallbacksSeeBaseAndAddressingCycles) {
    poke(0x1000, {0xA6, 0x94});  // LDA [,X]
    poke(0x0200, {0x03, 0x00});
    testbus::set({.x = 0x0200, .pc = 0x1000});
    mc6809_StepExec(1);
    auto calls = testbus::data_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, Access::LoadWord);
    EXPECT_EQ(calls[0].clock, 4u + 3u);  // base 4, indirect ,R 3
    EXPECT_EQ(calls[1].kind, Access::LoadByte);
    EXPECT_EQ(calls[1].address, 0x0300);
    // Same clock as the pointer read: the cycles for base and addressing are counted before the
    // first access, and none are added between the two.
    EXPECT_EQ(calls[1].clock, 7u);
}

}  // namespace

namespace {

// ---- timer and IRQ changed from inside a slice ----

std::vector<uint64_t> fired_at;
uint64_t rearm_step;
// The next deadline counts from the clock at the call, not from the deadline that was missed, so
// any lateness carries over into the following ones.
void rearm_timer(void*) {
    fired_at.push_back(mc6809_clock());
    mc6809_SetTimer(mc6809_clock() + rearm_step, rearm_timer, nullptr);
}

// The list of firing times is a global that testbus::reset does not know about, so it is cleared
// here as well.
class Slice : public ::testing::Test {
protected:
    void SetUp() override {
        testbus::reset();
        fired_at.clear();
    }
};

TEST_F(Slice, TimerReArmedByItsCallbackFiresAgainInTheSameSlice) {
    for (int i = 0; i < 64; i += 2) poke(i, {0x20, 0x00});  // BRA +0, 3 cycles each
    rearm_step = 10;
    mc6809_SetTimer(5, rearm_timer, nullptr);
    mc6809_TimeExec(40);  // clock 0, 3, 6, ... 39, 42
    // The deadline 5 is met at 6, the next, 16, at 18, and 28 at 30. The one after is 40, but the
    // step that starts at 39 ends at 42, past the end of the slice.
    EXPECT_EQ(fired_at, (std::vector<uint64_t>{6, 18, 30}));
}

// Runs of millions of cycles, from a clock past 32 bits, fire the timer and
// end exactly where the instruction boundaries fall, in slices as in steps.
TEST_F(Slice, LongRunsFromA64BitClockKeepEveryCycle) {
    poke(0x1000, {0x20, 0xFE});  // BRA to itself, 3 cycles
    // 256 cycles below a multiple of 2^32, so the low 32 bits wrap early in the run.
    constexpr uint64_t start = 0x1'FFFF'FF00;
    constexpr uint64_t length = 3'000'000;
    rearm_step = 100'003;
    // The first clock at or after t at which an instruction begins, found by rounding up to a
    // multiple of 3 from the start: start + 7 gives start + 9.
    auto boundary = [](uint64_t t) { return t <= start ? start : start + (t - start + 2) / 3 * 3; };

    for (bool in_slices : {true, false}) {
        SCOPED_TRACE(in_slices ? "slices" : "steps");
        // Both loops stop at the first total that reaches 3,000,000: 150 slices of 20,011 cycles,
        // or three calls of 400,000 steps at 3 cycles each.
        const uint64_t end = boundary(in_slices ? start + 150 * 20'011 : start + 3 * 1'200'000);
        std::vector<uint64_t> expected;
        // Repeats what rearm_timer does: each firing is the first boundary at or after the last
        // one plus rearm_step. One that falls on the end itself is left out, as no step begins
        // there.
        for (uint64_t c = boundary(start + 7); c < end; c = boundary(c + rearm_step)) expected.push_back(c);
        fired_at.clear();
        MC6809_REGS r = testbus::get();
        r.pc = 0x1000;
        r.cpu_clock = start;
        mc6809_SetRegs(&r, MC6809_REG_PC | MC6809_REG_CLOCK);
        mc6809_SetTimer(start + 7, rearm_timer, nullptr);
        if (in_slices) {
            // The targets are absolute, so a slice that overshoots does not push the later ones
            // back.
            for (uint64_t t = start; t < start + length;) mc6809_TimeExec(t += 20'011);
        } else {
            uint64_t ran = 0;
            while (ran < length) ran += uint64_t(mc6809_StepExec(400'000));
            EXPECT_EQ(ran % 3, 0u);
        }
        EXPECT_EQ(fired_at, expected);
        EXPECT_EQ(mc6809_clock(), end);
        EXPECT_EQ(testbus::get().cpu_clock, mc6809_clock());
    }
}

TEST_F(Slice, TimerArmedByAStoreIsCheckedAtTheNextStep) {
    // A store whose callback arms the timer at the current count: due before
    // the very next instruction of the same slice.
    static bool armed;
    // A lambda that becomes a plain function pointer cannot capture, hence the static flag, which
    // has to be cleared by hand.
    armed = false;
    testbus::on_store_byte = [](int, int) {
        if (!armed) mc6809_SetTimer(mc6809_clock(), rearm_timer, nullptr);
        armed = true;
    };
    rearm_step = 1000;
    poke(0, {0x97, 0x80, 0x12, 0x12, 0x12});  // STA <$80 (4); NOP; NOP; NOP
    // STA's 4 cycles are counted before its store, so the callback arms the timer at 4 and the
    // first NOP, beginning at 4, finds it due. The callback then re-arms it for 1004, outside this
    // slice, which leaves one firing.
    mc6809_TimeExec(9);
    EXPECT_EQ(fired_at, (std::vector<uint64_t>{4}));
}

TEST_F(Slice, IrqRaisedByAStoreIsTakenAtTheNextStep) {
    testbus::on_store_byte = [](int a, int) {
        // mc6809_SetIrq pulls run_limit in, so the slice leaves its fast loop after this store and
        // tests the line before the next instruction.
        if (a == 0x00E0) mc6809_SetIrq(1);
    };
    poke(0xFFF8, {0x20, 0x00});
    poke(0x2000, {0x12});
    poke(0x1000, {0x97, 0xE0, 0x12});  // STA <$E0 raises the line; NOP never runs
    testbus::set({.s = 0x0800, .pc = 0x1000});
    EXPECT_EQ(mc6809_TimeExec(5), 2);  // the store, then entry + the handler's NOP
    MC6809_REGS r = testbus::get();
    EXPECT_EQ(r.pc, 0x2001);
    // The stacked return address is that of the NOP, which shows it had not run.
    EXPECT_EQ(testbus::peek_word(0x07FE), 0x1002);
    mc6809_irq = 0;
}

}  // namespace

namespace {

// ---- slices against single steps ----

// Random code in which stores to $xx42 arm the timer $xx cycles ahead and
// stores to $xx43 flip the IRQ line; the timer callback re-arms itself in
// turn later, not at all (due again), disarmed, and at the current count.
int sweep_fired;
void sweep_timer(void*) {
    // Address -1 cannot come from the bus, so timer calls stand out in the log and their order
    // among the accesses is compared too.
    testbus::log.push_back({Access::Fetch, -1, sweep_fired, mc6809_clock()});  // marks the call
    // The first call leaves the deadline due, the second disarms, the third sets it to the present
    // clock and the fourth puts it 4 * 7 % 50 = 28 cycles ahead; then the cycle of four starts
    // again.
    switch (++sweep_fired % 4) {
    case 0: mc6809_SetTimer(mc6809_clock() + uint64_t(sweep_fired * 7 % 50), sweep_timer, nullptr); break;
    case 1: break;
    case 2: mc6809_SetTimer(MC6809_TIMER_DISARMED, nullptr, nullptr); break;
    case 3: mc6809_SetTimer(mc6809_clock(), sweep_timer, nullptr); break;
    }
    // A step calls the timer before it tests the line, so a line lowered here raises no interrupt
    // in that same step.
    if (sweep_fired % 5 == 0) mc6809_SetIrq(0);
}

// What one run leaves behind: the log, timer marks included, and the final registers with clock
// and timer.
struct Trace {
    std::vector<BusCall> calls;
    MC6809_REGS end;
};

// Builds the same memory from the same seed whichever way it is run, so any difference between two
// traces comes from slices against steps. Both ways stop at the first instruction boundary at or
// past the limit.
Trace run_sweep(uint32_t seed, bool in_slices) {
    constexpr uint64_t limit = 100000;
    testbus::reset();
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The result is 15 bits wide, 0 to 0x7FFF.
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) & 0x7FFF;
    };
    for (auto& b : memory) b = uint8_t(next());
    for (int i = 0; i < 4000; ++i) {
        int a = next() & 0xFFFF;
        // A braced list is evaluated from left to right, so the two draws come in a fixed order.
        // The high byte of the address, 0 to 0x3F, becomes the timer's distance in cycles.
        poke(a, {0xB7, next() & 0x3F, 0x42 + (next() & 1)});  // STA >$xx42 or >$xx43
    }
    testbus::on_store_byte = [](int address, int) {
        // A distance of 0 arms the timer at the present clock, which makes it due before the next
        // instruction.
        if ((address & 0xFF) == 0x42) mc6809_SetTimer(mc6809_clock() + uint64_t(address >> 8), sweep_timer, nullptr);
        if ((address & 0xFF) == 0x43) mc6809_SetIrq(!mc6809_irq);
    };
    sweep_fired = 0;
    mc6809_irq = 0;
    testbus::set({.s = 0x8000, .pc = 0x0100});
    testbus::log.clear();
    mc6809_SetTimer(30, sweep_timer, nullptr);
    if (in_slices) {
        // Uneven slice targets, the last one exactly the limit.
        for (uint64_t t = 0; t < limit;) {
            // Slices are 1 to 97 cycles long: the targets begin 1, 15, 17. The added 1 keeps the
            // loop moving when the remainder is 0.
            t = std::min(limit, t + 1 + t * 13 % 97);
            mc6809_TimeExec(t);
        }
    } else {
        while (mc6809_clock() < limit) mc6809_StepExec(1);
    }
    mc6809_irq = 0;
    return {testbus::log, testbus::get()};
}

TEST(Slices, RunExactlyAsSingleStepsWithTimerAndIrqChangingInside) {
    int fired = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        Trace steps = run_sweep(seed, false);
        Trace slices = run_sweep(seed, true);
        fired += sweep_fired;
        // Fatal, because the loop below indexes both lists by the length of the first.
        ASSERT_EQ(steps.calls.size(), slices.calls.size());
        for (size_t i = 0; i < steps.calls.size(); ++i) {
            const BusCall &a = steps.calls[i], &b = slices.calls[i];
            // BusCall's comparison leaves out the clock, so it is compared separately: an access
            // at the wrong cycle is a failure too.
            ASSERT_TRUE(a == b && a.clock == b.clock) << "call " << i << " at " << a.address << "/" << b.address
                                                      << ", clock " << a.clock << "/" << b.clock;
        }
        EXPECT_EQ(steps.end.pc, slices.end.pc);
        EXPECT_EQ(steps.end.cc, slices.end.cc);
        EXPECT_EQ(steps.end.cpu_clock, slices.end.cpu_clock);
        EXPECT_EQ(steps.end.cpu_timer, slices.end.cpu_timer);
    }
    EXPECT_GT(fired, 1000);  // the timer did take part
}

// ---- trap with an indexed replacement ----

int trap_lda_indexed(MC6809_REGS*) { return 0xA6; }

TEST_F(Core, TrapReplacementTakesItsPostByteAndOffsetAfterTheTrapByte) {
    testbus::on_trap = trap_lda_indexed;
    poke(0x1000, {0x02, 0x89, 0x01, 0x00, 0x12});  // trap, then as LDA $0100,X
    poke(0x0600, {0x5A});
    testbus::set({.x = 0x0500, .pc = 0x1000});
    // 4 for LDA and 4 for a 16-bit offset. The post-byte 0x89 and its offset follow the trap byte,
    // so the operand is at 0x0500 + 0x0100 = 0x0600 and PC ends after all four bytes.
    EXPECT_EQ(mc6809_StepExec(1), 4 + 4);
    EXPECT_EQ(testbus::get().ar, 0x5A);
    EXPECT_EQ(testbus::get().pc, 0x1004);
    std::vector<BusCall> expected = {{Access::LoadByte, 0x0600, 0x5A, 0}};
    EXPECT_EQ(testbus::data_calls(), expected);
}

}  // namespace
