// The main menu, the settings menu and the help viewer, driven by key
// presses as a user makes them and checked by what they draw and change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/tests/support.h"
#include "frontend/help.h"
#include "frontend/kbd_menu.h"
#include "frontend/menu.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "frontend/settings_menu.h"
#include "frontend/state_files.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/notice.h"
#include "machine/memory.h"
#include "machine/to7.h"
#include "media/k7.h"

namespace controls_test {
namespace {

namespace fs = std::filesystem;

// Key presses and checks, one after another while a menu runs: a tap holds
// a key 60 ms and lets 300 ms pass, slower than the menus' repeat filter; a
// check looks at what the menu drew after the taps before it.
class script {
public:
    // Ends 300 ms after the press: hold() releases the key at 60 ms and gives way 240 ms after
    // that.
    script& tap(SDLKey k) { return hold(k, 60); }
    script& taps(SDLKey k, int n) {
        for (int i = 0; i < n; ++i)
            tap(k);
        return *this;
    }
    script& hold(SDLKey k, uint32_t ms) {
        // A small state machine that run() calls again and again until it returns true. The first
        // call presses the key and notes the time, a later one releases it once `ms` have gone by,
        // and the step is done 240 ms after that. Its state lives in the closure, so a step copied
        // before its first call starts afresh.
        steps_.push_back([k, ms, start = uint32_t{0}, down = false, up = false]() mutable {
            if (!down) {
                down = true;
                start = now_ms();
                key(k, true);
            } else if (!up && now_ms() - start >= ms) {
                up = true;  // a menu's pause may jump the clock past the moment
                key(k, false);
            }
            // The release has to have been sent first: if the clock jumps far past the deadline
            // between two calls, the key still goes up before the next step begins.
            return up && now_ms() - start >= ms + 240;
        });
        return *this;
    }
    // The count goes up here, when the check is queued, and `checked_` when it runs; run()
    // compares the two. The step keeps a pointer to this script, so the script must stay where it
    // is until run() returns, and whatever `f` refers to must live as long.
    script& check(std::function<void()> f) {
        ++checks_;
        steps_.push_back([this, f] {
            f();
            ++checked_;
            return true;
        });
        return *this;
    }
    // Moves the selection of a menu of `count` items from wherever it is
    // (menus remember it) down to `item`.
    script& select(int item, int count, int (*selected)()) {
        // The number of taps can't be known while the script is written, so this step reads the
        // selection off the screen when its turn comes and only then queues the taps.
        steps_.push_back([this, item, count, selected] {
            const int now = selected();
            EXPECT_GE(now, 0) << "no item is drawn selected";
            script more;
            // Only Down is used, wrapping past the last item if need be. C++'s % keeps the sign of
            // a negative number, hence the added `count`: from item 6 to item 0 of 18, -6 % 18 is
            // -6, and (-6 + 18) % 18 gives 12 taps.
            more.taps(SDLK_DOWN, ((item - now) % count + count) % count);
            // The front of the queue is the step now running, which run() pops once it returns
            // true, so the taps go in just behind it and ahead of the rest of the script. Only key
            // steps may be spliced in this way: a check would keep a pointer to `more`, which ends
            // here.
            steps_.insert(steps_.begin() + 1, more.steps_.begin(), more.steps_.end());
            return true;
        });
        return *this;
    }
    // Runs `menu` through the steps; the menu must leave by their end.
    template <typename F>
    void run(F menu) {
        // Steps that are done give way at once, so that a check also sees a
        // message shown for the length of one of the menu's pauses.
        every_delay([this] {
            // A step that returns false stays at the front and is called again at the next delay.
            // The menu itself never returns to the test in between, so this hook is the only place
            // where the script moves on.
            while (!steps_.empty() && steps_.front()())
                steps_.pop_front();
        });
        menu();
        // The hook refers to this script, so it is taken away before the script can go out of
        // scope.
        every_delay(nullptr);
        // Without this, a menu that closed too early would skip its remaining checks and the test
        // would still pass. Only checks are counted; key steps left over go unnoticed.
        EXPECT_EQ(checked_, checks_) << "the menu left before the script ended";
    }

private:
    std::deque<std::function<bool()>> steps_;
    int checks_ = 0, checked_ = 0;
};

// An item's number is its index in the three tables below, and it is the number that select()
// takes. The tables have to keep the order in which Down walks through the menu, or select()
// counts its taps wrongly.
constexpr int kMainCount = 18;
// The last two items, Save State and Load State, share row 225 and are told apart by kMainX: 10
// and 180.
constexpr int kMainY[kMainCount] = {15, 25, 35, 55, 75, 85, 95, 105, 115, 125, 145, 155, 165, 175, 195, 215, 225, 225};
constexpr int kMainX[kMainCount] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 180};
// The padding before a colon is part of the text as drawn, so a label has to match the menu's to
// the last blank.
const char* const kMainLabels[kMainCount] = {"Save Screenshot :", "Volume          :", "Rewind K7, at   :", "Help",
                                   "Load K7", "Load Disk 0", "Load Disk 1", "Command LOADM", "Command LOAD",
                                   "Command RUN", "Keyboard", "Settings", "Soft Reset", "Cold Reset",
                                   "Back to TO7-70", "Exit", "Save State      :", "Load State :"};

// The ink of the selected line, by which main_selected() and set_selected() find it.
int white() { return psp_sdl_rgb(255, 255, 255); }

// Reads the selection from the pixels, not from the menu's own variables: the selected item is the
// one whose label stands at its place in white. Returns -1 when there is none, which select()
// reports as a failure.
int main_selected() {
    for (int i = 0; i < kMainCount; ++i)
        if (shows_text(kMainX[i], kMainY[i], kMainLabels[i], white()))
            return i;
    return -1;
}

// The tests press a desktop's keys, while their names and notes often speak of the handheld's
// buttons: Return is B, Space is X, Escape is A, Tab is Select and Page Down is the right trigger.
class Menus : public with_machine {
protected:
    void SetUp() override {
        with_machine::SetUp();
        // The paths are relative to the current directory. No save/ is made here, because
        // StateItemsSaveAndLoadTheSlotChosenWithLeftAndRight expects the menu to make it.
        for (const char* d : {"k7", "disk", "kbd", "set", "scr"})
            fs::create_directory(d);
        thom_default_settings();
        // Set after the defaults so that it holds whatever they chose. Tests below count on it,
        // such as those that expect "1.0 128" in the settings menu or the machine still on BASIC
        // 128.
        THOM.thom_basic_128 = 1;
    }
};

TEST_F(Menus, ColoursAndAKeptSelection) {
    script a;
    a.select(6, kMainCount, main_selected).check([] { EXPECT_EQ(main_selected(), 6); }).tap(SDLK_ESCAPE);
    a.run(psp_main_menu);
    script b;
    // This check comes before any key press, so it sees the menu exactly as it opened.
    b.check([] { EXPECT_EQ(main_selected(), 6) << "kept from the last opening"; })
        .select(0, kMainCount, main_selected)
        .tap(SDLK_UP)
        .check([] {
            // After this, Down wraps from 17 back to 0. That leaves Exit unselected, and the next
            // check finds it in red where the other unselected lines are cyan.
            EXPECT_EQ(main_selected(), kMainCount - 1) << "Up from the first item wraps to the last, Load State";
            EXPECT_TRUE(shows_text(10, 55, "Help", psp_sdl_rgb(0, 176, 176))) << "as any line not selected";
        })
        .tap(SDLK_DOWN)
        .check([] { EXPECT_TRUE(shows_text(10, 215, "Exit", psp_sdl_rgb(255, 0, 0))); })
        .tap(SDLK_TAB);
    b.run(psp_main_menu);
    EXPECT_EQ(THOM.audio_paused, 0) << "the sound runs again";
}

// The name CASS: is expected only with media 0 and basic 1. The second case changes the media
// alone and the third BASIC alone, so each condition is seen to matter by itself.
TEST_F(Menus, CommandsNameTheCassetteOnlyWithBasic128AndNoDisk) {
    struct Case {
        int media, basic;
        const char* run_txt;
        int item;  // 7 LOADM, 8 LOAD, 9 RUN
        std::string typed;
    } cases[] = {
        {0, 1, nullptr, 7, "LOADM\"CASS:\",,R\n"},
        {1, 1, nullptr, 7, "LOADM\"\",,R\n"},
        {0, 0, nullptr, 8, "LOAD\"\",,R\n"},
        {0, 1, nullptr, 9, "RUN\"CASS:\"\n"},
        {0, 1, "default=EXEC&H6000\n", 9, "EXEC&H6000\n"},  // entered as the built-in ones are
    };
    for (const Case& c : cases) {
        THOM.thom_media = c.media;
        THOM.thom_basic_128 = c.basic;
        // The one case with a file stands last, so whatever the file leaves in force can't reach
        // the other cases.
        if (c.run_txt) {
            std::ofstream("cmd.txt") << c.run_txt;
            psp_run_load_path("cmd.txt");
        }
        script s;
        // No Escape follows: choosing a command has to close the menu by itself, or run() would
        // not come back.
        s.select(c.item, kMainCount, main_selected).tap(SDLK_RETURN);
        s.run(psp_main_menu);
        EXPECT_EQ(psp_kbd_queued_command(), c.typed) << c.item;
        // Replaces the queued command with an empty one, so that the next case can't pass on the
        // text of this one.
        psp_kbd_run_command("");
    }
}

// A desktop's key repeat: a step at the press, the next after 400 ms, then
// about 15 a second.
TEST_F(Menus, VolumeStepsAtTheRepeatRateWhileBIsHeld) {
    const int before = gp2xGetSoundVolume();
    script s;
    // One second held gives a step at 0 ms, one at 400 ms, and about 9 more in the 600 ms left at
    // 15 a second: 11 in all. The limits of 9 and 11 below leave room for a slower beat.
    s.select(1, kMainCount, main_selected).hold(SDLK_RETURN, 1000).check([] {
        // Four columns and the terminating zero. The value is padded on the right, "72  " for
        // example, so the blanks behind it are checked as well.
        char text[5];
        std::snprintf(text, sizeof text, "%-4d", gp2xGetSoundVolume());
        EXPECT_TRUE(shows_text(120, 25, text, white()));
    }).tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // One step changes the volume by 2, so a rise of 22 counts as 11 steps.
    const int steps = (gp2xGetSoundVolume() - before) / 2;
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 11);
    // One decrease for each step counted, to undo what the held key raised.
    for (int i = 0; i < steps; ++i)
        gp2xDecreaseVolume();
}

