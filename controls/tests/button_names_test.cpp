// What the screens call the buttons: the one key table's names on a
// desktop, the pad's once a pad is played, the handheld's own there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "host/notice.h"
#include "support.h"

namespace controls_test {
namespace {

using names = psp_button_names;

TEST(ButtonNames, EachSetNamesTheButtonsItsOwnWay) {
    const struct {
        uint32_t button;
        const char *handheld, *keyboard, *pad;
    } cases[] = {
        {BTN_X, "X", "Space", "Pad A"},        {BTN_B, "B", "Return", "Pad B"},
        {BTN_A, "A", "Escape", "Pad X"},       {BTN_Y, "Y", "Backspace", "Pad Y"},
        {BTN_LTRIGGER, "L", "Page Up", "LB"},  {BTN_RTRIGGER, "R", "Page Down", "RB"},
        {BTN_SELECT, "Select", "Tab", "Back"}, {BTN_START, "Start", "F2", "Start"},
        {BTN_JOY_FIRE, "Stick press", "Insert", "L3"}, {BTN_UP, "Up", "Up", "Up"},
        {BTN_VOLUP, "Vol+", "Keypad +", "Keypad +"},  // no pad button: the keyboard's key
    };
    // The names are C strings, so EXPECT_STREQ compares their characters where EXPECT_EQ would
    // compare addresses.
    for (const auto& c : cases) {
        EXPECT_STREQ(psp_button_name_in(names::handheld, c.button), c.handheld);
        EXPECT_STREQ(psp_button_name_in(names::keyboard, c.button), c.keyboard);
        EXPECT_STREQ(psp_button_name_in(names::pad, c.button), c.pad);
    }
}

TEST(ButtonNames, TextsNameTheButtonsBetweenBraces) {
    EXPECT_EQ(psp_button_text_in(names::keyboard, "press {X} to confirm !"), "press Space to confirm !");
    EXPECT_EQ(psp_button_text_in(names::handheld, "press {X} to confirm !"), "press X to confirm !");
    // The braces hold the handheld's names whatever the set shown, so {X} turns into Pad A, and
    // {Select} into Back, which explains the doubled word.
    EXPECT_EQ(psp_button_text_in(names::pad, "{B} or {X} act, {Select} back"), "Pad B or Pad A act, Back back");
    // Anything else between braces, or an open brace alone, stays.
    EXPECT_EQ(psp_button_text_in(names::keyboard, "{Q} {x} {} {B"), "{Q} {x} {} {B");
}

// Pending events and the button state outlast a single test, so both are cleared before and after
// each one.
class PadInUse : public ::testing::Test {
protected:
    void SetUp() override { drain_events(); gp2xCtrlReset(); }
    void TearDown() override { drain_events(); gp2xCtrlReset(); }
    // Polls only for the side effects, which are taking a button change and updating the name set;
    // the data read is dropped.
    static void poll() {
        gp2xCtrlData d{};
        gp2xCtrlPeekBufferPositive(&d);
    }
};

// Each event gets its own poll, since a poll takes one button change at most.
TEST_F(PadInUse, ThePadsNamesWhileThePadIsPlayed) {
    EXPECT_EQ(psp_button_names_in_use(), names::keyboard);
    EXPECT_STREQ(psp_button_name(BTN_X), "Space");
    joy_button(0, true);
    poll();
    EXPECT_STREQ(psp_button_name(BTN_X), "Pad A");
    joy_button(0, false);
    poll();
    EXPECT_EQ(psp_button_names_in_use(), names::pad) << "a release from the pad keeps its names";
    key(SDLK_RETURN, true);
    poll();
    EXPECT_STREQ(psp_button_name(BTN_X), "Space") << "a key on the PC brings the keyboard's back";
    key(SDLK_RETURN, false);
    poll();
}

// The volume keys show the level on the picture while it changes.
using VolumeNotice = PadInUse;
TEST_F(VolumeNotice, TheLevelShowsAtEachStep) {
    // Empties the notice first, so the text checked below can only come from the volume step.
    psp_notice_show("");
    key(SDLK_KP_PLUS, true);
    poll();
    // The expected text uses the level after the step, so any starting volume will do.
    EXPECT_EQ(psp_notice_text(0), "Volume " + std::to_string(gp2xGetSoundVolume()));
    key(SDLK_KP_PLUS, false);
    poll();
    // Emptied by hand, so a poll that showed the level again without a change would be noticed.
    psp_notice_show("");
    poll();
    EXPECT_EQ(psp_notice_text(0), "") << "nothing while the volume stays";
    // Takes back the step made by the key press.
    gp2xDecreaseVolume();
}

// The help's lines fit the screen's 53 columns with the longest names.
TEST(ButtonNames, TheHelpNamesEveryButtonWithinTheScreen) {
    // HELP_TXT has to be defined by the build as the path of the help text.
    std::ifstream in(HELP_TXT);
    ASSERT_TRUE(in);
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        for (names set : {names::handheld, names::keyboard, names::pad}) {
            const std::string shown = psp_button_text_in(set, line);
            // The size counts bytes, so a character outside ASCII would count as more than one
            // column.
            EXPECT_LE(shown.size(), 53u) << "line " << line_number << ": " << shown;
            // A brace still there means a button name that was not recognised, such as one in the
            // wrong case.
            EXPECT_EQ(shown.find('{'), std::string::npos) << "line " << line_number << ": " << shown;
        }
    }
    // Guards against a cut-off file, which would pass the loop with few lines checked.
    EXPECT_GT(line_number, 40);
}

}  // namespace
}  // namespace controls_test
