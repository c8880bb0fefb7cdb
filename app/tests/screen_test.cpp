// The per-frame presentation on a fake clock: frame skipping, the delayed
// screenshot, the frame-rate text and count, the speed limiter's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/screen.h"
#include "controls/buttons.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/tests/draw_support.h"
#include "host/ticks.h"
#include "machine/video.h"

namespace {

namespace fs = std::filesystem;
using namespace draw_test;

// Microseconds; each tick read costs 20 of them, so a spinning wait moves on.
// Never set back, so the presenter's deadlines stay behind it between tests.
uint64_t loc_us = 5'000'000;
// These counters tell a spinning wait, which reads the tick, from a sleeping one, which calls the
// delay. Tests zero them just before the stretch they measure.
uint64_t loc_tick_reads = 0;
uint64_t loc_sleeps = 0;
uint64_t loc_slept_ms = 0;

// The clock moves before it is read, so a loop that waits on the tick ends. The cast drops the
// high bits: the result wraps to 0 after 2^32 ms, as a 32-bit tick does.
uint32_t fake_ticks() {
    loc_us += 20;
    loc_tick_reads++;
    return static_cast<uint32_t>(loc_us / 1000);
}
void fake_delay(uint32_t ms) {
    loc_us += uint64_t{ms} * 1000;
    loc_sleeps++;
    loc_slept_ms += ms;
}
// Reads the clock without moving it or counting a read, so a test can measure a frame without
// disturbing it.
uint32_t now_ms() { return static_cast<uint32_t>(loc_us / 1000); }

class Refresh : public ::testing::Test {
protected:
    // The fake clock goes in first, so that RefreshScreen already runs on it. The counters are
    // zeroed last, to leave out the reads made by that call.
    void SetUp() override {
        psp_set_time_source(fake_ticks, fake_delay);
        THOM.psp_skip_max_frame = 0;
        THOM.psp_skip_cur_frame = 0;
        THOM.thom_speed_limiter = 0;
        THOM.thom_view_fps = 0;
        THOM.thom_current_fps = 0;
        psp_screenshot_mode = 0;
        RefreshScreen();  // with the limiter and the count off, both forget their deadlines
        loc_tick_reads = loc_sleeps = loc_slept_ms = 0;
    }
    void TearDown() override { psp_set_time_source(nullptr, nullptr); }

    // Runs one frame showing `value` everywhere; tells whether it reached the screen.
    static bool frame(uint16_t value) {
        std::fill(std::begin(to7_vram), std::end(to7_vram), value);
        // Cleared to 0, the screen keeps 0 at its centre when the frame is skipped, so `value`
        // must not be 0 or a skipped frame would pass for a presented one.
        psp_sdl_clear_screen(0);
        RefreshScreen();
        return pixel(160, 120) == value;
    }
    // Returns the numbers, from 1 within this call, of the frames that reached the screen. Each
    // frame has its own colour, 0x101 for the first, so an earlier picture cannot be taken for it.
    static std::vector<int> presented(int frames) {
        std::vector<int> shown;
        for (int n = 1; n <= frames; n++)
            if (frame(static_cast<uint16_t>(0x100 + n))) shown.push_back(n);
        return shown;
    }
};

TEST_F(Refresh, CopiesThePictureBetweenTheTopAndBottomBands) {
    for (int y = 0; y < TO7_SCREEN_HEIGHT; y++)
        for (int x = 0; x < TO7_SCREEN_WIDTH; x++)
            to7_vram[y * TO7_SCREEN_WIDTH + x] = static_cast<uint16_t>(pattern(x, y + 1000));
    fill_pattern();
    RefreshScreen();
    for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; y++) {
        for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; x++) {
            if (y < 4) continue;  // the mapping layer marks
            // Screen row 20 shows picture row 0, filled from pattern row 1000, and row 219 shows
            // picture row 199. The rows above and below must keep what fill_pattern() drew.
            const uint16_t want = y >= 20 && y < 220 ? pattern(x, y - 20 + 1000) : pattern(x, y);
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
    }
    for (int x = 12; x < 308; x++) EXPECT_EQ(pixel(x, 0), pattern(x, 0)) << x;  // no frame rate shown
}

TEST_F(Refresh, SkipTwoPresentsOneFrameInThree) {
    THOM.psp_skip_max_frame = 2;
    EXPECT_EQ(presented(10), (std::vector<int>{1, 4, 7, 10}));
}

