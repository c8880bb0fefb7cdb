// Rectangles, text and the font, checked pixel by pixel on the display.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/font_6x10.h"
#include "host/draw.h"
#include "host/tests/draw_support.h"

namespace {

using namespace draw_test;

// Draws on the open display and reads it back. Tests lay down a pattern in which neighbouring
// pixels differ, call a drawing function, then check the pixels it should have set and count those
// that changed, so that a stray write shows as well. The screen is shared and keeps what earlier
// calls left, so a test refills the pattern before it counts afresh. The font tests read the glyph
// table directly.
constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

// Counts what differs from the pattern since the last fill_pattern, so calls in between add up. A
// pixel written with the very value the pattern has there goes unseen, which matters when the
// colours or positions of an exact count are changed.
int changed_pixels() {
    int n = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) n += pixel(x, y) != pattern(x, y);
    return n;
}

TEST(Display, IsTheSixteenBitScreenWithItsFont) {
    ASSERT_NE(back_surface, nullptr);
    EXPECT_EQ(back_surface->w, W);
    EXPECT_EQ(back_surface->h, H);
    EXPECT_EQ(back_surface->format->BitsPerPixel, 16);
    EXPECT_EQ(psp_sdl_rgb(255, 0, 0), 0xF800);
    EXPECT_EQ(psp_sdl_rgb(0, 255, 0), 0x07E0);
    EXPECT_EQ(psp_font, psp_font_6x10.data());
    EXPECT_EQ(psp_font_width, 6);
    EXPECT_EQ(psp_font_height, 10);
    char title[64] = "";
    char* caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    if (caption) snprintf(title, sizeof title, "%s", caption);
    EXPECT_STREQ(title, "TO7-70");
}

TEST(Display, ClearScreenSetsEveryPixel) {
    fill_pattern();
    psp_sdl_clear_screen(0x1234);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) ASSERT_EQ(pixel(x, y), 0x1234) << x << "," << y;
}

TEST(Rectangle, FillCoversBothEndsInclusive) {
    struct row {
        int x, y, w, h, pixels;
    };
    // The last number is (w + 1) * (h + 1): 11 * 4 = 44 for the first row, 1 for a size of 0 by 0.
    // A width of -1 means no column at all, and the column loop below does not run either.
    for (const row& r : {row{0, 0, 10, 3, 44}, row{100, 50, 0, 0, 1}, row{319, 239, 0, 0, 1}, row{5, 6, -1, 4, 0}}) {
        fill_pattern();
        psp_sdl_fill_rectangle(r.x, r.y, r.w, r.h, 0xABCD, 0);
        EXPECT_EQ(changed_pixels(), r.pixels) << r.x << "," << r.y;
        for (int y = r.y; y <= r.y + r.h; y++)
            for (int x = r.x; x <= r.x + r.w; x++) EXPECT_EQ(pixel(x, y), 0xABCD);
    }
}

TEST(Rectangle, OffScreenPartsAreCutAway) {
    fill_pattern();
    psp_sdl_fill_rectangle(315, 236, 20, 20, 0x5555, 0);  // 5 x 4 on the screen
    EXPECT_EQ(changed_pixels(), 20);
    psp_sdl_fill_rectangle(-3, -3, 4, 4, 0x5555, 0);  // 2 x 2
    EXPECT_EQ(changed_pixels(), 24);
    psp_sdl_fill_rectangle(400, 300, 5, 5, 0x5555, 1);
    psp_sdl_fill_rectangle(-50, 10, 10, 10, 0x5555, 0);
    EXPECT_EQ(changed_pixels(), 24);
}

TEST(Rectangle, InvertSparesTheCornersAndUndoesItself) {
    fill_pattern();
    // The last argument 1 selects inversion, an exclusive or with the colour. The box is 3 x 3,
    // and without its four corners 5 pixels change, in the shape of a plus.
    psp_sdl_fill_rectangle(40, 30, 2, 2, 0xFFFF, 1);
    EXPECT_EQ(changed_pixels(), 5);
    const std::set<std::pair<int, int>> inverted{{41, 30}, {41, 31}, {41, 32}, {40, 31}, {42, 31}};
    for (const auto& [x, y] : inverted) EXPECT_EQ(pixel(x, y), pattern(x, y) ^ 0xFFFF) << x << "," << y;
    psp_sdl_fill_rectangle(40, 30, 2, 2, 0xFFFF, 1);
    EXPECT_EQ(changed_pixels(), 0);

    // A wide bar keeps its four corners only.
    psp_sdl_fill_rectangle(10, 100, 50, 9, 0x00FF, 1);
    EXPECT_EQ(changed_pixels(), 51 * 10 - 4);
    for (const auto& [x, y] : {std::pair{10, 100}, {60, 100}, {10, 109}, {60, 109}}) EXPECT_EQ(pixel(x, y), pattern(x, y));
}

TEST(Text, PrintsGlyphBoxesWithInkAndBackground) {
    fill_pattern();
    psp_sdl_fill_print(50, 60, "A&g", 0xFFFF, 0x0001);
    EXPECT_TRUE(shows_glyph(50, 60, 'A', 0xFFFF, 0x0001));
    EXPECT_TRUE(shows_glyph(56, 60, '&', 0xFFFF, 0x0001));
    EXPECT_TRUE(shows_glyph(62, 60, 'g', 0xFFFF, 0x0001));
    EXPECT_EQ(changed_pixels(), 3 * 6 * 10);
}

TEST(Text, CodesAbove127DrawTheUpperGlyphs) {
    fill_pattern();
    psp_sdl_fill_print(0, 0, "\xE9\xC7", 0xFFFF, 0);
    EXPECT_TRUE(shows_glyph(0, 0, 0xE9, 0xFFFF, 0));
    EXPECT_TRUE(shows_glyph(6, 0, 0xC7, 0xFFFF, 0));
}

