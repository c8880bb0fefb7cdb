// The audio device under SDL's dummy driver: the callback the device runs,
// fed by the per-frame hand-over, with the shared switches and the volume.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "controls/buttons.h"
#include "frontend/hand_down.h"
#include "frontend/thom.h"
#include "host/audio.h"
#include "machine/sound.h"

namespace {

constexpr uint64_t kFrame = 19968;

// The device is opened once for the suite; each test then starts with it paused, the queue empty
// and the volume at 50, so that sample counts come out exact.
class AudioDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before InitSound and over any exported value, so that no sound card is needed.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        thom_hand_down();
        THOM.audio_paused = 1;
        InitSound();
    }
    // The device's thread must be gone before the process tears down.
    static void TearDownTestSuite() {
        // Cleared before the device closes, so that no lock function stays registered for a device
        // that is gone.
        to7_sound_set_lock(nullptr, nullptr);
        SDL_CloseAudio();
        SDL_Quit();
    }
    void SetUp() override {
        SDL_PauseAudio(1);  // the tests call the callback themselves
        THOM.audio_paused = 0;
        THOM.thom_snd_enable = 1;
        set_volume(50);
        to7_sound_queue_clear();
    }
    // The first loop stops at or above the target, the second at or below it: use only volumes the
    // control's steps land on, or the level differs.
    static void set_volume(int volume) {
        while (gp2xGetSoundVolume() < volume) gp2xIncreaseVolume();
        while (gp2xGetSoundVolume() > volume) gp2xDecreaseVolume();
    }
    // Whole frames of one level.
    static void frames(int level, int count) {
        for (int i = 0; i < count; i++) {
            to7_PutSoundByte(clock, level);
            PlaySoundBuffer();
            clock += kFrame;
        }
    }
    static std::vector<uint8_t> callback(int length) {
        // No test expects 0xEE, so a byte the callback leaves unwritten fails the comparison.
        std::vector<uint8_t> stream(static_cast<size_t>(length), 0xEE);
        SDL_LockAudio();
        loc_SoundCallback(nullptr, stream.data(), length);
        SDL_UnlockAudio();
        return stream;
    }
    static bool all(const std::vector<uint8_t>& v, int level) {
        return std::all_of(v.begin(), v.end(), [level](uint8_t s) { return s == level; });
    }
    static int queued() {
        SDL_LockAudio();
        const int n = to7_sound_queue_length();
        SDL_UnlockAudio();
        return n;
    }
    // Shared by the suite and not reset in SetUp: time runs on from one test to the next.
    static inline uint64_t clock = 0;
};

TEST_F(AudioDevice, OpeningClearsThePauseAndTheDeviceDrainsTheQueue) {
    EXPECT_EQ(THOM.audio_paused, 0);
    frames(128, 3);
    ASSERT_EQ(queued(), 3 * TO7_FRAME_SAMPLES);
    SDL_PauseAudio(0);
    // The dummy device plays in real time: three frames take 60 ms.
    bool drained = false;
    // Waits up to 2 s for 60 ms of sound, so a slow machine does not fail the test.
    for (int i = 0; i < 200 && !drained; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        drained = queued() == 0;
    }
    EXPECT_TRUE(drained);
}

TEST_F(AudioDevice, HandOverWhileTheDeviceRunsKeepsTheOrder) {
    SDL_PauseAudio(0);
    frames(40, 200);  // far more than the queue holds, while the device reads
    SDL_PauseAudio(1);
    frames(80, 1);
    const auto s = callback(TO7_SOUND_QUEUE_SIZE);
    // Level 40 then 80: never back from 80 to 40, and it ends on 80.
    const auto first80 = std::find(s.begin(), s.end(), 128 + (80 - 128) * 64 / 128);
    // Level 80 comes out as 128 - 48 / 2 = 104 and level 40 as 84, so a late 40 would break the
    // run of equal samples.
    ASSERT_NE(first80, s.end());
    EXPECT_TRUE(std::all_of(first80, s.end(), [&](uint8_t v) { return v == *first80; }));
}

TEST_F(AudioDevice, VolumeOfTheControlsScalesTheLevels) {
    struct row {
        int volume, level, out;
    };
    // The volume scales the distance from 128: at 50, level 252 gives 128 + 124 / 2 = 190; at 24,
    // level 0 gives 128 - 30 = 98; at 0 all is flat 128.
    constexpr row rows[] = {{50, 0, 64}, {50, 252, 190}, {100, 0, 0}, {100, 252, 252}, {0, 0, 128}, {24, 0, 98}};
    for (const row& r : rows) {
        set_volume(r.volume);
        frames(r.level, 1);
        // Reads the one frame just queued, so that no sample is left over for the next row's
        // volume.
        const auto s = callback(TO7_FRAME_SAMPLES);
        EXPECT_TRUE(all(s, r.out)) << r.volume << " " << r.level << ": " << int(s[0]);
    }
}

TEST_F(AudioDevice, StreamsOfOtherLengthsAreFilledWholly) {
    frames(200, 3);
    // The three reads take 2382 samples together, which must stay within the three queued frames
    // for the final count to hold.
    const auto a = callback(333);
    const auto b = callback(2048);
    const auto c = callback(1);
    const int out = 128 + (200 - 128) * 64 / 128;
    EXPECT_TRUE(all(a, out));
    EXPECT_TRUE(all(b, out));
    EXPECT_TRUE(all(c, out));
    EXPECT_EQ(queued(), 3 * TO7_FRAME_SAMPLES - 333 - 2048 - 1);
}

TEST_F(AudioDevice, PausedOrDisabledHoldsTheLevelInsteadOfDroppingToZero) {
    frames(252, 1);
    frames(0, 1);
    callback(TO7_FRAME_SAMPLES);  // last played: 252
    THOM.audio_paused = 1;
    // Pausing takes nothing from the queue: the count below is short by the 500 samples read while
    // disabled, not by these 1024.
    EXPECT_TRUE(all(callback(1024), 190));
    THOM.audio_paused = 0;
    THOM.thom_snd_enable = 0;
    EXPECT_TRUE(all(callback(500), 190));
    EXPECT_EQ(queued(), TO7_FRAME_SAMPLES - 500) << "the emulation's sound goes by unheard";
    THOM.thom_snd_enable = 1;
    // Playback resumes inside the queued frame of level 0, heard as 128 - 128 / 2 = 64.
    EXPECT_TRUE(all(callback(100), 64));
}

}  // namespace