TEST_F(Refresh, LoweringTheSkipSettingTakesEffectAtOnce) {
    THOM.psp_skip_max_frame = 5;
    EXPECT_EQ(presented(1), std::vector<int>{1});
    THOM.psp_skip_max_frame = 0;  // settings loaded while the countdown runs
    EXPECT_EQ(presented(4), (std::vector<int>{1, 2, 3, 4}));

    THOM.psp_skip_max_frame = 25;
    presented(1);
    THOM.psp_skip_max_frame = 2;
    // The 25 frames still to skip are cut to 2: frames 1 and 2 are skipped and 3 is shown, then 4
    // and 5 are skipped and 6 is shown. An uncut countdown would show none of these six.
    EXPECT_EQ(presented(6), (std::vector<int>{3, 6}));
}

TEST_F(Refresh, SkipValuesOutsideTheMenuRangeAreHeldToIt) {
    THOM.psp_skip_max_frame = 1000000;
    // Held to 25 skipped frames, the cycle is 26 long: 1, 27, 53.
    EXPECT_EQ(presented(53), (std::vector<int>{1, 27, 53}));
    THOM.psp_skip_max_frame = -3;
    // Clears what frame 53 left of the countdown, so that only the negative setting is tested; it
    // acts as 0.
    THOM.psp_skip_cur_frame = 0;
    EXPECT_EQ(presented(3), (std::vector<int>{1, 2, 3}));
}

TEST_F(Refresh, ScreenshotWaitsForPresentedFramesOnly) {
    const fs::path home = work_dir() / "refresh-home";
    // A picture left by an earlier run would make the checks for a file not yet written fail.
    fs::remove_all(home);
    fs::create_directories(home / "scr");
    std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", home.c_str());
    psp_sdl_reset_screenshot_cycle();
    THOM.psp_skip_max_frame = 1;
    psp_screenshot_mode = 3;
    // Frames 1 and 3 take the delay from 3 to 1, while the skipped 2 and 4 leave it alone. The
    // fifth frame, presented next, takes it to 0 and writes the file.
    EXPECT_EQ(presented(4), (std::vector<int>{1, 3}));
    EXPECT_FALSE(fs::exists(home / "scr" / "screenshot_0.png"));
    EXPECT_EQ(psp_screenshot_mode, 1);
    EXPECT_TRUE(frame(0xF800));
    EXPECT_TRUE(fs::exists(home / "scr" / "screenshot_0.png"));
    EXPECT_EQ(psp_screenshot_mode, 0);
    presented(6);
    EXPECT_FALSE(fs::exists(home / "scr" / "screenshot_1.png"));
}

TEST_F(Refresh, FrameRateIsShownAndPublishedOncePerSecond) {
    THOM.thom_view_fps = 1;
    THOM.thom_current_fps = 42;
    THOM.thom_speed_limiter = 50;
    const uint16_t white = static_cast<uint16_t>(psp_sdl_rgb(255, 255, 255));
    frame(0x1234);
    const char* shown = "FPS: 42";
    for (int i = 0; shown[i]; i++) EXPECT_TRUE(shows_glyph(15 + 6 * i, 0, shown[i], white, 0)) << i;
    EXPECT_EQ(pixel(160, 5), 0);  // the band beside the text is left alone

    // Skipped frames count too: 50 frames a second, one in two shown.
    THOM.psp_skip_max_frame = 1;
    // At 20 ms a frame this is four seconds, enough for whole seconds to be counted. Counting
    // presented frames only would give 25.
    for (int n = 0; n < 200; n++) frame(0x1234);
    EXPECT_NEAR(THOM.thom_current_fps, 50, 1);

    THOM.thom_speed_limiter = 25;
    for (int n = 0; n < 100; n++) frame(0x1234);
    EXPECT_NEAR(THOM.thom_current_fps, 25, 1);
}

