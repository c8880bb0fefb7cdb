// The menu background: restored rectangles and glyphs, pictures of other
// sizes and formats, and the default picture of the working folder.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/draw.h"
#include "host/tests/draw_support.h"

namespace {

using namespace draw_test;

// Checks where the background picture reaches the screen. A test writes a BMP whose colours follow
// from the position, loads it, covers the screen with another pattern, draws, and then compares
// pixels: picture colour where the background was restored, pattern where nothing was drawn. The
// loaded picture outlives a test, so tests that share a process load their own first, while the
// test of the first use starts fresh processes.
constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

// Levels that survive 5-6-5 exactly, different at every pixel nearby.
uint32_t picture_rgb(int x, int y) {
    // The masks keep five, six and five bits, so colours repeat every 32 columns and 64 rows.
    // Pixel (33, 2) gives red 264 & 0xF8 = 0x08, green 0x08 and blue 280 & 0xF8 = 0x18, that is
    // 0x080818.
    return static_cast<uint32_t>(((x * 8) & 0xF8) << 16 | ((y * 4) & 0xFC) << 8 | (((x + y) * 8) & 0xF8));
}
uint16_t picture_pixel(int x, int y) {
    const uint32_t c = picture_rgb(x, y);
    return static_cast<uint16_t>(psp_sdl_rgb(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
}

std::string picture(const char* name, int w, int h) {
    const std::string path = (work_dir() / name).string();
    EXPECT_TRUE(write_bmp(path, w, h, picture_rgb));
    return path;
}

TEST(Background, RectangleIsRestoredFromThePicture) {
    ASSERT_EQ(psp_sdl_load_background(picture("full.bmp", W, H).c_str()), 1);
    fill_pattern();
    psp_sdl_back2_rectangle(0, 15, 190, 200);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            // Width and height name the last offset, not a count: columns 0 to 190 and rows 15 to
            // 215 are restored, 191 by 201 pixels.
            const bool inside = x <= 190 && y >= 15 && y <= 215;
            ASSERT_EQ(pixel(x, y), inside ? picture_pixel(x, y) : pattern(x, y)) << x << "," << y;
        }
    }
}

TEST(Background, BlitCoversTheWholeScreen) {
    ASSERT_EQ(psp_sdl_load_background(picture("full.bmp", W, H).c_str()), 1);
    fill_pattern();
    psp_sdl_blit_background();
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 3) ASSERT_EQ(pixel(x, y), picture_pixel(x, y)) << x << "," << y;
}

TEST(Background, PutCharKeepsThePictureAroundTheInk) {
    ASSERT_EQ(psp_sdl_load_background(picture("full.bmp", W, H).c_str()), 1);
    fill_pattern();
    // Each glyph advances 6 columns, so the three start at 100, 106 and 112, and column 118 is the
    // first that must keep the pattern.
    psp_sdl_back2_print(100, 100, "Ok\xE9", 0xFFFF);
    EXPECT_TRUE(shows_glyph_over(100, 100, 'O', 0xFFFF, picture_pixel));
    EXPECT_TRUE(shows_glyph_over(106, 100, 'k', 0xFFFF, picture_pixel));
    EXPECT_TRUE(shows_glyph_over(112, 100, 0xE9, 0xFFFF, picture_pixel));
    EXPECT_EQ(pixel(118, 100), pattern(118, 100));
}

TEST(Background, SmallerPictureLeavesTheRestBlack) {
    ASSERT_EQ(psp_sdl_load_background(picture("small.bmp", 100, 50).c_str()), 1);
    fill_pattern();
    psp_sdl_back2_rectangle(0, 0, W - 1, H - 1);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(pixel(x, y), x < 100 && y < 50 ? picture_pixel(x, y) : 0) << x << "," << y;
    // The pattern is laid again so that black left by the rectangle cannot pass for the work of
    // the blit.
    fill_pattern();
    psp_sdl_blit_background();
    EXPECT_EQ(pixel(99, 49), picture_pixel(99, 49));
    EXPECT_EQ(pixel(100, 49), 0);
    EXPECT_EQ(pixel(319, 239), 0);
}