TEST_F(Menus, RewindSaysSoAndTheTapeStartsAgain) {
    std::ofstream("k7/t.k7", std::ios::binary) << "ABC";
    ASSERT_EQ(to7_LoadK7("k7/t.k7"), 0);
    mempager.segment[6][0x029] = 2;
    int b = 0, cc = 0;
    // Two calls move the tape on from its start, so the 'A' read at the end shows that the rewind
    // took place.
    DoK7Stuff(&b, &cc);
    DoK7Stuff(&b, &cc);
    script s;
    s.select(2, kMainCount, main_selected).tap(SDLK_RETURN).check([] {
        EXPECT_TRUE(shows_text(180, 70, "K7 rewinded !", psp_sdl_rgb(255, 255, 0)));
    }).tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    DoK7Stuff(&b, &cc);
    EXPECT_EQ(b, 'A');
}

TEST_F(Menus, ScreenshotIsTakenAfterTheMenuHasGone) {
    script s;
    s.select(0, kMainCount, main_selected).tap(SDLK_RETURN);
    s.run(psp_main_menu);
    // Checked only after the menu has returned: the item leaves a request behind to be served
    // later. It is cleared at once so that no picture is still due when the next test begins.
    EXPECT_EQ(psp_screenshot_mode, 10);
    psp_screenshot_mode = 0;
}

TEST_F(Menus, SaveScreenshotShowsTheNumberTheNextShotTakes) {
    for (int i = 0; i < 3; ++i)
        std::ofstream("scr/screenshot_" + std::to_string(i) + ".png") << "taken";
    // The order matters: the files numbered 0 to 2 have to exist before the numbering starts over,
    // so that 3 is the first free number.
    psp_sdl_reset_screenshot_cycle();  // as at the start of a run
    script s;
    s.select(0, kMainCount, main_selected)
        .check([] { EXPECT_TRUE(shows_text(120, 15, "3   ", white())); })
        .tap(SDLK_RETURN);
    s.run(psp_main_menu);
    // Drops the request the menu item left, so that the direct call below is what writes the
    // picture. The number taken has to be the 3 the menu showed, and the next opening then shows
    // 4.
    psp_screenshot_mode = 0;
    psp_sdl_save_screenshot();
    EXPECT_TRUE(fs::exists("scr/screenshot_3.png"));
    script again;
    again.check([] { EXPECT_TRUE(shows_text(120, 15, "4   ", white())); }).tap(SDLK_ESCAPE);
    again.run(psp_main_menu);
}

