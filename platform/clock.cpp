#include "platform/clock.h"

#include "platform/window.h"

namespace {
// 16-bit registers, by byte offset in the window.
constexpr int kPllReg = 0x0910 / 2;       // M bits 15-8, P bits 7-2, S bits 1-0
constexpr int kDividerReg = 0x091C / 2;   // processor divider bits 2-0, second divider bits 8-6
constexpr int kDisplayReg = 0x0924 / 2;   // display clock divider in bits 15-8

volatile uint16_t* MEM_REG = nullptr;
int loc_gp2x_speed = 60;

uint16_t read_reg(int index) { return MEM_REG[index]; }
void write_reg(int index, unsigned value) { MEM_REG[index] = static_cast<uint16_t>(value); }
}  // namespace

void gp2x_attach_reg_window(volatile uint16_t* window) {
    MEM_REG = window;
    loc_gp2x_speed = 60;
}

volatile uint16_t* gp2x_reg_window() { return MEM_REG; }

void set_speed_clock(int mhz) {
    if (!MEM_REG || mhz == loc_gp2x_speed)
        return;
    loc_gp2x_speed = mhz;
    const unsigned f = static_cast<unsigned>(mhz);

    const unsigned v = f * 14 / 200;
    const unsigned display = v >= 63 ? 127 : (v | 0x40);
    write_reg(kDisplayReg, ((display & 0xFF) << 8) | (read_reg(kDisplayReg) & 0xFF));

    // P = 1, S = 0: the clock is m x 2.4576 MHz, rounded down.
    const unsigned m = f * 3000000u / 7372800u;
    write_reg(kPllReg, (((m - 8) & 0xFF) << 8) | 4);

    write_reg(kDividerReg, read_reg(kDividerReg) & ~0x01C0u);
    write_reg(kDividerReg, read_reg(kDividerReg) & ~0x0003u);
}

void gp2xPowerSetClockFrequency(int mhz) {
    if (mhz >= 33 && mhz <= 266)
        set_speed_clock(mhz);
}
