// The key pass, frame by frame: button edges through the layers onto the
// emulated keyboard, the start-up wait, and typed commands.
#include <filesystem>
#include <fstream>
#include <set>

#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "frontend/thom.h"
#include "machine/registers.h"
#include "media/state.h"
#include "machine/to7.h"
#include "support.h"

namespace controls_test {
namespace {

// Presses desktop keys, runs the key pass frame by frame and checks which emulated keys, joystick
// bits, layers and menus result. A desktop key becomes a button, and the active layer turns that
// button into an emulated key. The pass first sits through a start-up wait, so tests of ordinary
// behaviour call finish_startup before they press anything. Typed commands go through the same
// pass and shut the buttons out until the text is done. The Typing fixture adds a recorder that
// turns frames into press and release times.
constexpr matrix_key SPACE{"SPACE", 4, 0x01}, DELETE{"DELETE", 0, 0x02}, ONE{"1", 5, 0x80}, UP{"UP", 6, 0x02},
    RETURN{"RETURN", 6, 0x10}, R{"R", 2, 0x20}, U{"U", 0, 0x10}, N{"N", 0, 0x01}, CNT{"CNT", 6, 0x20},
    A{"A", 5, 0x20};

class KeyPass : public with_machine {
protected:
    // The start-up wait ends with the main menu; the tests start after it.
    void finish_startup() {
        // Forty-one frames outlast the 800 ms wait. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        frames(41);
        ASSERT_EQ(menus_run(), 1);
    }
    // The port is active low: 0xFE is bit 0 pulled down and all others up. The whole byte is
    // compared, so a second direction held at the same time makes this false.
    static bool joystick_up() { return pia_ext.porta.idr == 0xFE; }
};

TEST_F(KeyPass, StartCommandTakesThePlaceOfTheMenuAtTheEndOfTheWait) {
    psp_kbd_set_start_command("RUN\n");
    // A start command waits longer than the menu does: by now the menu's 41 frames are long past,
    // yet neither a menu nor a queued text may have appeared.
    frames(99);
    EXPECT_EQ(psp_kbd_queued_command(), "") << "not before the machine's BASIC has come up";
    EXPECT_EQ(menus_run(), 0);
    frames(2);
    EXPECT_EQ(menus_run(), 0);
    EXPECT_EQ(psp_kbd_queued_command(), "RUN\n");
    frames(2);
    EXPECT_TRUE(down(R)) << "typed as a command is";

    // Once only, and an empty one (a cartridge) neither types nor opens the menu.
    psp_kbd_reset_pass();
    // The reset begins the wait again, so one test can go through it three times. The last round
    // sets no command and must get the menu back, which shows that a start command is not kept.
    psp_kbd_set_start_command("");
    frames(101);
    EXPECT_EQ(menus_run(), 0);
    EXPECT_EQ(psp_kbd_queued_command(), "");
    psp_kbd_reset_pass();
    finish_startup();
}

TEST_F(KeyPass, ATapHeldBetweenTwoPassesHoldsItsKeyForTwoFrames) {
    finish_startup();
    key(SDLK_ESCAPE, true);  // A: SPACE
    // Both edges are waiting before the first pass, and a pass takes only one edge of a key. Pass
    // one sees the press, pass two the release, and SPACE comes up in pass three.
    key(SDLK_ESCAPE, false);
    frame();
    EXPECT_TRUE(down(SPACE));
    frame();
    EXPECT_TRUE(down(SPACE)) << "the release is only seen in this pass";
    frame();
    EXPECT_TRUE(all_keys_up());
}

TEST_F(KeyPass, AKeyComesUpUnderTheLayerItWentDownIn) {
    finish_startup();
    key(SDLK_PAGEUP, true);     // left trigger
    key(SDLK_BACKSPACE, true);  // Y: DELETE in the L layer, "1" in the plain one
    frames(2);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 1);
    EXPECT_TRUE(down(DELETE));
    // The layer goes off while Y is still held. If the release were looked up in the plain layer
    // it would lift "1" and leave DELETE stuck down, so the key that went down has to be
    // remembered.
    key(SDLK_PAGEUP, false);
    frames(3);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_TRUE(down(DELETE));
    key(SDLK_BACKSPACE, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());
    EXPECT_FALSE(down(ONE));
}

TEST_F(KeyPass, TheLastTriggerPressedChoosesTheLayerAndItsReleaseLeavesNone) {
    finish_startup();
    key(SDLK_PAGEDOWN, true);
    frames(2);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 1);
    key(SDLK_PAGEUP, true);
    frames(2);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 1);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0);
    // L took over from R while both were held. Letting L go does not fall back to R, although R is
    // physically down.
    key(SDLK_PAGEUP, false);
    frames(3);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0) << "R is still held, but no layer is active";
}

