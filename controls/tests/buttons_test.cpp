// The button poll: held-button state from the handheld's joystick, a
// desktop's keyboard and game controller, one button change per poll, and
// the volume keys.
#include "controls/buttons.h"

#include "support.h"

namespace controls_test {
namespace {

class Poll : public controls {
protected:
    // The fields start with non-zero markers, so a poll that leaves one unwritten is noticed even
    // when nothing is held. Every call also checks that the result is 1 exactly when a button is
    // held, and that the stamp is the clock's milliseconds in microseconds.
    static uint32_t poll() {
        gp2xCtrlData data{0xDEAD, 0xBEEF};
        int held = gp2xCtrlPeekBufferPositive(&data);
        EXPECT_EQ(held, data.Buttons != 0 ? 1 : 0);
        EXPECT_EQ(data.TimeStamp, now_ms() * 1000u);
        return data.Buttons;
    }
};

TEST_F(Poll, HandheldJoystickButtonsAndTheirDiagonals) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::handheld);
    const std::pair<int, uint32_t> buttons[] = {
        {0, BTN_UP},           {1, BTN_UP | BTN_LEFT},  {2, BTN_LEFT},     {3, BTN_DOWN | BTN_LEFT},
        {4, BTN_DOWN},         {5, BTN_DOWN | BTN_RIGHT}, {6, BTN_RIGHT},  {7, BTN_UP | BTN_RIGHT},
        {8, BTN_START},        {9, BTN_SELECT},         {10, BTN_LTRIGGER}, {11, BTN_RTRIGGER},
        {12, BTN_A},           {13, BTN_B},             {14, BTN_X},       {15, BTN_Y},
        {16, BTN_VOLUP},       {17, BTN_VOLDOWN},       {18, BTN_JOY_FIRE}, {19, 0}, {40, 0},
    };
    // Each button is released before the next row, so a mask left behind shows up at once. Buttons
    // 19 and 40 have no mapping and must give 0.
    for (const auto& [button, mask] : buttons) {
        joy_button(button, true);
        EXPECT_EQ(poll(), mask) << button;
        joy_button(button, false);
        EXPECT_EQ(poll(), 0u) << button;
    }
}

// Buttons 0 and 1 both hold Up. Letting go of the diagonal must drop Left but not Up, which simply
// clearing the diagonal's mask would get wrong. The four queued events come out over four polls.
TEST_F(Poll, ReleasingADiagonalKeepsTheStraightDirectionStillHeld) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::handheld);
    joy_button(0, true);   // up
    joy_button(1, true);   // up-left
    joy_button(1, false);
    joy_button(0, false);
    EXPECT_EQ(poll(), BTN_UP);
    EXPECT_EQ(poll(), BTN_UP | BTN_LEFT);
    EXPECT_EQ(poll(), BTN_UP);
    EXPECT_EQ(poll(), 0u);
}

// The third poll finds the queue empty and must still report nothing held.
TEST_F(Poll, OneButtonEventPerPollSoATapShowsAsPressThenRelease) {
    joy_button(1, true);  // B on a game controller
    joy_button(1, false);
    EXPECT_EQ(poll(), BTN_B);
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), 0u);
}

TEST_F(Poll, DesktopKeyboard) {
    const std::pair<SDLKey, uint32_t> keys[] = {
        {SDLK_UP, BTN_UP},        {SDLK_RIGHT, BTN_RIGHT},      {SDLK_DOWN, BTN_DOWN},
        {SDLK_LEFT, BTN_LEFT},    {SDLK_RETURN, BTN_B},         {SDLK_SPACE, BTN_X},
        {SDLK_ESCAPE, BTN_A},     {SDLK_BACKSPACE, BTN_Y},      {SDLK_PAGEUP, BTN_LTRIGGER},
        {SDLK_PAGEDOWN, BTN_RTRIGGER}, {SDLK_TAB, BTN_SELECT},  {SDLK_F1, BTN_SELECT},
        {SDLK_F2, BTN_START},     {SDLK_INSERT, BTN_JOY_FIRE},  {SDLK_KP_PLUS, BTN_VOLUP},
        {SDLK_KP_MINUS, BTN_VOLDOWN},
    };
    for (const auto& [sym, mask] : keys) {
        key(sym, true);
        EXPECT_EQ(poll(), mask) << sym;
        key(sym, false);
        EXPECT_EQ(poll(), 0u) << sym;
    }
}

