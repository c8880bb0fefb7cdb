#include "platform/clock.h"

#include <csignal>

#include "platform/window.h"

namespace {
// 16-bit registers, by byte offset in the window.
constexpr int kPllReg = 0x0910 / 2;       // M bits 15-8, P bits 7-2, S bits 1-0
constexpr int kDividerReg = 0x091C / 2;   // processor divider bits 2-0, second divider bits 8-6
constexpr int kDisplayReg = 0x0924 / 2;   // display clock divider in bits 15-8
constexpr unsigned kClearedDividers = 0x01C3;

volatile uint16_t* MEM_REG = nullptr;
int loc_gp2x_speed = 60;

// The firmware's clocks at attach, given back at exit if a request changed
// them. Kept out of .bss: the emulation's hot globals there are reached at
// offsets from the section's start, and a record placed before them moves
// those offsets to ones that cost the frame an instruction here and there.
struct saved_clocks {
    uint16_t pll, dividers, display;
    volatile std::sig_atomic_t changed;
};
[[gnu::section(".data.saved_clocks")]] saved_clocks loc_saved{};

uint16_t read_reg(int index) { return MEM_REG[index]; }
void write_reg(int index, unsigned value) { MEM_REG[index] = static_cast<uint16_t>(value); }

// The processor's clock in Hz as the registers set it: (M + 8) x 7.3728 MHz
// / ((P + 2) x 2^S), divided by the processor divider + 1.
uint64_t running_hz(unsigned pll, unsigned dividers) {
    const uint64_t m = (pll >> 8) + 8, p = ((pll >> 2) & 0x3F) + 2, s = pll & 3;
    return m * 7372800u / (p << s) / ((dividers & 7) + 1);
}
}  // namespace

void gp2x_attach_reg_window(volatile uint16_t* window) {
    MEM_REG = window;
    loc_gp2x_speed = 60;
    loc_saved.changed = 0;
    if (window) {
        loc_saved.pll = read_reg(kPllReg);
        loc_saved.dividers = read_reg(kDividerReg);
        loc_saved.display = read_reg(kDisplayReg);
    }
}

volatile uint16_t* gp2x_reg_window() { return MEM_REG; }

void set_speed_clock(int mhz) {
    if (!MEM_REG || mhz == loc_gp2x_speed)
        return;
    loc_gp2x_speed = mhz;
    const unsigned f = static_cast<unsigned>(mhz);
    // P = 1, S = 0: the clock is m x 2.4576 MHz, rounded down.
    const unsigned m = f * 3000000u / 7372800u;

    // A request for the clock the processor already runs at (the firmware's
    // own, at every start) writes nothing: the display's clock divider is the
    // firmware's, and a new one can make the screen flicker.
    const uint16_t dividers = read_reg(kDividerReg);
    if ((dividers & kClearedDividers) == 0 && running_hz(read_reg(kPllReg), dividers) == uint64_t{m} * 2457600u)
        return;
    loc_saved.changed = 1;

    const unsigned v = f * 14 / 200;
    const unsigned display = v >= 63 ? 127 : (v | 0x40);
    write_reg(kDisplayReg, ((display & 0xFF) << 8) | (read_reg(kDisplayReg) & 0xFF));

    write_reg(kPllReg, (((m - 8) & 0xFF) << 8) | 4);

    write_reg(kDividerReg, read_reg(kDividerReg) & ~0x01C0u);
    write_reg(kDividerReg, read_reg(kDividerReg) & ~0x0003u);
}

void gp2xPowerSetClockFrequency(int mhz) {
    if (mhz >= 33 && mhz <= 266)
        set_speed_clock(mhz);
}

void gp2x_restore_clocks() {
    if (!MEM_REG || !loc_saved.changed)
        return;
    loc_saved.changed = 0;
    // In the order a clock request writes them.
    write_reg(kDisplayReg, loc_saved.display);
    write_reg(kPllReg, loc_saved.pll);
    write_reg(kDividerReg, loc_saved.dividers);
}
