// Clock requests on 64 KB of plain memory standing in for the register window.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Drives the clock requests against a plain array attached as the register window, then reads back
// what they stored. One fixture starts from registers of all ones, the other from the firmware's
// running values, so that restoring can be checked too. Attaching saves the registers and resets
// the remembered clock, so a test that plants a new starting state must attach again afterwards.
// The offsets are in bytes, halved because the array holds 16-bit words.
constexpr int kPll = 0x0910 / 2;
constexpr int kDividers = 0x091C / 2;
constexpr int kDisplay = 0x0924 / 2;

class ClockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        regs.fill(0xFFFF);
        gp2x_attach_reg_window(regs.data());
    }
    // The array dies with the fixture, so the window is detached first; otherwise a later request
    // would write to freed memory.
    void TearDown() override { gp2x_attach_reg_window(nullptr); }
    std::array<uint16_t, GP2X_REG_WINDOW_BYTES / 2> regs{};
};

TEST_F(ClockWindow, PllAndDisplayClockOfKnownClocks) {
    // For 200 MHz, 200 / 2.4576 gives 81 whole steps, so M = 73 = 0x49; with P = 1 from bit 2 up
    // and S = 0 the word is 0x4904.
    struct row {
        int mhz;
        uint16_t pll;
        uint8_t display;
    };
    // The PLL gives (M + 8) x 7.3728 MHz / 3: the request rounded down to 2.4576 MHz steps.
    constexpr row rows[] = {
        {33, 0x0504, 0x42}, {100, 0x2004, 0x47}, {200, 0x4904, 0x4E},
        {260, 0x6104, 0x52}, {266, 0x6404, 0x52}, {150, 0x3504, 0x4A},
    };
    for (const row& r : rows) {
        // Planted anew for each row, so the high byte found afterwards comes from this request and
        // not from the row before.
        regs[kDisplay] = 0x00A5;
        gp2xPowerSetClockFrequency(r.mhz);
        EXPECT_EQ(regs[kPll], r.pll) << r.mhz;
        EXPECT_EQ(regs[kDisplay] >> 8, r.display) << r.mhz;
        EXPECT_EQ(regs[kDisplay] & 0xFF, 0xA5) << "the low byte is kept, " << r.mhz;
    }
}

TEST_F(ClockWindow, DividersClearedAroundTheOtherBits) {
    gp2xPowerSetClockFrequency(200);
    // Bits 0, 1, 6, 7 and 8 are cleared and the rest kept: 0xFFFF becomes 0xFE3C, and below 0x0155
    // loses bits 0, 6 and 8 to leave 0x0014.
    EXPECT_EQ(regs[kDividers], 0xFE3C);
    regs[kDividers] = 0x0155;
    gp2xPowerSetClockFrequency(100);
    EXPECT_EQ(regs[kDividers], 0x0014);
}

TEST_F(ClockWindow, OutOfRangeRequestsChangeNothing) {
    // 32 and 267 lie just outside the accepted range, whose ends, 33 and 266, are in the table
    // above.
    for (int mhz : {30, 32, 267, 270, 0, -200}) {
        gp2xPowerSetClockFrequency(mhz);
        for (int reg : {kPll, kDividers, kDisplay}) EXPECT_EQ(regs[reg], 0xFFFF) << mhz;
    }
}

TEST_F(ClockWindow, SameClockTwiceWritesOnce) {
    gp2xPowerSetClockFrequency(200);
    // A marker planted by hand: it survives a request for the clock already set and is overwritten
    // by a different one.
    regs[kPll] = 0x1234;
    gp2xPowerSetClockFrequency(200);
    EXPECT_EQ(regs[kPll], 0x1234);
    gp2xPowerSetClockFrequency(210);
    EXPECT_NE(regs[kPll], 0x1234);
}

TEST_F(ClockWindow, SixtyMegahertzFirstKeepsTheStartingClock) {
    // An attach counts as running at 60 MHz, so this first request has nothing to change. After
    // 200 the same request is a real change: 24 steps, M = 16, hence 0x1004.
    gp2xPowerSetClockFrequency(60);
    EXPECT_EQ(regs[kPll], 0xFFFF);
    gp2xPowerSetClockFrequency(200);
    gp2xPowerSetClockFrequency(60);
    EXPECT_EQ(regs[kPll], 0x1004);
    EXPECT_EQ(regs[kDisplay] >> 8, 0x44);
}

TEST_F(ClockWindow, ExitClockIsSetDirectly) {
    set_speed_clock(200);
    EXPECT_EQ(regs[kPll], 0x4904);
}

// The firmware runs at 200 MHz (M = 73, P = 1, S = 0, no divider) with its
// own display divider, 20.
constexpr uint16_t kFirmwarePll = 0x4904, kFirmwareDividers = 0x0400, kFirmwareDisplay = 0x14A5;