TEST_F(Poll, TwoArrowsMakeADiagonalAndTwoKeysOfOneButtonHoldItApart) {
    key(SDLK_UP, true);
    key(SDLK_RIGHT, true);
    key(SDLK_UP, false);
    EXPECT_EQ(poll(), BTN_UP);
    EXPECT_EQ(poll(), BTN_UP | BTN_RIGHT);
    EXPECT_EQ(poll(), BTN_RIGHT);
    key(SDLK_RIGHT, false);
    key(SDLK_TAB, true);
    key(SDLK_F1, true);
    key(SDLK_TAB, false);
    // The four events queued above take one poll each. F1 going down and Tab coming up both use up
    // a poll although the mask stays at Select.
    EXPECT_EQ(poll(), 0u);
    EXPECT_EQ(poll(), BTN_SELECT);
    EXPECT_EQ(poll(), BTN_SELECT);
    EXPECT_EQ(poll(), BTN_SELECT) << "F1 still holds Select";
    key(SDLK_F1, false);
    EXPECT_EQ(poll(), 0u);
}

TEST_F(Poll, GameControllerButtonsGoByThePlaceOfTheHandheldsButtons) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::gamepad);
    const std::pair<int, uint32_t> buttons[] = {
        {0, BTN_X},  // bottom
        {1, BTN_B},  // right
        {2, BTN_A},  // left
        {3, BTN_Y},  // top
        {4, BTN_SELECT}, {5, 0}, {6, BTN_START}, {7, BTN_JOY_FIRE}, {8, 0},
        {9, BTN_LTRIGGER}, {10, BTN_RTRIGGER}, {11, BTN_UP}, {12, BTN_DOWN}, {13, BTN_LEFT}, {14, BTN_RIGHT},
        {15, 0}, {18, 0},
    };
    for (const auto& [button, mask] : buttons) {
        joy_button(button, true);
        EXPECT_EQ(poll(), mask) << button;
        joy_button(button, false);
        EXPECT_EQ(poll(), 0u) << button;
    }
}

TEST_F(Poll, GameControllerHatAndLeftStick) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::gamepad);
    // One hat event can change two directions, and it still counts as a single change for the
    // poll.
    hat(SDL_HAT_LEFTUP);
    hat(SDL_HAT_CENTERED);
    EXPECT_EQ(poll(), BTN_UP | BTN_LEFT);
    EXPECT_EQ(poll(), 0u);

    // Five axis events take only four polls: 30000 gives Right, -30000 on axis 1 adds Up, 12000
    // changes nothing and is skipped, 2000 drops Right, and 0 drops Up.
    axis(0, 30000);
    axis(1, -30000);
    axis(0, 12000);  // between the thresholds: still right
    axis(0, 2000);
    axis(1, 0);
    EXPECT_EQ(poll(), BTN_RIGHT);
    EXPECT_EQ(poll(), BTN_RIGHT | BTN_UP);
    EXPECT_EQ(poll(), BTN_UP) << "the jitter above was passed over";
    EXPECT_EQ(poll(), 0u);

    axis(2, 32767);  // the right stick moves nothing
    axis(4, 32767);
    EXPECT_EQ(poll(), 0u);
}

// The hat and axis events wait ahead of the button, so a single poll has to pass over both and
// return B with no direction added.
TEST_F(Poll, TheHandheldHasNoHatOrAxes) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::handheld);
    hat(SDL_HAT_UP);
    axis(0, 32767);
    joy_button(13, true);
    EXPECT_EQ(poll(), BTN_B);
}

TEST_F(Poll, EventsThatAreNoButtonChangeDoNotUseUpAPoll) {
    joy_button(1, true);
    EXPECT_EQ(poll(), BTN_B);
    // A flood of motion and unmapped keys ahead of the release must not
    // leave B held.
    for (int i = 0; i < 40; i++) {
        mouse_motion();
        axis(0, 100 + i);
        key(SDLK_q, i % 2 == 0);
    }
    key(SDLK_F11, true);
    key(SDLK_F11, false);
    joy_button(1, false);
    EXPECT_EQ(poll(), 0u);
}

