// The level chain: levels are laid down behind the change that ends them,
// each frame's samples queued for the device, read out at the device's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/sound.h"

namespace {

// 312 lines of 64 cycles. At 998400 cycles a second that is 50 frames a second, and 19968 x 22050
// / 998400 = 441 positions, doubled to the 882 samples a frame hands to the queue.
constexpr uint64_t kFrame = 19968;

// The chain is driven through free functions and keeps its level, queue and last sample from one
// test to the next, so SetUp has to bring it to a known point each time.
class SoundChain : public ::testing::Test {
protected:
    // Starts each test on a handed-over frame with level 0 in force and an
    // empty queue whose last level is 0.
    void SetUp() override {
        to7_sound_queue_clear();
        to7_PutSoundByte(base, 0);
        PlaySoundBuffer();
        // Taking one sample out makes 0 the level that an empty queue repeats; clearing alone
        // would not play it.
        read(1);
        to7_sound_queue_clear();
        // Whole frames keep base at position 0 of a frame, and ten of them put the test's cycle
        // times past those an earlier test used.
        base += 10 * kFrame;
    }
    // Looks at the frame buffer, not the queue, over samples from up to but not including to.
    static int count_of(int level, int from, int to) {
        return static_cast<int>(std::count(sdl_sound_buffer + from, sdl_sound_buffer + to, level));
    }
    // Always returns count samples: once the queue runs dry the rest repeat the last level.
    static std::vector<uint8_t> read(int count) {
        std::vector<uint8_t> out(static_cast<size_t>(count));
        to7_sound_queue_read(out.data(), count);
        return out;
    }
    // The 0xEE filling makes a sample that to7_sound_fill left unwritten show up in the
    // comparisons.
    static std::vector<uint8_t> fill(int length, bool paused, bool enabled, int volume) {
        std::vector<uint8_t> out(static_cast<size_t>(length), 0xEE);
        to7_sound_fill(out.data(), length, paused, enabled, volume);
        return out;
    }
    // One frame whose level changes to `level` at `cycle` within it.
    void frame(int level, uint64_t cycle = 0) {
        // The level before still holds up to cycle, so frame(100, 9984) after level 0 gives 440
        // samples of 0 and then 442 of 100. With cycle 0 the whole frame is at the new level.
        to7_PutSoundByte(base + cycle, level);
        PlaySoundBuffer();
        base += kFrame;
    }
    static bool all(const std::vector<uint8_t>& v, int level) {
        return std::all_of(v.begin(), v.end(), [level](uint8_t s) { return s == level; });
    }
    // Shared by all tests of the fixture, because the chain's own state outlives each test object
    // too.
    static inline uint64_t base = 0;
};

TEST_F(SoundChain, LevelInForceLastsToTheEndOfItsFrame) {
    to7_PutSoundByte(base, 128);
    PlaySoundBuffer();
    // The buffer is filled past the 882 samples of a frame, up to its 512 positions doubled.
    EXPECT_EQ(count_of(128, 0, 1024), 1024);
}

TEST_F(SoundChain, LevelLastsUntilTheNextChangeDoubledTo44100) {
    to7_PutSoundByte(base, 128);
    // The exact position is 220.5; it is cut to 220 before the doubling, so the change falls at
    // sample 440 and not 441.
    to7_PutSoundByte(base + 9984, 0);  // 9984 x 22050 / 998400 = 220
    PlaySoundBuffer();
    EXPECT_EQ(count_of(128, 0, 440), 440);
    EXPECT_EQ(count_of(0, 440, 1024), 1024 - 440);
}

TEST_F(SoundChain, NextFrameBeginsWithTheLevelLeftInForce) {
    to7_PutSoundByte(base + 5000, 200);  // position 110
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0, 0, 220), 220);
    EXPECT_EQ(count_of(200, 220, 1024), 1024 - 220);
    // No level is set at the start of this frame, so its first 44 samples can only come from the
    // 200 carried over.
    to7_PutSoundByte(base + kFrame + 1000, 0);  // position 22
    PlaySoundBuffer();
    EXPECT_EQ(count_of(200, 0, 44), 44);
    EXPECT_EQ(count_of(0, 44, 1024), 1024 - 44);
}