TEST_F(Menus, LoadK7GoesThroughTheBrowser) {
    std::ofstream("k7/game.k7", std::ios::binary) << "XY";
    std::ofstream("k7/other.k7", std::ios::binary) << "XY";
    // The browser's field is 30 columns wide: 7 characters of name and 23 blanks, or ".." and 28.
    // Matching the blanks too shows that nothing of a longer text is left behind the name.
    const std::string game = "game.k7" + std::string(23, ' ');
    script s;
    // The first Return opens the browser, the second loads the file, and the third opens the
    // browser again, since the main menu stays on Load K7 after a load. The last two Escapes leave
    // the browser and then the menu.
    s.select(4, kMainCount, main_selected)
        .tap(SDLK_RETURN)  // on the first file, past ".."
        .check([&] {
            EXPECT_TRUE(shows_text(10, 15, ".." + std::string(28, ' '), psp_sdl_rgb(0, 176, 176)));
            EXPECT_TRUE(shows_text(10, 25, game, white()));
            EXPECT_TRUE(shows_text(10, 3, "Folder: k7/", white())) << "the folder browsed";
            EXPECT_TRUE(shows_text(200, 25, "Return: open, load", psp_sdl_rgb(0, 176, 176))) << "the keys that act";
            EXPECT_TRUE(shows_text(200, 55, "Escape: cancel", psp_sdl_rgb(0, 176, 176)));
        })
        .tap(SDLK_RETURN)
        .check([] {
            EXPECT_TRUE(shows_text(180, 70, "File loaded !", psp_sdl_rgb(255, 255, 0)));
            EXPECT_TRUE(shows_text(180, 80, "Machine reset !", psp_sdl_rgb(255, 255, 0)));
        })
        .tap(SDLK_RETURN)  // the browser again, in the same folder on the same line
        .check([&] { EXPECT_TRUE(shows_text(10, 25, game, white())); })
        .tap(SDLK_ESCAPE)  // cancelled: no message
        .check([] {
            EXPECT_EQ(main_selected(), 4);
            // The message from the earlier load must not come back when the browser is merely
            // cancelled.
            EXPECT_FALSE(shows_text(180, 70, "File loaded !", psp_sdl_rgb(255, 255, 0)));
        })
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // The save name is the file's name without folder or extension, while the tape keeps its whole
    // path.
    EXPECT_STREQ(THOM.save_name, "game");
    EXPECT_STREQ(to7_GetK7Filename(), "./k7/game.k7");
}

TEST_F(Menus, BrowserDeletesOnlyWhenXConfirms) {
    std::ofstream("k7/a.k7") << "A";
    std::ofstream("k7/b.k7") << "B";
    const int cyan = psp_sdl_rgb(0, 176, 176), red = psp_sdl_rgb(255, 0, 0), yellow = psp_sdl_rgb(255, 255, 0);
    script s;
    // Three rounds: a refusal that leaves both files, then a.k7 deleted, then b.k7. After each
    // deletion the selection moves to a line that still exists, so the second Page Down asks about
    // b.k7 without any move between.
    s.select(4, kMainCount, main_selected)
        .tap(SDLK_RETURN)  // on a.k7, past ".."
        .tap(SDLK_PAGEDOWN)
        .check([&] {
            // The question takes four rows, 80 to 110, in red. Its answer comes in yellow on row
            // 80, which is why the colour is part of each check.
            EXPECT_TRUE(shows_text(200, 80, "Delete", red));
            EXPECT_TRUE(shows_text(200, 90, "a.k7", red)) << "the file named";
            EXPECT_TRUE(shows_text(200, 100, "press Space to", red));
            EXPECT_TRUE(shows_text(200, 110, "confirm !", red));
        })
        .tap(SDLK_RETURN)  // anything but X keeps the file, and says so
        .check([&] {
            EXPECT_TRUE(fs::exists("k7/a.k7"));
            EXPECT_TRUE(shows_text(200, 80, "Not deleted", yellow));
        })
        .tap(SDLK_PAGEDOWN)
        .tap(SDLK_SPACE)
        .check([&] {
            EXPECT_TRUE(shows_text(200, 80, "Deleted !", yellow));
            EXPECT_FALSE(fs::exists("k7/a.k7"));
            EXPECT_TRUE(shows_text(10, 25, "b.k7" + std::string(26, ' '), white())) << "the next file moved up";
            EXPECT_TRUE(shows_text(10, 15, ".." + std::string(28, ' '), cyan));
        })
        .tap(SDLK_PAGEDOWN)
        .tap(SDLK_SPACE)
        .check([] {
            EXPECT_FALSE(fs::exists("k7/b.k7"));
            // With both files gone, ".." is the only line left and has to be the selected one.
            EXPECT_TRUE(shows_text(10, 15, ".." + std::string(28, ' '), white())) << "the selection stays in the list";
        })
        .tap(SDLK_PAGEDOWN)  // ".." is no file: nothing to delete
        .check([&] { EXPECT_FALSE(shows_text(200, 80, "Delete", red)); })
        .tap(SDLK_ESCAPE)
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
}