TEST(Text, WrapsAfterFiftyThreeCharactersBackToTheStartColumn) {
    // 53 glyphs take 318 of the 320 columns, which leaves 7 of the 60 for the second line.
    const std::string line(60, 'M');
    fill_pattern();
    psp_sdl_fill_print(0, 100, line.c_str(), 0xFFFF, 0);
    for (int i = 0; i < 53; i++) EXPECT_TRUE(shows_glyph(i * 6, 100, 'M', 0xFFFF, 0)) << i;
    EXPECT_EQ(pixel(318, 100), pattern(318, 100));  // the last two columns stay free
    for (int i = 0; i < 7; i++) EXPECT_TRUE(shows_glyph(i * 6, 110, 'M', 0xFFFF, 0)) << i;
    EXPECT_EQ(changed_pixels(), 60 * 6 * 10);

    fill_pattern();
    // With 20 a line the 60 characters would fill three rows exactly; the glyph at row 30 shows
    // that a new line is begun after 19, 38 and 57.
    psp_sdl_fill_print(200, 0, line.c_str(), 0xFFFF, 0);  // 19 a line from x = 200
    EXPECT_TRUE(shows_glyph(308, 0, 'M', 0xFFFF, 0));
    EXPECT_TRUE(shows_glyph(200, 10, 'M', 0xFFFF, 0));
    EXPECT_TRUE(shows_glyph(200, 30, 'M', 0xFFFF, 0));  // character 58
    EXPECT_EQ(changed_pixels(), 60 * 6 * 10);
}

TEST(Text, NewlineIsAGlyphAndTheBottomEdgeStopsPrinting) {
    fill_pattern();
    psp_sdl_fill_print(0, 0, "a\nb", 0xFFFF, 0);
    EXPECT_TRUE(shows_glyph(6, 0, '\n', 0xFFFF, 0));
    EXPECT_TRUE(shows_glyph(12, 0, 'b', 0xFFFF, 0));

    const std::string page(200, 'x');
    fill_pattern();
    psp_sdl_fill_print(0, 225, page.c_str(), 0xFFFF, 0);  // one line fits, the next would not
    EXPECT_EQ(changed_pixels(), 53 * 6 * 10);
    fill_pattern();
    // Text that does not fit from its first glyph draws nothing, not even a part: row 231 would
    // need row 240, column 316 would need column 321, and column -3 starts off the screen.
    psp_sdl_fill_print(0, 231, page.c_str(), 0xFFFF, 0);
    psp_sdl_fill_print(316, 0, page.c_str(), 0xFFFF, 0);
    psp_sdl_fill_print(-3, 0, page.c_str(), 0xFFFF, 0);
    EXPECT_EQ(changed_pixels(), 0);
}

// The font as a whole: a damaged or misplaced row shows up here.
TEST(Font, PrintableCharactersAreInkedDistinctAndSpaced) {
    std::set<std::string> shapes;
    // The length is passed because blank rows are zero bytes, which would otherwise end the
    // string.
    auto shape = [](int c) {
        return std::string(reinterpret_cast<const char*>(&psp_font_6x10[c * 10]), 10);
    };
    for (int c = 33; c <= 126; c++) {
        EXPECT_NE(shape(c), std::string(10, '\0')) << "blank glyph " << c;
        EXPECT_TRUE(shapes.insert(shape(c)).second) << "glyph " << c << " repeats another";
    }
    for (int c = 0; c < 256; c++) {
        for (int row = 0; row < 10; row++) {
            // Bits 6 and 7 lie outside the 6-pixel cell; bit 0 parts letters.
            EXPECT_EQ(psp_font_6x10[c * 10 + row] & 0xC1, 0) << c << " row " << row;
        }
    }
    EXPECT_EQ(shape(' '), std::string(10, '\0'));
    for (int c : {0, 10, 31, 127, 128, 160, 191, 255}) EXPECT_EQ(shape(c), std::string(10, '\0')) << c;
}

TEST(Font, FrenchLettersAreTheirBaseLetterUnderAnAccent) {
    struct row {
        int code;
        char base;
        int first_row;  // where the letter itself starts matching its base
    };
    // An accent takes rows 0 to 2, so those letters match their base from row 3. The cedilla hangs
    // below, so its letters match from row 0, and rows 8 and 9 are left out of the comparison for
    // it.
    const row letters[] = {{0xE0, 'a', 3}, {0xE2, 'a', 3}, {0xE8, 'e', 3}, {0xE9, 'e', 3}, {0xEA, 'e', 3},
                           {0xEB, 'e', 3}, {0xF4, 'o', 3}, {0xF9, 'u', 3}, {0xFB, 'u', 3}, {0xEE, 'i', 3},
                           {0xE7, 'c', 0}, {0xC7, 'C', 0}};
    std::set<std::string> accents;
    for (const row& l : letters) {
        for (int r = l.first_row; r < 8; r++)
            EXPECT_EQ(psp_font_6x10[l.code * 10 + r], psp_font_6x10[l.base * 10 + r]) << l.code << " row " << r;
        const std::string glyph(reinterpret_cast<const char*>(&psp_font_6x10[l.code * 10]), 10);
        const std::string base(reinterpret_cast<const char*>(&psp_font_6x10[l.base * 10]), 10);
        // For the two cedilla letters rows 0 to 7 are already equal, so the difference has to lie
        // in row 8 or 9.
        EXPECT_NE(glyph, base) << l.code;
        EXPECT_TRUE(accents.insert(glyph).second) << l.code;
    }
    for (int code : {0xC0, 0xC8, 0xC9, 0xCA}) EXPECT_NE(psp_font_6x10[code * 10], 0) << code;
}

}  // namespace
