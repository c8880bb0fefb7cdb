// Clock requests on 64 KB of plain memory standing in for the register window.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/clock.h"
#include "platform/window.h"

namespace {

constexpr int kPll = 0x0910 / 2;
constexpr int kDividers = 0x091C / 2;
constexpr int kDisplay = 0x0924 / 2;

class ClockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        regs.fill(0xFFFF);
        gp2x_attach_reg_window(regs.data());
    }
    void TearDown() override { gp2x_attach_reg_window(nullptr); }
    std::array<uint16_t, GP2X_REG_WINDOW_BYTES / 2> regs{};
};

TEST_F(ClockWindow, PllAndDisplayClockOfKnownClocks) {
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
        regs[kDisplay] = 0x00A5;
        gp2xPowerSetClockFrequency(r.mhz);
        EXPECT_EQ(regs[kPll], r.pll) << r.mhz;
        EXPECT_EQ(regs[kDisplay] >> 8, r.display) << r.mhz;
        EXPECT_EQ(regs[kDisplay] & 0xFF, 0xA5) << "the low byte is kept, " << r.mhz;
    }
}

TEST_F(ClockWindow, DividersClearedAroundTheOtherBits) {
    gp2xPowerSetClockFrequency(200);
    EXPECT_EQ(regs[kDividers], 0xFE3C);
    regs[kDividers] = 0x0155;
    gp2xPowerSetClockFrequency(100);
    EXPECT_EQ(regs[kDividers], 0x0014);
}

TEST_F(ClockWindow, OutOfRangeRequestsChangeNothing) {
    for (int mhz : {30, 32, 267, 270, 0, -200}) {
        gp2xPowerSetClockFrequency(mhz);
        for (int reg : {kPll, kDividers, kDisplay}) EXPECT_EQ(regs[reg], 0xFFFF) << mhz;
    }
}

TEST_F(ClockWindow, SameClockTwiceWritesOnce) {
    gp2xPowerSetClockFrequency(200);
    regs[kPll] = 0x1234;
    gp2xPowerSetClockFrequency(200);
    EXPECT_EQ(regs[kPll], 0x1234);
    gp2xPowerSetClockFrequency(210);
    EXPECT_NE(regs[kPll], 0x1234);
}

TEST_F(ClockWindow, SixtyMegahertzFirstKeepsTheStartingClock) {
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

TEST(ClockWithoutWindow, RequestsDoNothing) {
    gp2x_attach_reg_window(nullptr);
    gp2xPowerSetClockFrequency(200);
    set_speed_clock(100);
    // Attaching afterwards shows that nothing was remembered either.
    std::array<uint16_t, GP2X_REG_WINDOW_BYTES / 2> regs{};
    gp2x_attach_reg_window(regs.data());
    gp2xPowerSetClockFrequency(60);
    EXPECT_EQ(regs[kPll], 0);
    gp2x_attach_reg_window(nullptr);
}

#ifndef TO7_HANDHELD
// Off the handheld the start and exit steps touch nothing: no register
// window is mapped, no module is loaded, the process is not replaced.
TEST(DesktopPlatform, StartAndExitStepsDoNothing) {
    const auto dir = std::filesystem::current_path();
    cpulcd_init();
    EXPECT_EQ(gp2xInsmodMMUhack(), 0);
    gp2xPowerSetClockFrequency(100);
    EXPECT_EQ(gp2xRmmodMMUhack(), 0);
    set_speed_clock(200);
    cpulcd_deinit();
    gp2x_return_to_launcher();
    EXPECT_EQ(std::filesystem::current_path(), dir);
}
#endif

}  // namespace
