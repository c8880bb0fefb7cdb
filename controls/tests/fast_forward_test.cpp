// The fast-forward keys: a desktop's grave and F9 hold it apart from the
// buttons, so that they press no emulated key and reach no mapping layer;
// the handheld's combination is both volume keys.
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "support.h"

namespace controls_test {
namespace {

class FastForward : public with_machine {
protected:
    static uint32_t poll() {
        gp2xCtrlData data{};
        gp2xCtrlPeekBufferPositive(&data);
        return data.Buttons;
    }
    // Past the start-up wait and its main menu, as in the running program.
    static void run_key_pass(int frames) {
        for (int i = 0; i < frames; i++) {
            advance_ms(20);
            psp_update_keys();
        }
    }
};

TEST_F(FastForward, GraveAndF9HoldItWithoutAButton) {
    for (SDLKey k : {SDLK_BACKQUOTE, SDLK_F9}) {
        key(k, true);
        EXPECT_EQ(poll(), 0u) << k;
        EXPECT_TRUE(psp_fast_forward()) << k;
        key(k, false);
        poll();
        EXPECT_FALSE(psp_fast_forward()) << k;
    }
}

TEST_F(FastForward, TheTwoKeysHoldItApart) {
    key(SDLK_BACKQUOTE, true);
    key(SDLK_F9, true);
    key(SDLK_BACKQUOTE, false);
    poll();
    EXPECT_TRUE(psp_fast_forward()) << "F9 is still down";
    key(SDLK_F9, false);
    poll();
    EXPECT_FALSE(psp_fast_forward());
}

TEST_F(FastForward, ItsKeysDoNotUseUpAPoll) {
    key(SDLK_RETURN, true);
    key(SDLK_BACKQUOTE, true);
    key(SDLK_RETURN, false);
    EXPECT_EQ(poll(), BTN_B);
    EXPECT_EQ(poll(), 0u) << "the release behind the grave key comes in the next poll";
    EXPECT_TRUE(psp_fast_forward());
}

TEST_F(FastForward, NoEmulatedKeyNoVolumeStepNoMenu) {
    run_key_pass(41);
    ASSERT_EQ(menus_run(), 1);
    const int volume = gp2xGetSoundVolume();
    key(SDLK_BACKQUOTE, true);
    key(SDLK_F9, true);
    run_key_pass(10);
    EXPECT_TRUE(psp_fast_forward());
    EXPECT_TRUE(all_keys_up());
    key(SDLK_BACKQUOTE, false);
    key(SDLK_F9, false);
    run_key_pass(3);
    EXPECT_FALSE(psp_fast_forward());

    // Both volume keys: fast-forward, and neither an emulated key nor a step.
    key(SDLK_KP_PLUS, true);
    key(SDLK_KP_MINUS, true);
    run_key_pass(30);
    EXPECT_TRUE(psp_fast_forward());
    EXPECT_TRUE(all_keys_up());
    EXPECT_EQ(gp2xGetSoundVolume(), volume);
    key(SDLK_KP_PLUS, false);
    key(SDLK_KP_MINUS, false);
    run_key_pass(3);
    EXPECT_FALSE(psp_fast_forward());
    EXPECT_EQ(gp2xGetSoundVolume(), volume);
    EXPECT_EQ(menus_run(), 1);
}

TEST_F(FastForward, ResetForgetsIt) {
    key(SDLK_F9, true);
    poll();
    ASSERT_TRUE(psp_fast_forward());
    gp2xCtrlReset();
    EXPECT_FALSE(psp_fast_forward());
}

}  // namespace
}  // namespace controls_test