TEST_F(Menus, BrowserStartsAtTheTopWhenTheKeptSelectionIsPastTheList) {
    for (const char* f : {"k7/a.k7", "k7/b.k7", "k7/c.k7"})
        std::ofstream(f, std::ios::binary) << "XY";
    const int cyan = psp_sdl_rgb(0, 176, 176);
    script s;
    // The browser is opened twice. The first time c.k7 is loaded from the fourth line, which makes
    // that line the one to be remembered.
    s.select(4, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .taps(SDLK_DOWN, 3)
        .check([] { EXPECT_TRUE(shows_text(10, 45, "c.k7" + std::string(26, ' '), white())); })
        .tap(SDLK_RETURN)  // loads c.k7, the fourth line
        .check([] {
            // Done inside a script step so that the files vanish while the main menu is up,
            // between the two openings. The list shrinks from four lines to two, \"..\" and c.k7,
            // and the remembered fourth line no longer exists.
            fs::remove("k7/a.k7");
            fs::remove("k7/b.k7");
        })
        .tap(SDLK_RETURN)
        .check([&] {
            EXPECT_TRUE(shows_text(10, 15, ".." + std::string(28, ' '), cyan));
            EXPECT_TRUE(shows_text(10, 25, "c.k7" + std::string(26, ' '), white())) << "the first entry past \"..\"";
        })
        .tap(SDLK_ESCAPE)
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
}

TEST_F(Menus, ExitWaitsForX) {
    script s;
    // Return asks and Escape declines, which must not close the menu as Escape does elsewhere. The
    // second Escape, after the message has been dismissed with F3, is the one that leaves.
    s.select(15, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(shows_text(166, 70, "press Space to confirm !", psp_sdl_rgb(255, 0, 0))); })
        .tap(SDLK_ESCAPE)
        .check([] { EXPECT_TRUE(shows_text(180, 70, "Not left", psp_sdl_rgb(255, 255, 0))) << "said"; })
        .tap(SDLK_F3)  // a key of no use, while the message stands
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);  // back from the menu: A did not confirm
    // In this style the child process starts the test program anew and runs this test from its
    // beginning up to the statement below, so the first script is played again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A confirmed Exit ends the whole process, so it runs in a child. Exit code 0 is required; the
    // empty pattern puts no condition on what the child writes to its error output.
    EXPECT_EXIT(
        {
            script x;
            x.select(15, kMainCount, main_selected).tap(SDLK_RETURN).tap(SDLK_SPACE);
            x.run(psp_main_menu);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Menus, ColdResetAsksFirstAndSaysItWasDone) {
    const int red = psp_sdl_rgb(255, 0, 0);
    // Blanks any notice left from before, so that the empty text checked after the refusal means
    // that the refused reset announced nothing.
    psp_notice_show("");
    script s;
    // The first Return asks and the second declines. F3 then dismisses the message, and the
    // question is asked again and confirmed with Space. No Escape is needed, since the reset
    // itself closes the menu.
    s.select(13, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([&] { EXPECT_TRUE(shows_text(166, 70, "press Space to confirm !", red)); })
        .tap(SDLK_RETURN)  // only X confirms
        .check([] {
            EXPECT_TRUE(shows_text(180, 70, "Nothing reset", psp_sdl_rgb(255, 255, 0)));
            EXPECT_EQ(psp_notice_text(now_ms()), "");
        })
        .tap(SDLK_F3)
        .tap(SDLK_RETURN)
        .tap(SDLK_SPACE);
    s.run(psp_main_menu);  // left once the machine was reset
    EXPECT_EQ(psp_notice_text(now_ms()), "Cold reset: the machine started afresh") << "said under the picture";
}

TEST_F(Menus, SoftResetByTheRightTrigger) {
    script s;
    // The only key of the script, so the menu has to leave on Page Down by itself. The reset must
    // not queue a command to be typed either.
    s.tap(SDLK_PAGEDOWN);
    s.run(psp_main_menu);
    EXPECT_EQ(psp_kbd_queued_command(), "");
}

// A file the loaders refuse: the reason under the menu, until the next key.
TEST_F(Menus, ARefusedDiskSaysWhyUntilTheNextKey) {
    // 1000 bytes is neither of the two sizes the error message accepts, so the image is refused
    // for its length.
    std::ofstream("disk/bad.fd") << std::string(1000, 'x');
    const int red = psp_sdl_rgb(255, 0, 0);
    const char* const why = "Erreur: une image .fd fait 163840 ou 327680 octets.";
    script s;
    // The first Return opens the browser and the second tries to load the only image there. The
    // refusal shows in two places: a short message beside the menu and the reason on row 205.
    s.select(5, kMainCount, main_selected)  // Load Disk 0
        .tap(SDLK_RETURN)
        .tap(SDLK_RETURN)
        .check([&] {
            EXPECT_TRUE(shows_text(180, 70, "Can't load file !", red));
            EXPECT_TRUE(shows_text(4, 205, why, red));
        })
        .check([&] { EXPECT_TRUE(shows_text(4, 205, why, red)) << "after the message"; })
        .tap(SDLK_UP)
        .check([&] { EXPECT_FALSE(shows_text(4, 205, why, red)); })
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
}

// Every menu names the keys it takes, as the user plays them.
TEST_F(Menus, EachMenuNamesItsKeys) {
    const int cyan = psp_sdl_rgb(0, 176, 176);
    script s;
    s.check([&] {
         EXPECT_TRUE(shows_text(180, 110, "Return: do it", cyan));
         EXPECT_TRUE(shows_text(180, 120, "Escape: leave", cyan));
         EXPECT_TRUE(shows_text(180, 140, "Page Down: soft reset", cyan));
     }).tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // Draws the menu once without running it, so its texts can be checked directly, with no script
    // and no keys.
    psp_display_screen_settings_menu();
    EXPECT_TRUE(shows_text(10, 205, "Return or Right: next  Space or Left: previous", cyan));
    EXPECT_TRUE(shows_text(10, 215, "Tab: keep  Escape: drop  Page Down: reset all", cyan));
    psp_display_screen_kbd_menu();
    EXPECT_TRUE(shows_text(226, 100, "Return: next", cyan));
    EXPECT_TRUE(shows_text(226, 120, "F2: pick", cyan));
}

// Nothing a menu writes runs into the background's logo or its colour band.
TEST_F(Menus, NoTextOverTheLogoOrTheColourBand) {
    struct box {
        int x0, y0, x1, y1;
    };
    // Both corners belong to the box: the loops below run up to and including x1 and y1.
    constexpr box kLogo{230, 150, 306, 190}, kBand{312, 20, 317, 220};
    // The screen as drawn, against the background alone; then drawn again.
    const auto untouched = [&](const char* screen) {
        // The background is about to be drawn into the same screen memory, so the picture is
        // copied first, row by row. A pixel is found again at y * width + x.
        std::vector<uint16_t> drawn;
        for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; ++y)
            for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; ++x) drawn.push_back(*psp_sdl_get_vram_addr(x, y));
        const auto at = [&](int x, int y) { return drawn[static_cast<size_t>(y * PSP_SDL_SCREEN_WIDTH + x)]; };
        psp_sdl_blit_background();
        // Cleared at the first pixel that differs, which ends all the loops, so a bad screen gives
        // one failure and not one for each pixel.
        bool clean = true;
        for (const box& b : {kLogo, kBand})
            for (int y = b.y0; y <= b.y1 && clean; ++y)
                for (int x = b.x0; x <= b.x1 && clean; ++x)
                    if (at(x, y) != *psp_sdl_get_vram_addr(x, y)) {
                        ADD_FAILURE() << screen << " writes at (" << x << ", " << y << ")";
                        clean = false;
                    }
        // Puts the picture back as the menu drew it. The menu is still running, and later steps
        // such as select() read the selection from these pixels.
        for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; ++y)
            for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; ++x) *psp_sdl_get_vram_addr(x, y) = at(x, y);
    };
    // Names longer than their fields, here and in the three 40-letter tape names below, make the
    // lines as wide as they can get.
    update_save_name("a_name_long_enough_to_fill_its_field");
    for (int n = 0; n < 3; ++n)
        std::ofstream("k7/" + std::string(40, static_cast<char>('a' + n)) + ".k7") << "XY";
    fs::create_directory("save");
    // A file that exists but holds no state makes Load State print its reason for refusing, one of
    // the screens to be checked.
    std::ofstream("save/default_0.sta") << "not a state";
    script s;
    // Walks through the main menu and the screens reached from it. The F3 taps dismiss a message,
    // so that the next select() or Escape acts on the menu behind it.
    s.check([&] { untouched("the main menu"); })
        .select(17, kMainCount, main_selected)
        .check([&] { untouched("the main menu on Load State"); })
        .tap(SDLK_RETURN)
        .check([&] { untouched("the main menu saying why a state was refused"); })
        .select(15, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([&] { untouched("the Exit question"); })
        .tap(SDLK_ESCAPE)
        .tap(SDLK_F3)
        .select(4, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([&] { untouched("the file browser"); })
        .tap(SDLK_PAGEDOWN)
        .check([&] { untouched("the browser's question"); })
        .tap(SDLK_ESCAPE)
        .tap(SDLK_F3)
        .tap(SDLK_ESCAPE)
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // The settings menu has a different set of lines on each platform, and both are drawn here
    // wherever the test runs. The choice is global, so the platform's own lines are put back
    // afterwards.
    for (bool desktop : {false, true}) {
        psp_settings_menu_use_lines(desktop);
        psp_display_screen_settings_menu();
        untouched(desktop ? "the desktop's settings menu" : "the handheld's settings menu");
    }
    psp_settings_menu_use_lines(gp2x_on_desktop());
    psp_display_screen_kbd_menu();
    untouched("the key-mapping menu");
    reset_save_name();
}

// A long name keeps to its field, its end an ellipsis.
TEST_F(Menus, LongNamesEndInAnEllipsisWithinTheirField) {
    const std::string name = "une_cassette_au_nom_vraiment_tres_long";
    std::ofstream("k7/" + name + ".k7", std::ios::binary) << "XY";
    update_save_name(name.c_str());
    const int white_ink = white();
    script s;
    // The text is 29 characters of 6 pixels and starts at 300 - 174 = 126, so that it ends at x =
    // 300. The name gets 23 of these columns: 20 of its 38 letters and the three dots. In the
    // browser the field is 30 wide, which leaves 27 letters before the dots.
    s.check([&] { EXPECT_TRUE(shows_text(300 - 29 * 6, 5, "Game: une_cassette_au_nom_...", white_ink)); })
        .select(4, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([&] { EXPECT_TRUE(shows_text(10, 25, "une_cassette_au_nom_vraimen...", white_ink)); })
        .tap(SDLK_ESCAPE)
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // The save name outlives the test, so the long one is taken back.
    reset_save_name();
}

// The settings menu on its own.
// A desktop's: no clock frequency, no render mode of a single value, and
// the window's size.
const char* const kSetLabels[] = {"Sound enable       :", "Active Joystick    :", "Speed limiter      :",
                                  "Skip frame         :", "Display fps        :", "Joystick as cursor :",
                                  "Basic version      :", "Cassette           :", "Window size        :",
                                  "Load settings",        "Save settings",        "Reset settings",
                                  "Back to Menu"};
// Runs in step with kSetLabels, one row for each of the 13 items. The wider gaps after 95 and 135
// set the file actions and the way back apart from the values.
constexpr int kSetY[] = {15, 25, 35, 45, 55, 65, 75, 85, 95, 115, 125, 135, 155};
constexpr int kSetCount = 13;
// Indexes into the two tables above. The items up to kSetWindow have a value, drawn at x = 140;
// those after it are actions with a label only.
constexpr int kSetBasic = 6, kSetCassette = 7, kSetWindow = 8, kSetLoad = 9, kSetSave = 10, kSetReset = 11;

// True only while the item is selected, since both label and value have to be white. The value
// must carry its padding blanks, which show that a longer value before it has been wiped.
bool set_shows(int item, const std::string& value) {
    return shows_text(10, kSetY[item], kSetLabels[item], white()) && shows_text(140, kSetY[item], value, white());
}

// The settings menu's counterpart of main_selected(), with every label at x = 10; it gives -1 when
// nothing is drawn selected.
int set_selected() {
    for (int i = 0; i < kSetCount; ++i)
        if (shows_text(10, kSetY[i], kSetLabels[i], white()))
            return i;
    return -1;
}

TEST_F(Menus, SettingsChangeOnlyWhenApplied) {
    // Starting values that the steps can be counted from. Return steps from 60 on to \"no\", and
    // two Spaces go back over 60 to 55. In the next line two Spaces take the skip from 1 to 0,
    // where it stays.
    THOM.thom_speed_limiter = 60;
    THOM.psp_skip_max_frame = 1;
    script a;
    a.select(2, kSetCount, set_selected)
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(set_shows(2, "no     ")); })
        .tap(SDLK_SPACE)
        .check([] { EXPECT_TRUE(set_shows(2, "60 fps ")); })
        .tap(SDLK_SPACE)
        .check([] { EXPECT_TRUE(set_shows(2, "55 fps ")); })
        .tap(SDLK_DOWN)
        .taps(SDLK_SPACE, 2)
        .check([] { EXPECT_TRUE(set_shows(3, "0   ")) << "skip frame stops at 0"; })
        .tap(SDLK_ESCAPE);  // A drops the changes
    a.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_speed_limiter, 60);
    EXPECT_EQ(THOM.psp_skip_max_frame, 1);

    script b;
    // The menu opens with 60 again, since the first script's changes were dropped, so a single
    // Space reaches 55.
    b.select(2, kSetCount, set_selected).tap(SDLK_SPACE).tap(SDLK_TAB);  // Select applies
    b.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_speed_limiter, 55);
}