TEST_F(SoundChain, ChangeFromTheFollowingFrameCompletesTheBuffer) {
    to7_PutSoundByte(base + 10000, 50);          // position 220
    // Cycle 100 is position 2, below the 220 reached before. That step back is the sign of a new
    // frame, and the rest of the buffer gets the 50 still in force.
    to7_PutSoundByte(base + kFrame + 100, 60);   // earlier position: frame rolled over
    to7_PutSoundByte(base + kFrame + 300, 70);   // only remembered
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0, 0, 440), 440);
    EXPECT_EQ(count_of(50, 440, 1024), 1024 - 440);  // up to position 511
    to7_PutSoundByte(base + kFrame + 2000, 0);   // position 44
    PlaySoundBuffer();
    // Level 60 is never heard: 70 replaced it before the new frame's buffer was begun, and 70 then
    // counts from position 0.
    EXPECT_EQ(count_of(70, 0, 88), 88);
    EXPECT_EQ(count_of(0, 88, 1024), 1024 - 88);
}

TEST_F(SoundChain, OnlyTheLowEightBitsOfALevelCount) {
    to7_PutSoundByte(base, 0x180);
    to7_PutSoundByte(base + 4992, 0);  // position 110
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0x80, 0, 220), 220);
}

TEST_F(SoundChain, HeldLevelIsHeardWithoutGapsAcrossFrames) {
    to7_PutSoundByte(base + 9984, 128);  // set once, never changed again
    PlaySoundBuffer();
    PlaySoundBuffer();
    PlaySoundBuffer();
    // Each PlaySoundBuffer call queues a full frame even when no level was set since the one
    // before.
    EXPECT_EQ(to7_sound_queue_length(), 3 * TO7_FRAME_SAMPLES);
    const auto s = read(3 * TO7_FRAME_SAMPLES);
    EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 440, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(s.begin() + 440, s.end(), [](uint8_t v) { return v == 128; }));
}

TEST_F(SoundChain, EachFrameQueuesItsOwnSamplesInOrder) {
    frame(100, 9984);  // 440 samples of 0, then 100
    frame(0, 4992);    // 220 samples of 100, then 0
    const auto s = read(2 * TO7_FRAME_SAMPLES);
    const auto at = [&](int from, int to, int level) {
        return std::all_of(s.begin() + from, s.begin() + to, [level](uint8_t v) { return v == level; });
    };
    EXPECT_TRUE(at(0, 440, 0));
    // The run of 100 crosses the frame boundary at 882: 442 samples end the first frame and 220
    // begin the second.
    EXPECT_TRUE(at(440, 882 + 220, 100));
    EXPECT_TRUE(at(882 + 220, 2 * 882, 0));
    EXPECT_EQ(to7_sound_queue_length(), 0);
}

TEST_F(SoundChain, UnderrunRepeatsTheLastLevel) {
    frame(0);
    frame(90, 9984);  // ends on 90
    auto s = read(2 * TO7_FRAME_SAMPLES + 300);
    EXPECT_EQ(s[2 * TO7_FRAME_SAMPLES - 1], 90);
    EXPECT_TRUE(std::all_of(s.end() - 300, s.end(), [](uint8_t v) { return v == 90; }));
    EXPECT_TRUE(all(read(50), 90)) << "an empty queue keeps giving the last level";
    frame(20);
    // Had the 350 repeated samples gone into the queue, this read would begin with 90.
    EXPECT_TRUE(all(read(TO7_FRAME_SAMPLES), 20)) << "the repeats were not queued";
}

TEST_F(SoundChain, OverrunDropsTheOldestSamples) {
    for (int level : {10, 20, 30, 40, 50}) frame(level);
    // Five frames make 4410 samples, of which the queue keeps three frames, 2646; the 1764 samples
    // of levels 10 and 20 are dropped.
    ASSERT_EQ(to7_sound_queue_length(), TO7_SOUND_QUEUE_SIZE);
    // The emulation ran two frames ahead of the device: the last three stay.
    const auto s = read(TO7_SOUND_QUEUE_SIZE);
    EXPECT_EQ(s.front(), 30);
    EXPECT_EQ(s[TO7_FRAME_SAMPLES - 1], 30);
    EXPECT_EQ(s[TO7_FRAME_SAMPLES], 40);
    EXPECT_EQ(s[2 * TO7_FRAME_SAMPLES], 50);
    EXPECT_EQ(s.back(), 50);
}