TEST_F(Refresh, AShorterFrameRateBlanksTheDigitsOfALongerOne) {
    THOM.thom_view_fps = 1;
    THOM.thom_current_fps = 1234;  // as fast-forward leaves it
    const uint16_t white = static_cast<uint16_t>(psp_sdl_rgb(255, 255, 255));
    fill_pattern();  // the band keeps what was drawn in it: no clearing between frames here
    RefreshScreen();
    // The number is padded to three places, so 1234 gives "FPS:1234" with its last digit in cell
    // 7, while 51 gives "FPS: 51", which ends at cell 6 and has to blank that digit.
    EXPECT_TRUE(shows_glyph(15 + 6 * 7, 0, '4', white, 0));
    THOM.thom_current_fps = 51;
    RefreshScreen();
    const char* shown = "FPS: 51";
    for (int i = 0; shown[i]; i++) EXPECT_TRUE(shows_glyph(15 + 6 * i, 0, shown[i], white, 0)) << i;
    for (int i = 7; i < 15; i++) EXPECT_TRUE(shows_glyph(15 + 6 * i, 0, ' ', white, 0)) << "cell " << i << " blank";
    EXPECT_EQ(pixel(15 + 6 * 15, 5), pattern(15 + 6 * 15, 5)) << "the band past the field is left alone";
}

TEST_F(Refresh, LimiterSpacesFramesAndSleepsMostOfTheWait) {
    for (int fps : {25, 50}) {
        THOM.thom_speed_limiter = fps;
        frame(1);
        // The frame before this one set the first deadline, so all ten measured frames have one to
        // wait for.
        loc_tick_reads = loc_slept_ms = 0;
        std::vector<uint32_t> ends;
        for (int n = 0; n < 10; n++) {
            frame(1);
            ends.push_back(now_ms());
        }
        const uint32_t period = static_cast<uint32_t>(1000 / fps);
        for (std::size_t i = 1; i < ends.size(); i++) {
            EXPECT_GE(ends[i] - ends[i - 1], period) << fps;
            EXPECT_LE(ends[i] - ends[i - 1], period + 1) << fps;
        }
        // Up to 2 ms of each wait may be spent spinning. At 20 microseconds a read that is 100
        // reads, the allowance per frame below.
        EXPECT_GE(loc_slept_ms, 10u * (period - 2)) << fps;
        EXPECT_LT(loc_tick_reads, 10u * 100) << fps;  // a spinning wait would read ~1000 a frame
    }
}

TEST_F(Refresh, ALateFrameIsNotMadeUpFor) {
    THOM.thom_speed_limiter = 50;
    frame(1);
    loc_us += 100'000;  // a slow frame of emulation
    loc_sleeps = 0;
    const uint32_t start = now_ms();
    frame(1);
    EXPECT_EQ(loc_sleeps, 0u);
    EXPECT_LE(now_ms() - start, 1u);
    frame(1);
    // The next deadline counts from the late frame, not from the missed one. Otherwise the frames
    // after a 100 ms delay would rush through without waiting until they had caught up.
    EXPECT_GE(now_ms() - start, 20u);
    EXPECT_LE(now_ms() - start, 21u);
}

TEST_F(Refresh, LimiterOffForZeroAndBelowAndHeldToSixtyAbove) {
    for (int value : {0, -5, -1000000}) {
        THOM.thom_speed_limiter = value;
        const uint32_t start = now_ms();
        for (int n = 0; n < 20; n++) frame(1);
        EXPECT_EQ(loc_sleeps, 0u) << value;
        EXPECT_LE(now_ms() - start, 1u) << value;
    }
    THOM.thom_speed_limiter = 100000;
    frame(1);
    const uint32_t start = now_ms();
    for (int n = 0; n < 10; n++) frame(1);
    // Ten frames at 60 a second take about 167 ms, or 160 ms with the period cut to 16 whole
    // milliseconds. A limit of 100000 taken as it stands would hardly wait at all.
    EXPECT_GE(now_ms() - start, 160u);
    EXPECT_LE(now_ms() - start, 170u);
}