TEST_F(Menus, SettingsSaveTheValuesJustChanged) {
    script s;
    // The menu is left with Escape, which drops changes not yet applied. The setting still being 1
    // afterwards shows that saving had already applied it.
    s.select(4, kSetCount, set_selected)
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(set_shows(4, "yes ")); })
        .select(kSetSave, kSetCount, set_selected)
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "File saved !", psp_sdl_rgb(255, 255, 0))); })
        .tap(SDLK_ESCAPE);
    s.run(psp_settings_menu);
    std::ifstream in("set/default.set");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line end in the search makes the value complete: a file with \"thom_view_fps=10\" would
    // not match.
    EXPECT_NE(text.find("thom_view_fps=1\n"), std::string::npos) << text;
    EXPECT_EQ(THOM.thom_view_fps, 1) << "saving applies";
}

TEST_F(Menus, SettingsMessagesCoverNoLineOfTheMenu) {
    // The expected values of items 0 to 8, in the order of kSetLabels and padded to the width of
    // their fields. They are the settings as SetUp() leaves them, so a changed default has to be
    // changed here too.
    const char* const values[] = {"yes ",       "player 1  ", "50 fps ",    "0   ",      "no  ",
                                  "no  ",       "1.0 128   ", "read only ", "largest   "};
    const int cyan = psp_sdl_rgb(0, 176, 176);
    // Every label and value as drawn with the selection on `selected`.
    const auto menu_intact = [&](int selected) {
        for (int i = 0; i < kSetCount; ++i) {
            const int colour = i == selected ? white() : cyan;
            EXPECT_TRUE(shows_text(10, kSetY[i], kSetLabels[i], colour)) << kSetLabels[i];
            // The items past the window size have no value, and `values` has no entry for them.
            if (i <= kSetWindow) {
                EXPECT_TRUE(shows_text(140, kSetY[i], values[i], colour)) << kSetLabels[i];
            }
        }
    };
    // With its folder gone the settings file can't be written, which brings up the failure
    // message.
    fs::remove_all("set");
    script s;
    // The messages begin at x = 166 or 170 on the rows of Load settings and Save settings. Those
    // items have no value at x = 140, and a label of 13 characters of 6 pixels ends at 88, so that
    // part of the row is free.
    s.select(kSetSave, kSetCount, set_selected)
        .hold(SDLK_RETURN, 60)
        .check([&] {
            EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "Can't save file !", psp_sdl_rgb(255, 0, 0)));
            menu_intact(kSetSave);
        })
        .select(kSetReset, kSetCount, set_selected)
        .hold(SDLK_RETURN, 60)
        .check([&] {
            EXPECT_TRUE(shows_text(170, kSetY[kSetLoad], "Reset all settings ?", psp_sdl_rgb(255, 0, 0)));
            EXPECT_TRUE(shows_text(166, kSetY[kSetSave], "press Space to confirm !", psp_sdl_rgb(255, 0, 0)));
            menu_intact(kSetReset);
        })
        .hold(SDLK_SPACE, 60)
        .check([&] {
            EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "Settings reset !", psp_sdl_rgb(255, 0, 0)));
            menu_intact(kSetReset);
        })
        .tap(SDLK_ESCAPE);
    s.run(psp_settings_menu);
}