TEST_F(SoundChain, DeviceStreamsOfAnyLengthPlayTheQueueContinuously) {
    for (int length : {1024, 512, 1500, 441, 1}) {
        SCOPED_TRACE(length);
        to7_sound_queue_clear();
        std::vector<uint8_t> expected;
        std::vector<uint8_t> heard;
        // Frames and device reads alternate at their own sizes, the queue
        // kept from running dry by producing ahead.
        int level = 0;
        while (heard.size() < 4000) {
            // Producing only while less than one read is queued also avoids an overrun: for reads
            // of 1500 the queue reaches at most 1499 + 882 = 2381 samples, below its size.
            while (to7_sound_queue_length() < length) {
                frame(level = (level + 37) % 256, 4992);
                expected.insert(expected.end(), sdl_sound_buffer, sdl_sound_buffer + TO7_FRAME_SAMPLES);
            }
            const auto s = fill(length, false, true, TO7_SOUND_MAX_VOLUME);
            heard.insert(heard.end(), s.begin(), s.end());
        }
        // Must come before std::equal, which takes no end for expected and would read past it if
        // heard were longer.
        ASSERT_LE(heard.size(), expected.size());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin()));
    }
}

TEST_F(SoundChain, VolumeScalesAroundTheMiddleLevel) {
    struct row {
        int level, volume, out;
    };
    // Each result is 128 + (level - 128) x volume / 128: level 252 at 64 gives 128 + 124 x 64 /
    // 128 = 190, and volume 0 gives 128 for any level.
    constexpr row rows[] = {
        {0, 128, 0},  {0, 64, 64},     {252, 64, 190}, {255, 128, 255},
        {128, 17, 128}, {200, 0, 128}, {0, 0, 128},    {64, 32, 112},
    };
    for (const row& r : rows) {
        frame(r.level);
        frame(r.level);
        const auto s = fill(TO7_FRAME_SAMPLES, false, true, r.volume);
        EXPECT_TRUE(all(s, r.out)) << r.level << " at " << r.volume << ": " << int(s[0]);
        // Only one of the two frames was read; the other would otherwise be heard in the next row.
        to7_sound_queue_clear();
    }
}

TEST_F(SoundChain, PausedHoldsTheLastLevelPlayedAndKeepsTheQueue) {
    frame(200);
    frame(60, 9984);
    // The second frame keeps 200 for its first 440 samples, so resuming after the pause starts on
    // 200 and ends on 60.
    fill(TO7_FRAME_SAMPLES, false, true, 128);  // ends on 200
    const int queued = to7_sound_queue_length();
    EXPECT_TRUE(all(fill(700, true, true, 128), 200));
    // 128 + (200 - 128) x 64 / 128 = 164: the held level is stored unscaled. Pausing also wins
    // over disabling here, since the queue is not drained.
    EXPECT_TRUE(all(fill(300, true, false, 64), 164)) << "held level at the volume in force";
    EXPECT_EQ(to7_sound_queue_length(), queued);
    const auto s = fill(TO7_FRAME_SAMPLES, false, true, 128);
    EXPECT_EQ(s.front(), 200);
    EXPECT_EQ(s.back(), 60);
}

TEST_F(SoundChain, DisabledHoldsTheLevelAndDrainsTheQueue) {
    frame(30);
    frame(250);
    fill(TO7_FRAME_SAMPLES, false, true, 128);  // ends on 30
    frame(0);
    // The 882 samples of 250 are taken from the queue during this read, yet the held level stays
    // 30.
    EXPECT_TRUE(all(fill(TO7_FRAME_SAMPLES, false, false, 128), 30));
    EXPECT_EQ(to7_sound_queue_length(), TO7_FRAME_SAMPLES);
    EXPECT_EQ(fill(1, false, true, 128)[0], 0) << "the frame of 250 went by unheard";
}

// Fast-forward's mute: a fade of one step a sample to silence and back,
// and the muted frames' sound dropped instead of queued.
class Mute : public SoundChain {
protected:
    // SetUp does not undo a mute. Unmuting comes first, as the fill then fades in instead of out,
    // and the fade advances only with samples read.
    void TearDown() override {
        to7_sound_mute(false);
        fill(TO7_SOUND_FADE_SAMPLES, false, true, 128);  // faded fully in again
        to7_sound_queue_clear();
    }
    // The largest step between neighbouring samples, `before` leading.
    static int largest_step(int before, const std::vector<uint8_t>& v) {
        // Differences are taken as int, so they do not wrap: from 255 to samples 254 and 250 the
        // steps are 1 and 4. An empty vector gives 0.
        int most = 0;
        for (uint8_t s : v) {
            most = std::max(most, std::abs(s - before));
            before = s;
        }
        return most;
    }
    // Device reads of `chunk` samples, `total` in all, the queue kept fed
    // with frames of `level` unless muted.
    std::vector<uint8_t> play(int total, int chunk, int level, bool muted) {
        std::vector<uint8_t> heard;
        // Muted frames are not queued, so feeding while muted would never reach chunk and never
        // end. The result is rounded up to whole reads: a total of 2048 in reads of 100 gives 2100
        // samples.
        while (static_cast<int>(heard.size()) < total) {
            while (!muted && to7_sound_queue_length() < chunk) frame(level);
            const auto s = fill(chunk, false, true, TO7_SOUND_MAX_VOLUME);
            heard.insert(heard.end(), s.begin(), s.end());
        }
        return heard;
    }
};