TEST_F(KeyPass, AnUnassignedSlotDoesNothingInAnyLayer) {
    finish_startup();
    // Only the plain slot is unassigned; the L and R slots hold 66, SPACE. Nothing may be pressed
    // even with a trigger held, so the plain slot switches the button off in every layer.
    psp_kbd_mapping[4] = KBD_UNASSIGNED;  // Y
    psp_kbd_mapping_L[4] = psp_kbd_mapping_R[4] = 66;
    for (SDLKey trigger : {SDLK_UNKNOWN, SDLK_PAGEUP, SDLK_PAGEDOWN}) {
        if (trigger != SDLK_UNKNOWN) key(trigger, true);
        key(SDLK_BACKSPACE, true);
        frames(3);
        EXPECT_TRUE(all_keys_up()) << trigger;
        key(SDLK_BACKSPACE, false);
        if (trigger != SDLK_UNKNOWN) key(trigger, false);
        // Time for both releases to be taken and the layer to go off, so that the next trigger
        // starts from rest.
        frames(4);
    }
}

TEST_F(KeyPass, TheStickIsTheJoystickOrTheCursorKeysAsSetAndTheTriggersSwapThem) {
    const struct {
        int cursor;
        SDLKey trigger;
        bool joystick;
    } cases[] = {
        {0, SDLK_UNKNOWN, true}, {0, SDLK_PAGEUP, false}, {0, SDLK_PAGEDOWN, false},
        {1, SDLK_UNKNOWN, false}, {1, SDLK_PAGEUP, true}, {1, SDLK_PAGEDOWN, true},
    };
    finish_startup();
    for (const auto& c : cases) {
        // With 0 the stick is the joystick, with 1 the cursor keys, and either trigger inverts
        // that: 1 with PAGEUP held moves the joystick. Exactly one of the two outputs may react.
        THOM.psp_joystick_cursor = c.cursor;
        if (c.trigger != SDLK_UNKNOWN) key(c.trigger, true);
        key(SDLK_UP, true);
        frames(3);
        EXPECT_EQ(joystick_up(), c.joystick) << c.cursor << " " << c.trigger;
        EXPECT_EQ(down(UP), !c.joystick) << c.cursor << " " << c.trigger;
        key(SDLK_UP, false);
        if (c.trigger != SDLK_UNKNOWN) key(c.trigger, false);
        frames(4);
        EXPECT_TRUE(all_keys_up());
    }
}

// Two arrows held together are a diagonal on the joystick port.
TEST_F(KeyPass, TwoArrowsHeldTogetherGiveADiagonal) {
    finish_startup();
    key(SDLK_UP, true);
    key(SDLK_LEFT, true);
    frames(4);
    // Up clears bit 0 and left clears bit 2: 0xFF - 0x01 - 0x04 = 0xFA.
    EXPECT_EQ(pia_ext.porta.idr, 0xFA);
    key(SDLK_LEFT, false);
    frames(3);
    EXPECT_TRUE(joystick_up());
    key(SDLK_UP, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());
}

TEST_F(KeyPass, SelectRunsTheMainMenuAndReleasesEverything) {
    finish_startup();
    key(SDLK_RETURN, true);  // B: RETURN
    frame();
    EXPECT_TRUE(down(RETURN));
    // Set by hand, without a trigger press, so that the check below shows the menu clearing the
    // flag itself.
    kbd_ltrigger_mapping_active = 1;
    key(SDLK_TAB, true);
    frame();
    EXPECT_EQ(menus_run(), 2);
    EXPECT_TRUE(all_keys_up());
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
}

TEST_F(KeyPass, StartOpensTheVirtualKeyboard) {
    finish_startup();
    key(SDLK_RETURN, true);
    frame();
    // RETURN is still held and the test never lets it go, so all keys being up afterwards can only
    // come from the opening of the keyboard.
    key(SDLK_F2, true);
    frame();
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 1);
    EXPECT_TRUE(all_keys_up()) << "opening releases every key";
}