// On either platform's lines: where the message's red ink stands, the menu
// drawn alone has nothing but its background.
TEST_F(Menus, SettingsMessagesCoverNoLineOnEitherPlatform) {
    std::vector<uint16_t> with_message, menu_alone, background;
    // Takes a copy of the whole screen. All three pictures are made in the same screen memory, one
    // after another, so each has to be copied before the next is drawn.
    const auto grab = [](std::vector<uint16_t>& into) {
        into.clear();
        for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; ++y)
            for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; ++x)
                into.push_back(*psp_sdl_get_vram_addr(x, y));
    };
    for (bool desktop : {false, true}) {
        psp_settings_menu_use_lines(desktop);
        bool checked = false;
        // The question, asked as every message is said; Space answers it.
        bool answered = false;
        // The first call comes while the question waits for its answer. It takes the screen with
        // the question first, then draws and takes the menu alone and the bare background, and
        // finally presses Space. Later calls only let the key go, which allows the reset to
        // return.
        every_delay([&] {
            if (answered) {
                key(SDLK_SPACE, false);
                return;
            }
            answered = true;
            grab(with_message);
            psp_display_screen_settings_menu();
            grab(menu_alone);
            psp_sdl_blit_background();
            grab(background);
            key(SDLK_SPACE, true);
        });
        psp_settings_menu_reset();
        // The hook refers to variables of this loop's body, so it must be gone before they are.
        every_delay(nullptr);
        checked = answered;
        ASSERT_TRUE(checked);
        const uint16_t red = static_cast<uint16_t>(psp_sdl_rgb(255, 0, 0));
        // The bounds start inside out, so the first red pixel sets all four. If there is none, x1
        // stays -1 and the assertion below stops the test before it could compare an empty area.
        int x0 = PSP_SDL_SCREEN_WIDTH, x1 = -1, y0 = PSP_SDL_SCREEN_HEIGHT, y1 = -1;
        for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; ++y)
            for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; ++x)
                if (with_message[static_cast<size_t>(y * PSP_SDL_SCREEN_WIDTH + x)] == red) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "the message shows";
        // The glyph cells around the ink.
        for (int y = std::max(0, y0 - 2); y <= std::min(PSP_SDL_SCREEN_HEIGHT - 1, y1 + 2); ++y)
            for (int x = std::max(0, x0 - 3); x <= std::min(PSP_SDL_SCREEN_WIDTH - 1, x1 + 3); ++x) {
                const size_t i = static_cast<size_t>(y * PSP_SDL_SCREEN_WIDTH + x);
                // Inside that box the menu drawn alone must equal the background, which means that
                // no label or value lies there for the message to cover.
                EXPECT_EQ(menu_alone[i], background[i]) << (desktop ? "desktop" : "handheld") << " (" << x << ", " << y << ")";
            }
    }
    psp_settings_menu_use_lines(gp2x_on_desktop());
}

TEST_F(Menus, ABasicVersionLoadedFromAFileWaitsForSelect) {
    fs::create_directory("memo7");
    for (auto [name, label] : {std::pair{"basic.m7", "X ONE"}, {"basic128.m7", "X 128"}}) {
        std::vector<uint8_t> image(16384, 0);
        std::memcpy(image.data(), label, std::strlen(label));
        std::ofstream(fs::path("memo7") / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    // Here a result other than 0 means success, unlike to7_LoadK7(), which gives 0.
    ASSERT_NE(to7_LoadMemo7("./memo7/basic128.m7"), 0);
    std::ofstream("set/one.set") << "thom_basic_128=0\n";
    const auto load_file = [](script& s) {
        // The first Return opens the browser and the second loads one.set, the only file in the
        // folder. The selection stays on Load settings, so the new BASIC version is looked for in
        // cyan, the ink of a line not selected.
        s.select(kSetLoad, kSetCount, set_selected)
            .tap(SDLK_RETURN)
            .tap(SDLK_RETURN)
            .check([] { EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "File loaded !", psp_sdl_rgb(255, 255, 0))); })
            .tap(SDLK_LEFT)  // nothing, once the message has gone
            .check([] { EXPECT_TRUE(shows_text(140, kSetY[kSetBasic], "1.0       ", psp_sdl_rgb(0, 176, 176))); });
    };
    script a;
    load_file(a);
    // The menu showed the loaded value, but Escape must leave both the setting and the cartridge
    // in the machine as they were.
    a.tap(SDLK_ESCAPE);  // A changes nothing
    a.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_basic_128, 1);
    EXPECT_EQ(std::string(to7_GetMemo7Label()).substr(0, 3), "128") << "the machine was not reset with the other cartridge";

    script b;
    load_file(b);
    b.tap(SDLK_TAB);  // Select applies it
    b.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_basic_128, 0);
    EXPECT_EQ(std::string(to7_GetMemo7Label()).substr(0, 3), "ONE");
}