TEST(Background, LargerPictureIsCutAtTheScreen) {
    // Cut, not scaled: column 319 has red 0xF8, while a shrunken picture would bring column 399
    // there, whose red is 0x78.
    ASSERT_EQ(psp_sdl_load_background(picture("large.bmp", 400, 300).c_str()), 1);
    fill_pattern();
    psp_sdl_back2_rectangle(0, 0, W - 1, H - 1);
    EXPECT_EQ(pixel(319, 239), picture_pixel(319, 239));
    EXPECT_EQ(pixel(0, 0), picture_pixel(0, 0));
}

TEST(Background, PalettedPictureReadsAsItsColours) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 8, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    SDL_Color colours[2] = {{0xF8, 0x00, 0x00, 0}, {0x00, 0xFC, 0xF8, 0}};
    SDL_SetColors(s, colours, 0, 2);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = (x + y) & 1;
    const std::string path = (work_dir() / "paletted.bmp").string();
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);

    ASSERT_EQ(psp_sdl_load_background(path.c_str()), 1);
    fill_pattern();
    psp_sdl_back2_rectangle(0, 0, 20, 10);
    // An even x + y has colour 0: (15, 7) sums to 22. Column 16 and row 9 lie outside the 16 x 8
    // picture but inside the rectangle, so they turn black.
    EXPECT_EQ(pixel(0, 0), psp_sdl_rgb(0xF8, 0, 0));
    EXPECT_EQ(pixel(1, 0), psp_sdl_rgb(0, 0xFC, 0xF8));
    EXPECT_EQ(pixel(15, 7), psp_sdl_rgb(0xF8, 0, 0));
    EXPECT_EQ(pixel(16, 7), 0);
    EXPECT_EQ(pixel(3, 9), 0);
}

TEST(Background, UnreadablePictureGivesBlack) {
    const std::string path = (work_dir() / "broken.jpg").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    // A failed load reports 0 yet leaves a black background, so the drawing calls below still
    // overwrite the pattern.
    EXPECT_EQ(psp_sdl_load_background(path.c_str()), 0);
    fill_pattern();
    psp_sdl_back2_rectangle(10, 10, 5, 5);
    EXPECT_EQ(pixel(12, 12), 0);
    psp_sdl_back2_put_char(50, 50, 0xFFFF, 'W');
    EXPECT_TRUE(shows_glyph(50, 50, 'W', 0xFFFF, 0));
    psp_sdl_blit_background();
    EXPECT_EQ(pixel(200, 200), 0);
    EXPECT_EQ(psp_sdl_load_background((work_dir() / "absent.jpg").c_str()), 0);
}

// The first background operation of a run loads ./background.jpg, whatever
// its real format. Run in a fresh process so that nothing is loaded yet.
TEST(BackgroundDeathTest, FirstUseLoadsThePictureOfTheWorkingFolder) {
    // The threadsafe style runs the test program again for each child, so main opens a display in
    // a new folder and no background has been loaded. The child's verdict comes back as its exit
    // status.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            write_bmp("background.jpg", W, H, picture_rgb);
            fill_pattern();
            psp_sdl_blit_background();
            exit_child(pixel(123, 45) == picture_pixel(123, 45) && pixel(0, 239) == picture_pixel(0, 239));
        },
        ::testing::ExitedWithCode(0), "");
    // Pixel (200, 200) lies outside the rectangle, so its black comes from the blit and shows that
    // the picture written in between was not loaded.
    EXPECT_EXIT(
        {
            fill_pattern();
            psp_sdl_back2_rectangle(0, 0, 3, 3);  // no picture there: black, and no later retry
            write_bmp("background.jpg", W, H, picture_rgb);
            psp_sdl_blit_background();
            exit_child(pixel(1, 1) == 0 && pixel(200, 200) == 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Without a picture of the user's, the one the build draws is taken.
    EXPECT_EXIT(
        {
            std::remove("background.jpg");
            write_bmp("background.png", W, H, picture_rgb);
            fill_pattern();
            psp_sdl_blit_background();
            exit_child(pixel(123, 45) == picture_pixel(123, 45));
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