TEST_F(KeyPass, TheMainMenuOpensByItselfAfterEightTenthsOfASecond) {
    // The pass runs before the clock moves, so every pass at a time below 800 ms is checked, and
    // the one after the loop is the first at or past it.
    for (int t = 0; t < 800; t += kFrameMs) {
        psp_update_keys();
        EXPECT_EQ(menus_run(), 0) << t;
        advance_ms(kFrameMs);
    }
    psp_update_keys();
    EXPECT_EQ(menus_run(), 1);
    frames(50);
    EXPECT_EQ(menus_run(), 1);
}

TEST_F(KeyPass, SelectDuringTheWaitOpensTheMenuAtOnceAndIsNotSeenAgain) {
    key(SDLK_TAB, true);
    psp_update_keys();
    EXPECT_EQ(menus_run(), 1);
    key(SDLK_TAB, false);
    frames(5);
    EXPECT_EQ(menus_run(), 1);
}

TEST_F(KeyPass, TheProgramsMappingIsLoadedOnceAtTheStartOfTheWait) {
    std::filesystem::create_directory("kbd");
    std::ofstream("kbd/default.kbd") << "A=67\n";
    psp_kbd_mapping[7] = 12;
    // The first pass loads the file. Slot 7 (A) gets 67 from it, and slot 5 (B), which the file
    // doesn't name, gets its default. The value 5 set next would be overwritten if later passes
    // loaded again.
    psp_update_keys();
    EXPECT_EQ(psp_kbd_mapping[7], 67);
    EXPECT_EQ(psp_kbd_mapping[5], 67) << "B: its default, RETURN";
    psp_kbd_mapping[7] = 5;
    frames(10);
    EXPECT_EQ(menus_run(), 0);
    EXPECT_EQ(psp_kbd_mapping[7], 5) << "not read again on every frame";
}

// Typing: which key is down on each frame.
class Typing : public KeyPass {
protected:
    // down_at is the first frame at which the key is seen down, up_at the first at which it is
    // seen up again. Both are whole multiples of kFrameMs.
    struct press {
        std::string key;
        int down_at, up_at;  // ms
    };
    // Frames until typing is over (buttons act again), recording the keys.
    std::vector<press> type(const char* text, std::vector<matrix_key> watched, int max_frames = 4000) {
        finish_startup();
        psp_kbd_run_command(text);
        std::vector<press> presses;
        // For each watched key, the time it went down, or -1 while it is up.
        std::vector<int> since(watched.size(), -1);
        for (int f = 0; f < max_frames; f++) {
            frame();
            int t = f * kFrameMs;
            for (size_t i = 0; i < watched.size(); i++) {
                bool is_down = down(watched[i]);
                if (is_down && since[i] < 0) since[i] = t;
                if (!is_down && since[i] >= 0) {
                    presses.push_back({watched[i].name, since[i], t});
                    since[i] = -1;
                }
            }
            // All keys are also up in the pause between two characters, so that alone does not end
            // the loop. The probe runs only when nothing is down, because it presses a button of
            // its own.
            if (all_keys_up() && typing_over()) break;
        }
        return presses;
    }
    // A button acts again once the text is typed.
    bool typing_over() {
        // Escape is the A button and gives SPACE, unless typing is still shutting buttons out. The
        // passes after the release let SPACE come up again, with one more if it went down. None of
        // them advances the clock, so the times recorded by type() stay right.
        key(SDLK_ESCAPE, true);
        psp_update_keys();
        bool over = down(SPACE);
        key(SDLK_ESCAPE, false);
        psp_update_keys();
        psp_update_keys();
        if (over) psp_update_keys();
        return over;
    }
};

TEST_F(Typing, EachKeyIsHeldOverATenthOfASecondWithOverATenthBetween) {
    auto presses = type("RUN\n", {R, U, N, CNT});
    ASSERT_EQ(presses.size(), 4u);
    const char* order[] = {"R", "U", "N", "CNT"};
    for (size_t i = 0; i < presses.size(); i++) {
        EXPECT_EQ(presses[i].key, order[i]);
        int held = presses[i].up_at - presses[i].down_at;
        EXPECT_GT(held, 100);
        // Keys change only in a pass, so a time over 100 ms is noticed up to a frame late; the
        // second frame is slack.
        EXPECT_LE(held, 100 + 2 * kFrameMs);
        if (i > 0) {
            int gap = presses[i].down_at - presses[i - 1].up_at;
            EXPECT_GT(gap, 100);
            EXPECT_LE(gap, 100 + 2 * kFrameMs);
        }
    }
}

