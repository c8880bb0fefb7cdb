// The level chain: levels are laid down behind the change that ends them.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/sound.h"

namespace {

constexpr uint64_t kFrame = 19968;

class SoundChain : public ::testing::Test {
protected:
    // Starts each test on a handed-over frame with level 0 in force.
    void SetUp() override {
        to7_PutSoundByte(base, 0);
        PlaySoundBuffer();
        base += 10 * kFrame;
    }
    static int count_of(int level, int from, int to) {
        return static_cast<int>(std::count(sdl_sound_buffer + from, sdl_sound_buffer + to, level));
    }
    static inline uint64_t base = 0;
};

TEST_F(SoundChain, ALevelNeverEndedInItsFrameIsNotHeard) {
    to7_PutSoundByte(base, 128);
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0, 0, 1024), 1024);
}

TEST_F(SoundChain, LevelLastsUntilTheNextChangeDoubledTo44100) {
    to7_PutSoundByte(base, 128);
    to7_PutSoundByte(base + 9984, 0);  // 9984 x 22050 / 998400 = 220
    PlaySoundBuffer();
    EXPECT_EQ(count_of(128, 0, 440), 440);
    EXPECT_EQ(count_of(0, 440, 1024), 1024 - 440);
}

TEST_F(SoundChain, NextFrameBeginsWithTheLevelLeftInForce) {
    to7_PutSoundByte(base + 5000, 200);
    PlaySoundBuffer();
    EXPECT_EQ(count_of(200, 0, 1024), 0);  // cut off by the hand-over, filled with 0
    to7_PutSoundByte(base + kFrame + 1000, 0);  // position 22
    PlaySoundBuffer();
    EXPECT_EQ(count_of(200, 0, 44), 44);
    EXPECT_EQ(count_of(0, 44, 1024), 1024 - 44);
}

TEST_F(SoundChain, ChangeFromTheFollowingFrameCompletesTheBuffer) {
    to7_PutSoundByte(base + 10000, 50);          // position 220
    to7_PutSoundByte(base + kFrame + 100, 60);   // earlier position: frame rolled over
    to7_PutSoundByte(base + kFrame + 300, 70);   // only remembered
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0, 0, 440), 440);
    EXPECT_EQ(count_of(50, 440, 1024), 1024 - 440);  // up to position 511
    to7_PutSoundByte(base + kFrame + 2000, 0);   // position 44
    PlaySoundBuffer();
    EXPECT_EQ(count_of(70, 0, 88), 88);
    EXPECT_EQ(count_of(0, 88, 1024), 1024 - 88);
}

TEST_F(SoundChain, OnlyTheLowEightBitsOfALevelCount) {
    to7_PutSoundByte(base, 0x180);
    to7_PutSoundByte(base + 4992, 0);  // position 110
    PlaySoundBuffer();
    EXPECT_EQ(count_of(0x80, 0, 220), 220);
}

}  // namespace