// Counts calls of the quit action; it lives outside the test because the action is a plain
// function.
int loc_quits = 0;
void count_quit() { loc_quits++; }

// This action returns, so the same poll carries on to the Return key behind the quit event. The
// second poll shows that the action ran only once.
TEST_F(Poll, ClosingTheWindowTakesTheExitPathAndDoesNotUseUpAPoll) {
    loc_quits = 0;
    gp2xSetQuitAction(count_quit);
    quit();
    key(SDLK_RETURN, true);
    EXPECT_EQ(poll(), BTN_B);
    EXPECT_EQ(loc_quits, 1);
    EXPECT_EQ(poll(), BTN_B);
    EXPECT_EQ(loc_quits, 1);
}

TEST_F(Poll, DefaultQuitActionEndsTheProgramWithStatusZero) {
    // The block runs in a child process, so its exit does not end the test run. Status 3 means
    // that the poll came back instead of exiting, which fails the check.
    EXPECT_EXIT(
        {
            quit();
            gp2xCtrlData data;
            gp2xCtrlPeekBufferPositive(&data);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The new time is checked inside poll(), which compares the stamp with the clock on each call.
TEST_F(Poll, WithoutAnEventTheLastMaskComesWithTheNewTime) {
    key(SDLK_SPACE, true);
    EXPECT_EQ(poll(), BTN_X);
    advance_ms(1234);
    EXPECT_EQ(poll(), BTN_X);
}

TEST_F(Poll, BlockingPollSleepsBetweenPollsUntilAButtonComes) {
    at(now_ms() + 50, [] { key(SDLK_BACKSPACE, true); });
    gp2xCtrlData data{};
    EXPECT_EQ(gp2xCtrlReadBufferPositive(&data, 1), 1);
    EXPECT_EQ(data.Buttons, BTN_Y);
    // Over a wait of 50 ms, these bounds allow sleeps of about 1 to 10 ms: fewer calls would
    // answer late, and more would come close to spinning.
    EXPECT_GE(delay_calls(), 5);
    EXPECT_LE(delay_calls(), 50);
}

// Volume: the keys work in every poll.
class Volume : public Poll {
protected:
    // The base fixture has to be set up first, because set_volume polls.
    void SetUp() override {
        Poll::SetUp();
        set_volume(50);
    }
    static void set_volume(int v) {
        while (gp2xGetSoundVolume() < v) gp2xIncreaseVolume();
        while (gp2xGetSoundVolume() > v) gp2xDecreaseVolume();
        // Neither key held: the next press is a first press.
        poll();
    }
};

TEST_F(Volume, APressStepsByTwoAndTheStepsClamp) {
    const struct {
        int from;
        SDLKey key;
        int to;
    } cases[] = {{50, SDLK_KP_PLUS, 52}, {50, SDLK_KP_MINUS, 48}, {99, SDLK_KP_PLUS, 100},
                 {100, SDLK_KP_PLUS, 100}, {1, SDLK_KP_MINUS, 0}, {0, SDLK_KP_MINUS, 0}};
    for (const auto& c : cases) {
        set_volume(c.from);
        key(c.key, true);
        EXPECT_EQ(poll(), c.key == SDLK_KP_PLUS ? BTN_VOLUP : BTN_VOLDOWN) << "the volume keys are buttons too";
        key(c.key, false);
        poll();
        // The level is read after the release has been polled, so a release that stepped the
        // volume would fail too.
        EXPECT_EQ(gp2xGetSoundVolume(), c.to) << c.from;
    }
}

TEST_F(Volume, HoldingRepeatsAfter300MsThenEvery100Ms) {
    key(SDLK_KP_MINUS, true);
    std::vector<uint32_t> steps;
    int last = gp2xGetSoundVolume();
    for (uint32_t t = 0; t <= 1000; t += 20) {
        poll();
        if (gp2xGetSoundVolume() != last) steps.push_back(t);
        last = gp2xGetSoundVolume();
        advance_ms(20);
    }
    // The delays must be exceeded, not just reached: with polls 20 ms apart, the step due after
    // 300 ms comes at 320, and the following ones 120 ms apart. Seven steps of two bring 50 down
    // to 36.
    EXPECT_EQ(steps, (std::vector<uint32_t>{0, 320, 440, 560, 680, 800, 920}));
    EXPECT_EQ(gp2xGetSoundVolume(), 36);
}

TEST_F(Volume, BothKeysTogetherAreFastForwardAndLeaveTheVolumeAlone) {
    key(SDLK_KP_MINUS, true);
    poll();
    EXPECT_EQ(gp2xGetSoundVolume(), 48) << "a single key steps at once";
    EXPECT_FALSE(psp_fast_forward());
    key(SDLK_KP_PLUS, true);
    EXPECT_EQ(poll(), BTN_VOLUP | BTN_VOLDOWN);
    EXPECT_TRUE(psp_fast_forward());
    EXPECT_EQ(gp2xGetSoundVolume(), 50) << "the first key's step is undone";
    // These polls cover 1200 ms, well past the 300 ms after which a single held key repeats.
    for (int n = 0; n < 60; n++) {
        advance_ms(20);
        poll();
    }
    EXPECT_EQ(gp2xGetSoundVolume(), 50) << "no repeat while both are held";

    // One let go: fast-forward ends, and the other key waits for a fresh press.
    key(SDLK_KP_MINUS, false);
    poll();
    EXPECT_FALSE(psp_fast_forward());
    // 600 ms is long enough for a repeat, so Keypad + would have stepped if it still counted as a
    // normal hold.
    for (int n = 0; n < 30; n++) {
        advance_ms(20);
        poll();
    }
    EXPECT_EQ(gp2xGetSoundVolume(), 50);
    key(SDLK_KP_PLUS, false);
    poll();
    key(SDLK_KP_PLUS, true);
    poll();
    EXPECT_EQ(gp2xGetSoundVolume(), 52);
}

TEST_F(Volume, ALongHoldThenTheOtherKeyGoesBackToWhereTheHoldBegan) {
    set_volume(30);
    key(SDLK_KP_PLUS, true);
    // The polls run from 0 to 580 ms and step at 0, 320, 440 and 560, taking the level from 30 to
    // 38. Undoing only the last step would leave 36, so the check for 30 proves that the whole
    // hold is taken back.
    for (int n = 0; n < 30; n++) {
        poll();
        advance_ms(20);
    }
    EXPECT_GT(gp2xGetSoundVolume(), 34);
    key(SDLK_KP_MINUS, true);
    poll();
    EXPECT_EQ(gp2xGetSoundVolume(), 30);
}

TEST_F(Volume, HandheldVolumeButtonsTogetherAreFastForward) {
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::handheld);
    joy_button(16, true);
    joy_button(17, true);
    // The first poll takes only button 16 and steps the volume up; the second takes button 17,
    // which makes the pair and brings the level back to 50.
    poll();
    EXPECT_EQ(poll(), BTN_VOLUP | BTN_VOLDOWN);
    EXPECT_TRUE(psp_fast_forward());
    EXPECT_EQ(gp2xGetSoundVolume(), 50);
    joy_button(16, false);
    poll();
    EXPECT_FALSE(psp_fast_forward());
}

TEST_F(Volume, MenuStepsTouchNoHoldState) {
    key(SDLK_KP_PLUS, true);
    poll();
    EXPECT_EQ(gp2xGetSoundVolume(), 52);
    // The key is still down while the level is changed directly, from 52 to 48. The poll 50 ms
    // later is too early for a repeat, and it must neither step again nor bring back the level
    // from before.
    gp2xDecreaseVolume();
    gp2xDecreaseVolume();
    EXPECT_EQ(gp2xGetSoundVolume(), 48);
    advance_ms(50);
    poll();
    EXPECT_EQ(gp2xGetSoundVolume(), 48);
}

}  // namespace
}  // namespace controls_test
