// The sound feed against a model of the handheld's OSS driver (oss_model.h):
// the feed must never wait on the driver, frame after frame, and keep it
// playing at 50 frames a second with the gaps between feeds a frame leaves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "host/audio_request.h"
#include "oss_model.h"
#include "platform/sdl/oss.h"
#include "platform/sdl/sdl_internal.h"

namespace {

constexpr int kFrameSamples = 882;  // 44100 Hz at 50 frames a second
constexpr long long kFrameUs = 20000;

oss_model* loc_model = nullptr;
constexpr int kModelFd = 99;
int model_open() { return kModelFd; }
int model_ioctl(int, unsigned long request, void* argument) { return loc_model->ioctl(request, argument); }
long model_write(int, const void* bytes, unsigned long count) { return loc_model->write(bytes, count); }
int model_close(int) { return 0; }
Uint32 model_ticks() { return static_cast<Uint32>(loc_model->now_us() / 1000); }
constexpr sdl_sound_calls kModelCalls{model_open, model_ioctl, model_write, model_close, model_ticks};

// The program's side: each frame makes 882 samples, a rising ramp; beyond
// them the callback holds its level, as the program's does.
int loc_ready = 0;
int loc_next = 0;
int ready() { return loc_ready; }
void callback(void*, Uint8* stream, int length) {
    const int fresh = std::min(length, loc_ready);
    for (int k = 0; k < length; k++) stream[k] = static_cast<Uint8>(k < fresh ? loc_next++ : loc_next - 1);
    loc_ready -= fresh;
}

// The feed of the first handheld build, for contrast: the room asked
// again after each write, until the driver reports none, read as 16-bit
// mono bytes.
bool old_feed(oss_model& dsp, long long give_up_after_us) {
    const long long start = dsp.now_us();
    std::vector<uint8_t> silence(2048 * 2, 0);
    audio_buf_info info{};
    dsp.ioctl(SNDCTL_DSP_GETOSPACE, &info);
    for (int room = info.bytes / 2; room > 0;) {
        const int count = std::min(room, 2048);
        dsp.write(silence.data(), static_cast<size_t>(count) * 2);
        room -= count;
        if (room == 0) {
            dsp.ioctl(SNDCTL_DSP_GETOSPACE, &info);
            room = std::min(info.bytes / 2, 2048);
        }
        if (dsp.now_us() - start > give_up_after_us) return false;
    }
    return true;
}

TEST(SoundFeedModel, TheOldFeedNeverReturnsWhileTheSoundPlays) {
    // Its own request, 4 x 512 bytes, and the new one: the loop is the fault.
    for (const int request : {4 << 16 | 9, 8 << 16 | 10}) {
        oss_model dsp;
        int value = request, format = AFMT_U8, mono = 1, rate = 44100;
        ASSERT_EQ(dsp.ioctl(SNDCTL_DSP_SETFRAGMENT, &value), 0);
        dsp.ioctl(SNDCTL_DSP_SETFMT, &format);
        EXPECT_EQ(format, AFMT_S16_LE) << "the driver plays 16-bit whatever is asked";
        dsp.ioctl(SNDCTL_DSP_CHANNELS, &mono);
        dsp.ioctl(SNDCTL_DSP_SPEED, &rate);
        EXPECT_FALSE(old_feed(dsp, 2000000)) << "still feeding after 2 s of sound, request " << std::hex << request;
        EXPECT_GT(dsp.blocked_us(), 1900000) << "asleep in its writes";
        EXPECT_EQ(dsp.ran_dry(), 0);
    }
}

// How a frame's time falls between the feeds of its poll, flip and sleep.
struct schedule {
    const char* what;
    std::vector<long long> gaps_us;  // summing to a frame
};
void PrintTo(const schedule& s, std::ostream* out) { *out << s.what; }

class SoundFeed : public ::testing::TestWithParam<schedule> {
protected:
    void SetUp() override {
        loc_model = &dsp;
        sdl_set_sound_calls(&kModelCalls);
        loc_ready = 0;
        loc_next = 0;
        SDL_SetAudioBacklog(ready);
        SDL_AudioSpec wanted = audio_request(callback);
        ASSERT_EQ(SDL_OpenAudio(&wanted, nullptr), 0) << SDL_GetError();
        SDL_PauseAudio(0);
    }
    void TearDown() override {
        SDL_CloseAudio();
        SDL_SetAudioBacklog(nullptr);
        sdl_set_sound_calls(nullptr);
        loc_model = nullptr;
    }
    oss_model dsp;
};

TEST_P(SoundFeed, ReturnsAtOnceFrameAfterFrameAndNeverRunsDry) {
    const schedule& s = GetParam();
    const long long buffer_us = 1000000LL * dsp.fragments() * dsp.fragment_size() / (4 * dsp.rate());
    EXPECT_EQ(dsp.rate(), 44100);
    EXPECT_GE(buffer_us, 40000) << "fragments of the driver's stereo bytes, not of the program's";
    EXPECT_LE(buffer_us, 50000);

    constexpr int kFrames = 500;  // ten seconds
    for (int frame = 0; frame < kFrames; frame++) {
        loc_ready += kFrameSamples;
        for (const long long gap : s.gaps_us) {
            dsp.advance_us(gap);
            const long long before = dsp.now_us();
            const int asks = dsp.asks();
            SDL_Event e;
            SDL_PollEvent(&e);
            ASSERT_EQ(dsp.now_us(), before) << s.what << ": a feed waited, frame " << frame;
            ASSERT_LE(dsp.asks() - asks, 1) << s.what << ": the room asked twice in a feed";
        }
    }
    EXPECT_EQ(dsp.blocked_us(), 0) << s.what;
    EXPECT_EQ(dsp.ran_dry(), 0) << s.what << ": the driver ran out of sound";
    EXPECT_FALSE(dsp.asked_before_playing()) << s.what;
    EXPECT_GE(dsp.first_ask_us(), 20000) << s.what << ": the room asked in the first moments";

    // Every sample the program made was played, in order, on both sides;
    // where it had none ready (the first fill, before its first frame) the
    // level was held.
    const std::vector<int16_t>& played = dsp.played();
    const size_t pairs = played.size() / 2;
    size_t made = 0, held = 0;
    for (size_t k = 0; k < pairs; k++) {
        ASSERT_EQ(played[2 * k], played[2 * k + 1]) << s.what << ", sample " << k;
        if (k > 0 && played[2 * k] == played[2 * k - 2]) {
            held++;
            continue;
        }
        const int16_t next = static_cast<int16_t>((static_cast<uint8_t>(made) - 128) * 256);
        ASSERT_EQ(played[2 * k], next) << s.what << ", sample " << k << ": the program's sample " << made;
        made++;
    }
    EXPECT_LE(held, 2048u) << s.what;
    EXPECT_GE(made, static_cast<size_t>((kFrames - 3) * kFrameSamples)) << s.what << ": the sound lags";
    EXPECT_LT(loc_ready, 2 * kFrameSamples) << s.what << ": the program's sound piles up";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SoundFeed,
    ::testing::Values(schedule{"poll, flip and sleep close together", {18000, 1000, 1000}},
                      schedule{"one feed a frame", {20000}},
                      schedule{"feeds spread over the frame", {5000, 5000, 5000, 5000}}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(SoundFeedPolicy, FirstFillThenWholeFreeFragmentsOfOneAnswer) {
    oss_feed feed = oss_feed_start(8, 1024);
    int asks = 0;
    static int* loc_asks;
    loc_asks = &asks;
    const auto answer = [](audio_buf_info* space) {
        ++*loc_asks;
        *space = {3, 8, 1024, 3 * 1024 + 900};
        return true;
    };
    EXPECT_EQ(oss_feed_samples(feed, 1000, answer), 7 * 1024 / 4) << "all the fragments but one";
    EXPECT_EQ(oss_feed_samples(feed, 1000 + OSS_FIRST_ASK_MS - 1, answer), 0);
    EXPECT_EQ(asks, 0) << "nothing asked in the first moments";
    EXPECT_EQ(oss_feed_samples(feed, 1000 + OSS_FIRST_ASK_MS, answer), 3 * 1024 / 4)
        << "whole free fragments only, not the sent part counted as room";
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(oss_feed_samples(feed, 2000, [](audio_buf_info*) { return false; }), 0) << "no answer, nothing written";
    // The tick count wraps after 49 days.
    feed = oss_feed_start(8, 1024);
    oss_feed_samples(feed, 0xFFFFFFF0u, answer);
    EXPECT_EQ(oss_feed_samples(feed, 0xFFFFFFF0u + OSS_FIRST_ASK_MS, answer), 3 * 1024 / 4);
}

}  // namespace
