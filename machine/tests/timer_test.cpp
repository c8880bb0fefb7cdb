// The MC6846 timer driven through its registers while the processor spins
// with interrupts masked.
#include "fixture.h"
#include "machine/registers.h"

namespace machine_test {
namespace {

class Timer : public machine_test {
protected:
    // Latch first (this starts the count in the continuous mode), then control.
    static void program(int latch, int control) {
        write(0xE7C6, latch >> 8);
        write(0xE7C7, latch & 0xFF);
        write(0xE7C5, control);
    }
    static int count() { return read(0xE7C6) * 256 + read(0xE7C7); }
    static bool flag() { return (mc6846.csr & 0x01) != 0; }
};

TEST_F(Timer, CountsDownOncePerCycleAndRestartsInContinuousMode) {
    program(1000, 0x40);
    run_cycles(300);
    EXPECT_NEAR(count(), 700, 3);
    EXPECT_FALSE(flag());
    run_cycles(710);
    EXPECT_TRUE(flag());
    EXPECT_EQ(mc6846.csr, 0x81);
    EXPECT_EQ(mc6809_irq, 1);
    EXPECT_NEAR(count(), 1000 - 10, 4);  // already counting the next period
    EXPECT_FALSE(flag());
    run_cycles(1000);
    EXPECT_TRUE(flag());
}

TEST_F(Timer, PrescalerCountsEveryEightCycles) {
    program(100, 0x44);
    run_cycles(400);
    EXPECT_NEAR(count(), 50, 1);
    run_cycles(390);
    EXPECT_FALSE(flag());
    run_cycles(20);
    EXPECT_TRUE(flag());
}

TEST_F(Timer, HighByteReadClearsTheFlagAndLowByteReadDoesNot) {
    program(50, 0x40);
    run_cycles(60);
    ASSERT_TRUE(flag());
    read(0xE7C7);
    EXPECT_TRUE(flag());
    EXPECT_EQ(mc6809_irq, 1);
    read(0xE7C6);
    EXPECT_EQ(mc6846.csr, 0x00);
    EXPECT_EQ(mc6809_irq, 0);
}

TEST_F(Timer, FlagWithoutInterruptEnableRaisesNoIrq) {
    program(50, 0x00);
    run_cycles(60);
    EXPECT_EQ(mc6846.csr, 0x01);
    EXPECT_EQ(mc6809_irq, 0);
}

// The interrupt follows the enable bit even when the flag was set before.
TEST_F(Timer, ControlWriteRecomputesTheInterruptOverASetFlag) {
    program(50, 0x40);
    run_cycles(60);
    ASSERT_EQ(mc6846.csr, 0x81);
    write(0xE7C5, 0x00);
    EXPECT_EQ(mc6846.csr, 0x01);
    EXPECT_EQ(mc6809_irq, 0);
    write(0xE7C5, 0x40);
    EXPECT_EQ(mc6846.csr, 0x81);
    EXPECT_EQ(mc6809_irq, 1);
}

TEST_F(Timer, StoppingModeTimesOutOnceAndThenReadsZero) {
    program(100, 0x60);
    run_cycles(110);
    ASSERT_TRUE(flag());
    EXPECT_EQ(read(0xE7C7), 0);
    EXPECT_TRUE(flag());
    EXPECT_EQ(read(0xE7C6), 0);
    EXPECT_FALSE(flag());
    run_cycles(1000);
    EXPECT_FALSE(flag());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(mc6846.tcr, 0x60);
}

TEST_F(Timer, InternalResetHoldsTheTimerAndReadsBackTheLatch) {
    program(0x1234, 0x41);
    EXPECT_EQ(read(0xE7C6), 0x12);
    EXPECT_EQ(read(0xE7C7), 0x34);
    run_cycles(0x2000);
    EXPECT_FALSE(flag());
    // A latch write in the continuous mode leaves the reset state and starts.
    write(0xE7C7, 0x10);
    EXPECT_EQ(mc6846.tcr, 0x40);
    run_cycles(0x1220);
    EXPECT_TRUE(flag());
}

TEST_F(Timer, LatchWriteInOtherModesWaitsForTheNextTimeOut) {
    program(1000, 0x50);
    run_cycles(500);
    write(0xE7C6, 0);
    write(0xE7C7, 10);
    EXPECT_NEAR(count(), 500, 3);  // not restarted
    run_cycles(510);
    ASSERT_TRUE(flag());
    read(0xE7C6);
    run_cycles(12);
    EXPECT_TRUE(flag());  // the next period uses the new latch
}

TEST_F(Timer, LatchZeroTimesOutBeforeEveryInstruction) {
    program(0, 0x00);
    for (int i = 0; i < 5; i++) {
        read(0xE7C6);
        ASSERT_FALSE(flag());
        mc6809_StepExec(1);
        ASSERT_TRUE(flag());
    }
}

TEST_F(Timer, WordAccessesReachTheLatchAndCountHighByteFirst) {
    // STD $E7C6: the high byte lands first, so the low byte starts the count.
    write_word(0xE7C6, 1000);
    EXPECT_EQ(mc6846.tmsb * 256 + mc6846.tlsb, 1000);
    write(0xE7C5, 0x40);
    run_cycles(1010);
    ASSERT_TRUE(flag());
    // LDD $E7C6: the high-byte read clears the flag and the IRQ.
    EXPECT_NEAR(read_word(0xE7C6), 1000 - 10, 4);
    EXPECT_FALSE(flag());
    EXPECT_EQ(mc6809_irq, 0);
}

TEST_F(Timer, ColdResetStopsTheTimer) {
    program(100, 0x40);
    to7_ColdReset();
    run_cycles(500);
    EXPECT_FALSE(flag());
    EXPECT_EQ(mc6846.tcr, 0);
}

}  // namespace
}  // namespace machine_test
