// Eight pixels per video byte, in the display's 5-6-5 format.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/video.h"

namespace {

class DrawGPL : public ::testing::Test {
protected:
    void SetUp() override {
        InitGraphic();
        // The marker value makes a pixel that to7_DrawGPL leaves alone visible, so the tests can
        // check both neighbours of a drawn byte.
        std::fill(std::begin(to7_vram), std::end(to7_vram), 0xBEEF);
    }
    static uint16_t pixel(int x, int y) { return to7_vram[y * TO7_SCREEN_WIDTH + x]; }
};

TEST(Rgb565, PacksTheTopBitsOfEachLevel) {
    EXPECT_EQ(to7_rgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(to7_rgb565(255, 0, 0), 0xF800);
    EXPECT_EQ(to7_rgb565(0, 255, 0), 0x07E0);
    EXPECT_EQ(to7_rgb565(0, 0, 255), 0x001F);
    // These are the smallest levels that survive: 8 >> 3, 4 >> 2 and 8 >> 3 each give 1, one low
    // bit per field.
    EXPECT_EQ(to7_rgb565(8, 4, 8), 0x0821);
}

TEST_F(DrawGPL, HalfToneBitsAndFormBitsChooseEachPixel) {
    struct row {
        int colour, form;
        int expected[8];  // colour index of each pixel, left to right
    };
    // A set form bit picks the foreground, colour bits 3-5, and a clear one the background, bits
    // 0-2. Bit 6 clear adds 8 to the foreground index and bit 7 clear adds 8 to the background:
    // 0x4A gives 1 and 2 + 8 = 10.
    const row rows[] = {
        {0x07, 0xF0, {8, 8, 8, 8, 15, 15, 15, 15}},
        {0xC7, 0x00, {7, 7, 7, 7, 7, 7, 7, 7}},
        {0xC7, 0xFF, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x4A, 0x81, {1, 10, 10, 10, 10, 10, 10, 1}},  // fg 1 saturated, bg 2 half-tone
        {0xB9, 0x55, {1, 15, 1, 15, 1, 15, 1, 15}},    // fg 7 half-tone, bg 1 saturated
    };
    for (const auto& r : rows) {
        to7_DrawGPL(41, r.form, r.colour);  // line 1, pixels 8 to 15
        for (int k = 0; k < 8; k++) EXPECT_EQ(pixel(8 + k, 1), xcolor[r.expected[k]]) << std::hex << r.colour << " " << k;
    }
    EXPECT_EQ(pixel(7, 1), 0xBEEF);
    EXPECT_EQ(pixel(16, 1), 0xBEEF);
}

TEST_F(DrawGPL, LastOffsetIsTheEndOfTheLastLine) {
    // Offset 7999 is 199 * 40 + 39, so x starts at 39 * 8 = 312.
    to7_DrawGPL(7999, 0xFF, 0x78);  // foreground 7 saturated
    for (int x = 312; x < 320; x++) EXPECT_EQ(pixel(x, 199), 0xFFFF);
    EXPECT_EQ(pixel(311, 199), 0xBEEF);
}

TEST_F(DrawGPL, ColoursAreTheMachinePaletteInDisplayFormat) {
    EXPECT_EQ(xcolor[0], 0x0000);
    EXPECT_EQ(xcolor[7], 0xFFFF);
    EXPECT_EQ(xcolor[4], 0x001F);
    EXPECT_EQ(xcolor[15], to7_rgb565(239, 203, 0));
}

}  // namespace