TEST_F(Menus, WindowSizeStepsRoundAndIsKeptInTheSettingsFile) {
    script s;
    // The sizes go round. From \"largest\", stored as 0, one step back gives 1280 x 960, which is
    // scale 4. Three steps on then pass through 0 and 1 to 2, which is 640 x 480.
    s.select(kSetWindow, kSetCount, set_selected)
        .check([] { EXPECT_TRUE(set_shows(kSetWindow, "largest   ")); })
        .tap(SDLK_SPACE)
        .check([] { EXPECT_TRUE(set_shows(kSetWindow, "1280 x 960")); })
        .taps(SDLK_RETURN, 3)
        .check([] { EXPECT_TRUE(set_shows(kSetWindow, "640 x 480 ")); })
        .select(kSetSave, kSetCount, set_selected)
        .tap(SDLK_RETURN)
        .tap(SDLK_ESCAPE);
    s.run(psp_settings_menu);
    std::ifstream in("set/default.set");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("thom_window_scale=2\n"), std::string::npos) << text;
    EXPECT_EQ(psp_sdl_window_view().scale, 2);
    // Puts the scale in memory back to 0 first, so that the 2 found after loading can only come
    // from the file.
    thom_default_settings();
    EXPECT_EQ(THOM.thom_window_scale, 0);
    EXPECT_EQ(thom_load_settings(), 0);
    EXPECT_EQ(THOM.thom_window_scale, 2) << "read back from the file";
    thom_default_settings();
}

TEST_F(Menus, CassetteSettingTogglesAndAppliesToTheLoadedTape) {
    std::ofstream("k7/t.k7", std::ios::binary) << "ABC";
    // The tape is in the machine before the menu opens, so the test shows that applying the
    // setting changes the mode of a tape already loaded and not just of the next one.
    ASSERT_EQ(to7_LoadK7("k7/t.k7"), 0);
    script s;
    s.select(kSetCassette, kSetCount, set_selected)
        .check([] { EXPECT_TRUE(set_shows(kSetCassette, "read only ")); })
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(set_shows(kSetCassette, "writable  ")); })
        .tap(SDLK_TAB);
    s.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_k7_writable, 1);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ_WRITE);
    // Goes through the setter and not just the field, since the setting also reaches the tape in
    // the machine.
    thom_set_k7_writable(0);
}

TEST_F(Menus, ReadOnlyImageSaysSoWhenRecordingIsAsked) {
    // A file without write permission, or (root ignores permissions) a link
    // to a read-only kernel attribute, which refuses root too.
    std::ofstream("k7/ro.k7", std::ios::binary) << "ABC";
    fs::permissions("k7/ro.k7", fs::perms::owner_read);
    // Each round tries to open the image for update, a mode that doesn't empty the file. If that
    // works, the image can't serve as a read-only one and a link to the next candidate takes its
    // place. Once an open fails, the later rounds leave the file alone.
    for (const char* attribute : {"/sys/kernel/notes", "/sys/devices/system/cpu/online"}) {
        if (std::FILE* f = std::fopen("k7/ro.k7", "rb+")) {
            std::fclose(f);
            fs::remove("k7/ro.k7");
            fs::create_symlink(attribute, "k7/ro.k7");
        }
    }
    if (std::FILE* f = std::fopen("k7/ro.k7", "rb+")) {
        std::fclose(f);
        GTEST_SKIP() << "every candidate opens for update here";
    }
    // Asks for a writable tape, so the read mode found after loading is a fallback forced by the
    // file and not the setting's own choice.
    thom_set_k7_writable(1);
    script s;
    s.select(4, 16, main_selected)
        .tap(SDLK_RETURN)
        .tap(SDLK_RETURN)
        .check([] { EXPECT_TRUE(shows_text(180, 70, "Loaded, read only !", psp_sdl_rgb(255, 128, 0))); })
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    thom_set_k7_writable(0);
}

// The right trigger (Page Down) resets every setting only once confirmed.
TEST_F(Menus, ResetByTheRightTriggerAsksFirstAndSaysWhatItDid) {
    const int red = psp_sdl_rgb(255, 0, 0);
    // Both values differ from what a plain reset might give: the sound has to go back to 1, while
    // the skip has to keep its 7.
    THOM.thom_snd_enable = 0;
    THOM.psp_skip_max_frame = 7;
    script a;
    a.tap(SDLK_PAGEDOWN)
        .check([&] { EXPECT_TRUE(shows_text(170, kSetY[kSetLoad], "Reset all settings ?", red)); })
        .tap(SDLK_RETURN)  // only X confirms
        .check([] {
            EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "Nothing reset", psp_sdl_rgb(255, 255, 0)));
            // The selection may have been left on any line, so the value of the first item is
            // accepted in white as well as in cyan.
            EXPECT_TRUE(set_shows(0, "no  ") || shows_text(140, kSetY[0], "no  ", psp_sdl_rgb(0, 176, 176)));
        })
        .tap(SDLK_TAB);
    a.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_snd_enable, 0) << "the menu stayed and kept every setting";

    script b;
    // Space only puts the defaults into the menu; Tab then applies them as it leaves, and the
    // checks below read the settings after that.
    b.tap(SDLK_PAGEDOWN)
        .tap(SDLK_SPACE)
        .check([&] { EXPECT_TRUE(shows_text(170, kSetY[kSetSave], "Settings reset !", red)); })
        .tap(SDLK_TAB);
    b.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_snd_enable, 1);
    EXPECT_EQ(THOM.psp_skip_max_frame, 7) << "the defaults do not include the skip";
}

// Left and Right step a value as Space and Return do; the window takes a
// new size at once, and A puts the old one back.
TEST_F(Menus, LeftAndRightStepValuesAndTheWindowSizeIsSeenAtOnce) {
    // Both the setting and the window are put at 0, so that the count of steps and the scale to be
    // restored start from the same known point.
    THOM.thom_window_scale = 0;
    psp_sdl_set_window_scale(0);
    const int before = psp_sdl_window_view().scale;
    script s;
    // The scale goes from 0 to 1 and 2 with Right, then with Left back to 1, to 0 and round to 4.
    // The window is checked while the menu is still open, before anything has been applied.
    s.select(kSetWindow, kSetCount, set_selected)
        .tap(SDLK_RIGHT)
        .check([] {
            EXPECT_TRUE(set_shows(kSetWindow, "320 x 240 "));
            EXPECT_EQ(psp_sdl_window_view().scale, 1) << "before leaving";
        })
        .tap(SDLK_RIGHT)
        .tap(SDLK_LEFT)
        .tap(SDLK_LEFT)
        .check([] { EXPECT_TRUE(set_shows(kSetWindow, "largest   ")); })
        .tap(SDLK_LEFT)
        .check([] { EXPECT_EQ(psp_sdl_window_view().scale, 4); })
        .tap(SDLK_ESCAPE);
    s.run(psp_settings_menu);
    EXPECT_EQ(THOM.thom_window_scale, 0);
    EXPECT_EQ(psp_sdl_window_view().scale, before) << "A took the size back";
}

