// The address map, word accesses at the edges, video redraws and colours.
#include <algorithm>

#include "fixture.h"
#include "machine/video.h"

namespace machine_test {
namespace {

class Memory : public machine_test {
protected:
    void SetUp() override {
        machine_test::SetUp();
        InitGraphic();
    }
    static void select_screen_page(int page) {
        write(0xE7C2, 0xFF);
        write(0xE7C3, page);
    }
    static uint16_t pixel(int x, int y) { return to7_vram[y * TO7_SCREEN_WIDTH + x]; }
};

// A one-bank cartridge whose first byte is $5C, so $0000 reads non-zero.
class MemoryWithCartridge : public machine_test {
protected:
    void prepare() override {
        std::vector<uint8_t> image(4096, 0);
        image[0] = 0x5C;
        image[1] = ' ';
        write_file(dir.file("one.m7"), image);
        ASSERT_EQ(to7_LoadMemo7(dir.file("one.m7").c_str()), 2) << to7_error_msg;
    }
};

TEST_F(MemoryWithCartridge, WordReadAtTopWrapsToAddressZero) {
    EXPECT_EQ(read_word(0xFFFF), 0x005C);  // $FFFF is the reset vector's low byte, 0
    EXPECT_EQ(read_word(0xFFFE), 0xE800);
    write(0xA000, 0xAB);
    write(0x9FFF, 0xCD);
    EXPECT_EQ(read_word(0x9FFF), 0xCDAB);
}

TEST_F(Memory, WordWriteAtTopStoresNothing) {
    write_word(0xFFFF, 0x1234);
    EXPECT_EQ(read(0xFFFF), 0x00);
    EXPECT_EQ(read(0x0000), 0x00);
}

TEST_F(Memory, WordWriteAcrossVideoAndSystemRamRedrawsNothing) {
    select_screen_page(1);
    std::fill(std::begin(to7_vram), std::end(to7_vram), 0x1111);
    write_word(0x5FFF, 0xA55A);
    EXPECT_EQ(mem.ram.bank[0][8192 + 0x1FFF], 0xA5);
    EXPECT_EQ(read(0x6000), 0x5A);
    for (uint16_t p : to7_vram) ASSERT_EQ(p, 0x1111);
}

TEST_F(Memory, WithoutCartridgeTheCartridgeAreaReadsZeroAndKeepsNothing) {
    for (int a : {0x0000, 0x0001, 0x1FFF, 0x2000, 0x3FFF}) {
        write(a, 0x99);
        EXPECT_EQ(read(a), 0) << std::hex << a;
    }
}

TEST_F(Memory, RomAndMonitorAreaIgnoreWrites) {
    const int before = read(0xE800);
    write(0xE800, before ^ 0xFF);
    write(0xE000, 0x55);
    write(0xFFFE, 0x00);
    EXPECT_EQ(read(0xE800), before);
    EXPECT_EQ(read(0xE000), 0);
    EXPECT_EQ(read(0xFFFE), 0xE8);
}

TEST_F(Memory, RegisterAreaInstructionBytesComeFromRom) {
    // $E7C3 reads the port as a register but fetches the ROM byte (zero here).
    uint8_t bytes[5];
    to7_mc6809_interface.FetchInstr(0xE7C1, bytes);
    for (uint8_t b : bytes) EXPECT_EQ(b, 0);
    EXPECT_EQ(read(0xE7C3), 0x81);
    // A fetch that runs off the top wraps to $0000.
    to7_mc6809_interface.FetchInstr(0xFFFD, bytes);
    EXPECT_EQ(bytes[1], 0xE8);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x00);
}

TEST_F(Memory, VideoByteRedrawsItsEightPixelsFromBothPages) {
    select_screen_page(0);
    write(0x4000, 0x07);  // colour: foreground 0 half-tone (8), background 7 half-tone (15)
    select_screen_page(1);
    write(0x4000, 0xF0);
    for (int x = 0; x < 4; x++) EXPECT_EQ(pixel(x, 0), xcolor[8]);
    for (int x = 4; x < 8; x++) EXPECT_EQ(pixel(x, 0), xcolor[15]);
    EXPECT_EQ(xcolor[15], to7_rgb565(239, 203, 0));
    EXPECT_EQ(xcolor[8], to7_rgb565(203, 203, 203));
}

// A word stored into the video page draws its two bytes, wherever it falls:
// across the two 4 KB segments of the page, or over the last displayed byte.
TEST_F(Memory, VideoWordRedrawsBothItsBytes) {
    for (int offset : {0, 0x0FFF, 7998, 7999}) {
        SCOPED_TRACE(offset);
        select_screen_page(0);
        write_word(0x4000 + offset, 0x0707);  // foreground 8, background 15
        select_screen_page(1);
        std::fill(std::begin(to7_vram), std::end(to7_vram), 0x3333);
        write_word(0x4000 + offset, 0xF00F);
        for (int i = 0; i < 2; i++) {
            if (offset + i >= 8000) continue;
            const uint16_t* drawn = &to7_vram[(offset + i) * 8];
            const int form = i == 0 ? 0xF0 : 0x0F;
            for (int x = 0; x < 8; x++) EXPECT_EQ(drawn[x], (form & (0x80 >> x)) ? xcolor[8] : xcolor[15]);
        }
        int untouched = 0;
        for (uint16_t p : to7_vram) untouched += p == 0x3333;
        EXPECT_EQ(untouched, 64000 - 8 * std::min(2, 8000 - offset));
        EXPECT_EQ(read(0x4000 + offset) << 8 | read(0x4000 + offset + 1), 0xF00F);
    }
}

TEST_F(Memory, LastDisplayedOffsetDrawsTheEndOfLine199AndLaterOffsetsNothing) {
    select_screen_page(0);
    write(0x4000 + 7999, 0xC7);  // white on white
    for (int x = 312; x < 320; x++) EXPECT_EQ(pixel(x, 199), to7_rgb565(255, 255, 255));
    std::fill(std::begin(to7_vram), std::end(to7_vram), 0x2222);
    write(0x4000 + 8000, 0xC7);
    write(0x4000 + 8191, 0xC7);
    for (uint16_t p : to7_vram) ASSERT_EQ(p, 0x2222);
    EXPECT_EQ(read(0x4000 + 8000), 0xC7);  // still plain RAM
}

TEST(QueryColor, GivesTheGammaLevelsAndLeavesOutOfRangeIndexesAlone) {
    struct rgb {
        int r, g, b;
    };
    // Independent spot checks: saturated, grey, and the half-tones with odd levels.
    const std::pair<int, rgb> known[] = {
        {0, {0, 0, 0}},       {1, {255, 0, 0}},     {6, {0, 255, 255}},   {8, {203, 203, 203}},
        {9, {231, 147, 147}}, {14, {203, 251, 251}}, {15, {239, 203, 0}},
    };
    for (const auto& [index, c] : known) {
        int r = -1, g = -1, b = -1;
        to7_QueryColor(index, &r, &g, &b);
        EXPECT_EQ(r, c.r) << index;
        EXPECT_EQ(g, c.g) << index;
        EXPECT_EQ(b, c.b) << index;
    }
    for (int index : {-1, 16, 255}) {
        int r = 7, g = 8, b = 9;
        to7_QueryColor(index, &r, &g, &b);
        EXPECT_EQ(r * 100 + g * 10 + b, 789) << index;
    }
}

}  // namespace
}  // namespace machine_test