TEST_F(Refresh, PaceHoldsAcrossTheWrapOfTheTick) {
    const uint64_t wrap_us = (uint64_t{1} << 32) * 1000;
    // The max keeps the clock from going back when it already stands within the last 50 ms before
    // a wrap.
    loc_us = std::max(loc_us, (loc_us / wrap_us + 1) * wrap_us - 50'000);  // 50 ms before a wrap
    THOM.thom_speed_limiter = 50;
    THOM.thom_view_fps = 1;
    const uint64_t start = loc_us;
    for (int n = 0; n < 10; n++) frame(1);
    // The first frame has no deadline, so ten frames make nine waits of 20 ms. The wrap, 50 ms in,
    // falls between the third and the fourth.
    EXPECT_GE(loc_us - start, 180'000u);
    EXPECT_LE(loc_us - start, 210'000u);
    // With the ten before, these last more than a second, so the rate checked next comes from a
    // count that began before the wrap.
    for (int n = 0; n < 60; n++) frame(1);
    EXPECT_NEAR(THOM.thom_current_fps, 50, 1);
}

// Fast-forward, held as a user holds it: F9 pushed and seen by a poll.
class FastForward : public Refresh {
protected:
    // Some tests end with F9 still held; the reset keeps it from carrying over into the next one.
    void TearDown() override {
        gp2xCtrlReset();
        Refresh::TearDown();
    }
    // The pushed event has no effect until the controls are polled, hence the peek before the
    // check. A failed ASSERT here leaves only this function, and the calling test goes on.
    static void hold(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_F9;
        ASSERT_EQ(SDL_PushEvent(&e), 0);
        gp2xCtrlData data;
        gp2xCtrlPeekBufferPositive(&data);
        ASSERT_EQ(psp_fast_forward(), down);
    }
};

TEST_F(FastForward, OneFrameInEightIsPresentedAndTheSkipCountdownWaits) {
    hold(true);
    EXPECT_EQ(presented(24), (std::vector<int>{1, 9, 17}));
    hold(false);
    EXPECT_EQ(presented(3), (std::vector<int>{1, 2, 3}));

    THOM.psp_skip_max_frame = 2;
    EXPECT_EQ(presented(2), std::vector<int>{1});  // one frame of the skip left
    hold(true);
    EXPECT_EQ(presented(10), (std::vector<int>{1, 9}));
    EXPECT_EQ(THOM.psp_skip_cur_frame, 1);
    hold(false);
    // The one frame left from before the hold is skipped first, then 2 is shown, 3 and 4 are
    // skipped, and 5 is shown.
    EXPECT_EQ(presented(7), (std::vector<int>{2, 5}));
    hold(true);
    EXPECT_EQ(presented(2), std::vector<int>{1}) << "each hold presents its first frame";
}

TEST_F(FastForward, TheLimiterIsOffAndThePaceResumesWithoutABurstOrALongWait) {
    THOM.thom_speed_limiter = 50;
    frame(1);
    frame(1);
    hold(true);
    loc_sleeps = loc_tick_reads = 0;
    const uint32_t start = now_ms();
    for (int n = 0; n < 100; n++) frame(1);
    EXPECT_EQ(loc_sleeps, 0u);
    EXPECT_LE(now_ms() - start, 5u) << "no wait";

    // The fast frames took at most 5 ms, so with these 7 ms the deadline set before the hold, 20
    // ms after the last paced frame, still lies ahead. A limiter that kept it would wait here and
    // fail the check below.
    loc_us += 7'000;  // the last fast frame's emulation
    hold(false);
    const uint32_t end = now_ms();
    frame(1);
    EXPECT_LE(now_ms() - end, 1u) << "the first frame after does not wait for an old deadline";
    std::vector<uint32_t> ends{now_ms()};
    for (int n = 0; n < 5; n++) {
        frame(1);
        ends.push_back(now_ms());
    }
    for (std::size_t i = 1; i < ends.size(); i++) {
        EXPECT_GE(ends[i] - ends[i - 1], 20u) << i << ": no burst";
        EXPECT_LE(ends[i] - ends[i - 1], 21u) << i;
    }
}

TEST_F(FastForward, ASignShowsAboveThePictureWhileItIsHeld) {
    const auto sign = [] {
        bool all = true;
        // The sign is three '>' glyphs side by side, at columns 266, 272 and 278 of the top row.
        // As frame() clears the screen first, they are found only if the last frame drew them.
        for (int i = 0; i < 3; i++) all = all && shows_glyph(266 + 6 * i, 0, '>', psp_sdl_rgb(255, 255, 255), 0);
        return all;
    };
    frame(1);
    EXPECT_FALSE(sign());
    hold(true);
    frame(1);
    EXPECT_TRUE(sign());
    hold(false);
    frame(1);
    EXPECT_FALSE(sign()) << "gone with the normal pace";
}

TEST_F(FastForward, TheFrameRateCountsEveryFastFrame) {
    THOM.thom_view_fps = 1;
    THOM.thom_speed_limiter = 50;
    hold(true);
    for (int n = 0; n < 1500; n++) {
        loc_us += 2'000;  // 2 ms of emulation a frame: 500 a second
        frame(1);
    }
    // Counting only the one frame in eight that is presented would give about 62. The margin
    // covers the time the tick reads add: one read a frame makes it 2.02 ms, or 495 a second.
    EXPECT_NEAR(THOM.thom_current_fps, 500, 6);
}

}  // namespace
