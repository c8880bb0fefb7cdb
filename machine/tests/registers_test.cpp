// Read and write rules of the MC6846 port, the two PIAs and the gate array.
#include "fixture.h"
#include "machine/keyboard.h"
#include "machine/registers.h"
#include "machine/sound.h"

namespace machine_test {
namespace {

class Registers : public machine_test {
protected:
    // System PIA port B as outputs on its data register.
    static void port_b_outputs() {
        write(0xE7C9, 0xFF);
        write(0xE7CB, 0x04);
    }
};

TEST(ControlWrite, KeepsStatusBitsAndBit3UnlessBits4Or5AreWritten) {
    struct row {
        int old_value, value, expected;
    };
    const row rows[] = {
        {0xC0, 0x3F, 0xFF},  // status bits stay, 4 or 5 set: bits 0-5 written
        {0x08, 0x07, 0x0F},  // bits 4 and 5 clear: bit 3 kept
        {0x00, 0x0F, 0x07},  // ...and cannot be set that way
        {0xFF, 0x00, 0xC8},
        {0x3F, 0xC0, 0x08},  // status bits are never written
        {0x00, 0x10, 0x10},
    };
    for (const auto& r : rows) EXPECT_EQ(ControlWrite(r.old_value, r.value), r.expected) << std::hex << r.old_value << " " << r.value;
}

TEST_F(Registers, PortBSelectsKeyboardRowAndDataBank) {
    port_b_outputs();
    key_row[3] = 0x5A;
    write(0xE7C9, 0xF3);
    EXPECT_EQ(pia_int.porta.idr, 0x5A);
    EXPECT_EQ(mempager.data.page, 2);
    write(0xE7C9, 0x1B);
    EXPECT_EQ(mempager.data.page, 4);
    EXPECT_EQ(mempager.segment[10], mem.ram.bank[4].data());
    write(0xE7C9, 0x00);  // no bank code: the bank stays
    EXPECT_EQ(mempager.data.page, 4);
    EXPECT_EQ(pia_int.porta.idr, key_row[0]);
}

TEST_F(Registers, PortBInputLinesTakePartInTheSelection) {
    // Direction $07: only the row lines are outputs; the inputs ($FC) give the bank bits.
    write(0xE7C9, 0x07);
    write(0xE7CB, 0x04);
    write(0xE7C9, 0x05);
    EXPECT_EQ(read(0xE7C9), 0xFD);
    EXPECT_EQ(mempager.data.page, 2);  // $F8 is no bank code
}

TEST_F(Registers, PiaDataAddressReadsDirectionOrLines) {
    write(0xE7C8, 0x0F);  // control bit 2 clear: direction
    EXPECT_EQ(read(0xE7C8), 0x0F);
    write(0xE7CA, 0x04);
    write(0xE7C8, 0x33);
    pia_int.porta.idr = 0xA0;
    EXPECT_EQ(read(0xE7C8), 0x03 | 0xA0);
    EXPECT_EQ(read(0xE7CA), 0x04);
}

TEST_F(Registers, PortCWriteObeysMaskSelectsPageAndBorder) {
    write(0xE7C2, 0xFF);
    write(0xE7C3, 0xFF);
    EXPECT_EQ(read(0xE7C3), 0xFD);  // bit 1 stays clear, bit 7 stays set
    EXPECT_EQ(mempager.screen.page, 1);
    EXPECT_EQ(mempager.segment[4], mem.ram.bank[0].data() + 8192);
    write(0xE7C3, 0x00);
    EXPECT_EQ(read(0xE7C3), 0x80);
    EXPECT_EQ(mempager.segment[4], mem.ram.bank[0].data());
    // Only the direction bits change.
    write(0xE7C2, 0x01);
    write(0xE7C3, 0xFF);
    EXPECT_EQ(read(0xE7C3), 0x81);
}

TEST_F(Registers, BuzzerLevelFollowsCp2OnEveryOutputWrite) {
    align_to_frame();
    write(0xE7C1, 0x38);
    PlaySoundBuffer();
    run_cycles(100);
    write(0xE7C1, 0x30);  // level 128 from here
    run_cycles(10000);
    write(0xE7C1, 0x38);  // level 0 from here
    run_cycles(5000);
    write(0xE7C1, 0x38);  // emitted again, unchanged
    PlaySoundBuffer();
    int loud = 0;
    for (uint8_t s : sdl_sound_buffer) loud += s == 128;
    // About 10000 cycles of the 19968 of a frame, at 44100 Hz.
    EXPECT_NEAR(loud, 10000 * 882 / 19968, 6);
    for (uint8_t s : sdl_sound_buffer) ASSERT_TRUE(s == 0 || s == 128);
}

TEST_F(Registers, ConverterLevelIsSixBitsTimesFour) {
    write(0xE7CD, 0xFF);  // direction
    write(0xE7CF, 0x04);
    align_to_frame();
    PlaySoundBuffer();
    write(0xE7CD, 0xFF);
    run_cycles(19968 / 2);
    write(0xE7CD, 0x00);
    PlaySoundBuffer();
    EXPECT_EQ(sdl_sound_buffer[10], 252);
}

TEST_F(Registers, Cp1EdgeChangeClearsItsFlag) {
    mc6846.csr = 0x82;
    write(0xE7C1, 0x01);  // CP1 interrupt enabled, edge unchanged
    mc6846_UpdateIrq(&mc6846);
    EXPECT_EQ(mc6809_irq, 1);
    write(0xE7C1, 0x03);  // edge changed
    EXPECT_EQ(read(0xE7C0), 0x00);
    EXPECT_EQ(mc6809_irq, 0);
}

TEST_F(Registers, WritesOutsideTheActiveRegistersChangeNothing) {
    mc6846.csr = 0x01;
    lga.reg_e6 = 0x40;
    for (int a : {0xE7C0, 0xE7C4, 0xE7D0, 0xE7D8, 0xE7E4, 0xE7E6, 0xE7E7, 0xE7FF}) write(a, 0xFF);
    EXPECT_EQ(read(0xE7C0), 0x01);
    EXPECT_EQ(read(0xE7C4), 0x01);
    EXPECT_EQ(read(0xE7E6), 0x40);
    EXPECT_EQ(read(0xE7E7), 0x00);
    for (int a = 0xE7D0; a <= 0xE7D8; a++) EXPECT_EQ(read(a), 0) << std::hex << a;
}

TEST_F(Registers, ReadingStatusOrPiaLeavesFlagsAlone) {
    mc6846.csr = 0x81;
    pia_ext.porta.cr = 0xC4;
    for (int i = 0; i < 3; i++) {
        read(0xE7C0);
        read(0xE7C4);
        read(0xE7CC);
        read(0xE7CE);
    }
    EXPECT_EQ(mc6846.csr, 0x81);
    EXPECT_EQ(pia_ext.porta.cr, 0xC4);
}

}  // namespace
}  // namespace machine_test