TEST_F(Typing, LowerCaseLettersHaveNoKey) {
    auto presses = type("run", {R, U, N, CNT});
    EXPECT_TRUE(presses.empty());
}

TEST_F(Typing, AByteFFIsNoCursorKey) {
    constexpr matrix_key LEFT{"LEFT", 5, 0x02}, DOWN{"DOWN", 4, 0x02}, RIGHT{"RIGHT", 3, 0x02};
    // The literal is split because a hex escape takes every hex digit that follows, and the A
    // would become part of it. As a signed char the byte is -1, the code of the four cursor
    // entries in the layout.
    auto presses = type("\xFF" "A", {A, UP, DOWN, LEFT, RIGHT});
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].key, "A");
}

TEST_F(Typing, OnlyTheFirst128CharactersAreTyped) {
    // Each key takes over 200 ms with its pause, so 128 of them need more than 25 seconds of
    // emulated time, hence the higher frame limit.
    auto presses = type(std::string(200, 'A').c_str(), {A}, 20000);
    EXPECT_EQ(presses.size(), 128u);
}

// A loading command chosen right after a load: the load reset the machine,
// whose ROM takes no key before it has come up again.
TEST_F(Typing, AfterAResetTheFirstKeyWaitsForTheRomToReadTheKeyboard) {
    finish_startup();
    to7_Reset();
    psp_kbd_run_command("RUN");
    frames(20);
    EXPECT_FALSE(down(R)) << "not before the ROM reads the keyboard";
    // The whole text is still queued: waiting for the ROM must not use up the R.
    EXPECT_EQ(psp_kbd_queued_command(), "RUN");
    while (!to7_KeyboardReady()) to7_DoFrame();  // the ROM reads it in each frame
    frame();
    EXPECT_TRUE(down(R));
}

// A state saved with a key of the command down: loaded after the typing
// ended, it has that key down again, lets it up and types the rest.
TEST_F(Typing, AStateSavedInTheMiddleOfACommandGoesOnTypingIt) {
    // The hooks carry the typing in and out of a saved state, so they have to be set before the
    // state is encoded.
    to7_SetTypingHooks(psp_kbd_typing, psp_kbd_set_typing);
    finish_startup();
    psp_kbd_run_command("RUN");
    frames(3);
    ASSERT_TRUE(down(R));
    const std::vector<uint8_t> state = to7_EncodeState();
    // Lets the command finish, so that whatever is typed after the decoding comes from the state.
    frames(100);
    ASSERT_EQ(psp_kbd_queued_command(), "");
    ASSERT_TRUE(all_keys_up());

    ASSERT_EQ(to7_DecodeState(state.data(), state.size()), 1) << to7_error_msg;
    EXPECT_TRUE(down(R));
    // R left the queue when it went down. The state therefore has to hold the pressed key as well
    // as the remaining text, or R would never come up.
    EXPECT_EQ(psp_kbd_queued_command(), "UN");
    std::string typed;
    for (int f = 0; f < 100; ++f) {
        const bool r = down(R), u = down(U), n = down(N);
        frame();
        // Presses are noted before the release. Had U gone down in the very frame in which R came
        // up, the result would be "UrN" and fail.
        if (!u && down(U)) typed += 'U';
        if (!n && down(N)) typed += 'N';
        if (r && !down(R)) typed += 'r';  // R comes up
    }
    EXPECT_EQ(typed, "rUN");
    EXPECT_TRUE(all_keys_up()) << "no key stays held";
    EXPECT_EQ(psp_kbd_queued_command(), "");
    to7_SetTypingHooks(nullptr, nullptr);
}

TEST_F(Typing, ButtonsDoNothingWhileATextIsTyped) {
    finish_startup();
    psp_kbd_run_command("RR");
    frame();
    EXPECT_TRUE(down(R));
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    // Long enough for both R's to be typed and more, so the tap has to be dropped and not merely
    // put off until the text is done.
    for (int f = 0; f < 40; f++) {
        frame();
        EXPECT_FALSE(down(SPACE)) << f;
    }
}

}  // namespace
}  // namespace controls_test