class FirmwareClocks : public ::testing::Test {
protected:
    void SetUp() override {
        regs.fill(0);
        regs[kPll] = kFirmwarePll;
        regs[kDividers] = kFirmwareDividers;
        regs[kDisplay] = kFirmwareDisplay;
        // Attached after the registers are filled, because the values standing at this moment are
        // the ones saved for the restore.
        gp2x_attach_reg_window(regs.data());
    }
    void TearDown() override { gp2x_attach_reg_window(nullptr); }
    bool firmware_clocks() const {
        return regs[kPll] == kFirmwarePll && regs[kDividers] == kFirmwareDividers && regs[kDisplay] == kFirmwareDisplay;
    }
    std::array<uint16_t, GP2X_REG_WINDOW_BYTES / 2> regs{};
};

TEST_F(FirmwareClocks, TheClockAlreadyRunningIsNotWrittenAgain) {
    // 200 MHz rounds down to the 199.066 MHz already running, so even the display divider stays 20
    // instead of taking the table's 0x4E.
    gp2xPowerSetClockFrequency(200);
    EXPECT_TRUE(firmware_clocks()) << "the display's divider stays the firmware's";
    gp2x_restore_clocks();
    EXPECT_TRUE(firmware_clocks());
    // Another setting of the same 199.066 MHz: M + 8 = 162 over (P + 2) x 2^S = 6.
    regs[kPll] = static_cast<uint16_t>((162 - 8) << 8 | 1 << 2 | 1);
    const uint16_t same_clock = regs[kPll];
    // Attached again so that the new PLL word, 0x9A05, becomes the starting state. It differs from
    // 0x4904 yet gives the same clock, so the comparison must be of frequencies, not of register
    // words.
    gp2x_attach_reg_window(regs.data());
    gp2xPowerSetClockFrequency(200);
    EXPECT_EQ(regs[kPll], same_clock);
    EXPECT_EQ(regs[kDisplay], kFirmwareDisplay);
}

TEST_F(FirmwareClocks, ExitGivesBackTheClocksOfTheStart) {
    struct row {
        const char* what;
        int first, then;
    };
    constexpr row rows[] = {{"faster", 250, 0}, {"slower", 100, 0}, {"changed and back to 200", 150, 200}};
    for (const row& r : rows) {
        // Called by hand so that each row starts from the firmware's registers with a fresh save;
        // the restore of the row before has used up its own.
        SetUp();
        gp2xPowerSetClockFrequency(r.first);
        EXPECT_NE(regs[kDisplay], kFirmwareDisplay) << r.what;
        EXPECT_NE(regs[kPll], kFirmwarePll) << r.what;
        // Zero stands for no second request.
        if (r.then) gp2xPowerSetClockFrequency(r.then);
        if (r.then == 200) {
            EXPECT_EQ(regs[kPll], kFirmwarePll) << "a change back is written";
        }
        gp2x_restore_clocks();
        EXPECT_TRUE(firmware_clocks()) << r.what;
        // Another marker: a second restore must not write the saved values over it.
        regs[kDisplay] = 0x0101;
        gp2x_restore_clocks();
        EXPECT_EQ(regs[kDisplay], 0x0101) << "given back once, " << r.what;
    }
}

TEST_F(FirmwareClocks, DividersSetMeanAnotherClock) {
    // The PLL word alone still says 200 MHz, but bit 6 is among the divider bits a request clears,
    // so the request must write. The restore then brings that bit back.
    regs[kDividers] = kFirmwareDividers | 0x0040;
    gp2x_attach_reg_window(regs.data());
    gp2xPowerSetClockFrequency(200);
    EXPECT_EQ(regs[kDividers], kFirmwareDividers);
    EXPECT_EQ(regs[kDisplay] >> 8, 0x4E);
    gp2x_restore_clocks();
    EXPECT_EQ(regs[kDividers], kFirmwareDividers | 0x0040);
}

TEST(ClockWithoutWindow, RequestsDoNothing) {
    gp2x_attach_reg_window(nullptr);
    gp2xPowerSetClockFrequency(200);
    set_speed_clock(100);
    gp2x_restore_clocks();
    // Attaching afterwards shows that nothing was remembered either.
    std::array<uint16_t, GP2X_REG_WINDOW_BYTES / 2> regs{};
    gp2x_attach_reg_window(regs.data());
    // 60 MHz is the starting clock after an attach, so nothing is written. Had the earlier 200 or
    // 100 been remembered, this would be a change and the PLL would no longer be 0.
    gp2xPowerSetClockFrequency(60);
    EXPECT_EQ(regs[kPll], 0);
    gp2x_attach_reg_window(nullptr);
}

#ifndef TO7_HANDHELD
// Off the handheld the start and exit steps touch nothing: no register
// window is mapped, no module is loaded, the process is not replaced.
TEST(DesktopPlatform, StartAndExitStepsDoNothing) {
    const auto dir = std::filesystem::current_path();
    EXPECT_EQ(cpulcd_init(), nullptr);
    EXPECT_EQ(gp2xInsmodMMUhack(), 0);
    gp2xPowerSetClockFrequency(100);
    EXPECT_EQ(gp2xRmmodMMUhack(), 0);
    cpulcd_deinit();
    gp2x_flush_card();
    EXPECT_EQ(std::filesystem::current_path(), dir);
}
#endif

}  // namespace