TEST_F(Mute, FadesFromALoudLevelToSilenceAndBackWithoutAClick) {
    // The two ends of the range lie farthest from the middle level 128, 128 and 127 steps away,
    // and so need the longest fades.
    for (int level : {0, 255}) {
        for (int chunk : {1024, 100, 1}) {
            SCOPED_TRACE(std::to_string(level) + " in reads of " + std::to_string(chunk));
            const auto loud = play(2048, chunk, level, false);
            // The 2048 samples must outlast what the previous round left in the queue, or the fade
            // would not start from this level.
            ASSERT_EQ(loud.back(), level);
            to7_sound_mute(true);
            const auto muting = play(2048, chunk, level, true);
            EXPECT_LE(largest_step(loud.back(), muting), 1);
            EXPECT_TRUE(std::all_of(muting.begin() + TO7_SOUND_FADE_SAMPLES, muting.end(),
                                    [](uint8_t s) { return s == 128; }))
                << "silent once the fade is over";
            EXPECT_NE(muting[TO7_SOUND_FADE_SAMPLES / 2], 128) << "a fade, not a cut";

            to7_sound_mute(false);
            const auto back = play(2048, chunk, level, false);
            EXPECT_LE(std::abs(back.front() - 128), 1) << "starts from silence";
            EXPECT_LE(largest_step(muting.back(), back), 1);
            EXPECT_TRUE(std::all_of(back.begin() + TO7_SOUND_FADE_SAMPLES, back.end(),
                                    [level](uint8_t s) { return s == level; }))
                << "the sound again once the fade is over";
        }
    }
}

TEST_F(Mute, TheMutedFramesSoundIsDroppedSoNoLateSoundFollows) {
    frame(10);
    frame(10);
    const int before = to7_sound_queue_length();
    to7_sound_mute(true);
    for (int n = 0; n < 500; n++) frame(250);  // ten seconds of fast-forward
    EXPECT_EQ(to7_sound_queue_length(), before) << "nothing queued while muted";
    // Seven reads of 512 make 3584 samples, more than the 1764 queued before the mute, so the
    // queue is empty afterwards.
    play(4 * TO7_FRAME_SAMPLES, 512, 250, true);
    EXPECT_EQ(to7_sound_queue_length(), 0) << "the device drains what was queued before";

    to7_sound_mute(false);
    frame(40);
    EXPECT_EQ(to7_sound_queue_length(), TO7_FRAME_SAMPLES);
    const auto s = fill(TO7_FRAME_SAMPLES, false, true, TO7_SOUND_MAX_VOLUME);
    // Both the fade from 128 down to 40 and the level 40 itself stay at or below the middle, so
    // anything above 128 could only come from the 250.
    EXPECT_TRUE(std::none_of(s.begin(), s.end(), [](uint8_t v) { return v > 128; }))
        << "no sample of the frames of 250 is heard";
    EXPECT_EQ(s.back(), 40);
}

TEST_F(Mute, MutedStaysSilentWhilePausedOrDisabled) {
    // Level 0 is far from 128, so a held level getting through the mute would show in the reads
    // below.
    frame(0);
    frame(0);
    to7_sound_mute(true);
    fill(TO7_SOUND_FADE_SAMPLES, false, true, 128);
    EXPECT_TRUE(all(fill(500, true, true, 128), 128));
    EXPECT_TRUE(all(fill(500, false, false, 128), 128));
}

TEST_F(Mute, UnmutedTheStreamIsUntouched) {
    to7_sound_mute(true);
    // No sample is read between the two calls, so the fade has not moved and the stream starts at
    // full strength.
    to7_sound_mute(false);
    frame(200);
    frame(30, 9984);
    const auto s = fill(2 * TO7_FRAME_SAMPLES, false, true, TO7_SOUND_MAX_VOLUME);
    // 882 + 440 samples of 200 and 442 of 30 add up to the 1764 read, which leaves no room for a
    // faded value.
    EXPECT_EQ(std::count(s.begin(), s.end(), 200), TO7_FRAME_SAMPLES + 440);
    EXPECT_EQ(std::count(s.begin(), s.end(), 30), TO7_FRAME_SAMPLES - 440);
}

}  // namespace