TEST_F(Menus, HelpPagesThroughItsLines) {
    {
        // The block ends the stream's life, which writes the file out before the viewer reads it.
        std::ofstream help("help.txt");
        for (int i = 0; i < 30; ++i)
            help << "line " << i << "\n";
    }
    // A row is 53 columns, and the text is padded to that width, so an empty text checks for a
    // wholly blank row. The text must not be longer than 53 characters, or the subtraction wraps
    // round to a huge count.
    const auto row = [](int r, const std::string& text) {
        return shows_text(0, 10 * r, text + std::string(53 - text.size(), ' '), white());
    };
    script s;
    s.check([&] { EXPECT_TRUE(row(0, "line 0") && row(23, "line 23")); })
        .tap(SDLK_RIGHT)
        .check([&] { EXPECT_TRUE(row(0, "line 24") && row(6, "")) << "past the end: blank rows"; })
        .tap(SDLK_RIGHT)
        .check([&] { EXPECT_TRUE(row(0, "line 24")) << "not a full page more"; })
        .tap(SDLK_UP)
        .tap(SDLK_LEFT)
        .check([&] { EXPECT_TRUE(row(0, "line 0")); })
        .tap(SDLK_TAB);
    int result = 0;
    // run() ignores what a menu returns, so a lambda keeps the result. It is set back to 0 before
    // the second run, where an old 1 would hide a failure.
    s.run([&] { result = psp_help_menu(); });
    EXPECT_EQ(result, 1);
    script a;
    a.tap(SDLK_ESCAPE);  // A leaves it too
    result = 0;
    a.run([&] { result = psp_help_menu(); });
    EXPECT_EQ(result, 1);
}

TEST_F(Menus, StateItemsSaveAndLoadTheSlotChosenWithLeftAndRight) {
    const int yellow = psp_sdl_rgb(255, 255, 0);
    constexpr int kMark = 0x6100;
    // A byte in the machine's memory shows whether a state really went out and came back: 0x42 is
    // saved, 0x17 is written over it once the save is done, and loading has to bring 0x42 back.
    to7_mc6809_interface.StoreByte(kMark, 0x42);
    script s;
    // From slot 0, Left goes round to 9, and four Rights pass through 0, 1 and 2 to 3. Only if the
    // whole walk worked does the file save/default_3.sta appear.
    s.select(16, kMainCount, main_selected)
        .tap(SDLK_LEFT)
        .check([] { EXPECT_TRUE(shows_text(120, 225, "9", white())) << "Left from 0 wraps to 9"; })
        .taps(SDLK_RIGHT, 4)
        .check([] { EXPECT_TRUE(shows_text(120, 225, "3", white())); })
        .tap(SDLK_RETURN)
        .check([&] {
            EXPECT_TRUE(shows_text(180, 70, "State saved !", yellow));
            to7_mc6809_interface.StoreByte(kMark, 0x17);
        })
        .tap(SDLK_DOWN)
        .check([] {
            EXPECT_EQ(main_selected(), 17);
            EXPECT_TRUE(shows_text(258, 225, "3", white())) << "one slot for both items";
        })
        .tap(SDLK_RETURN)
        .check([&] { EXPECT_TRUE(shows_text(180, 70, "State loaded !", yellow)); })
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    EXPECT_TRUE(fs::is_regular_file("save/default_3.sta")) << "save/ made when missing";
    EXPECT_EQ(to7_mc6809_interface.LoadByte(kMark), 0x42);
    // The slot is a global that outlives the test; other tests expect to start from slot 0.
    thom_state_slot = 0;
}

TEST_F(Menus, RefusedStateSaysWhyAndChangesNothing) {
    const int red = psp_sdl_rgb(255, 0, 0);
    fs::create_directory("save");
    std::ofstream("save/default_0.sta", std::ios::binary) << "not a state";
    to7_mc6809_interface.StoreByte(0x6100, 0x42);
    // The message names the file by its full path, which depends on where the test runs, so the
    // expected text is put together here.
    const std::string missing = "Erreur: impossible de trouver " + (fs::current_path() / "save/default_1.sta").string();
    script s;
    // Two kinds of refusal: slot 0 has a file with the wrong contents, and Right moves on to slot
    // 1, which has no file. The second reason is cut to 51 characters: from x = 4 at 6 pixels each
    // they end at 310, short of the colour band at 312.
    s.select(17, kMainCount, main_selected)
        .tap(SDLK_RETURN)
        .check([&] {
            EXPECT_TRUE(shows_text(180, 70, "Can't load state !", red));
            // The accented letter is the single byte E9, as in Latin-1. The escape ends there
            // because the t that follows is no hexadecimal digit.
            EXPECT_TRUE(shows_text(4, 205, "Erreur: ce fichier n'est pas un \xE9tat de la machine.", red));
        })
        .tap(SDLK_RIGHT)
        .tap(SDLK_RETURN)
        .check([&] { EXPECT_TRUE(shows_text(4, 205, missing.substr(0, 51), red)) << "cut to the screen"; })
        .tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    EXPECT_EQ(to7_mc6809_interface.LoadByte(0x6100), 0x42);
    thom_state_slot = 0;
}

TEST_F(Menus, StateKeysActWhileTheMachineRunsOnly) {
    // F5 in a menu is dropped: nothing is saved when the key pass runs next.
    script s;
    s.tap(SDLK_F5).tap(SDLK_ESCAPE);
    s.run(psp_main_menu);
    // The key pass that normally runs along with the machine. An F5 still waiting from the menu
    // would be acted on here and leave a state file behind.
    psp_update_keys();
    EXPECT_FALSE(fs::exists("save/default_0.sta"));

    to7_mc6809_interface.StoreByte(0x6100, 0x42);
    // The key is pressed and let go before the key pass runs, so the pass has to act on the press
    // it was told of and not on whether the key is down at that moment.
    key(SDLK_F5, true);
    key(SDLK_F5, false);
    psp_update_keys();
    ASSERT_TRUE(fs::is_regular_file("save/default_0.sta"));
    // Overwrites the saved byte, so that finding 0x42 again shows that F8 loaded the state.
    to7_mc6809_interface.StoreByte(0x6100, 0x17);
    key(SDLK_F8, true);
    key(SDLK_F8, false);
    psp_update_keys();
    EXPECT_EQ(to7_mc6809_interface.LoadByte(0x6100), 0x42);
}

}  // namespace
}  // namespace controls_test
