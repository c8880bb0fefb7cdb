// The key-mapping menu, driven by pushed key events while it runs and
// checked on the screen it draws.
#include "frontend/kbd_menu.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/mapping.h"
#include "controls/tests/support.h"
#include "controls/vkbd.h"
#include "host/draw.h"

namespace controls_test {
namespace {

// On a desktop each button's line names the PC key that plays it.
const char* const kLabels[] = {
    "Skin     :",
    "Mapping  :",
    "Up       Up          :",
    "Down     Down        :",
    "Left     Left        :",
    "Right    Right       :",
    "X        Space       :",
    "A        Escape      :",
    "Y        Backspace   :",
    "B        Return      :",
    "LTrigger Page Up     :",
    "RTrigger Page Down   :",
    "JoyFire  Insert      :",
    "JoyUp    Up          :",
    "JoyDown  Down        :",
    "JoyLeft  Left        :",
    "JoyRight Right       :",
    "Load Keyboard",
    "Save Keyboard",
    "Reset Keyboard",
    "Back to Menu",
};
constexpr int kValueX = 148;
// A blank line separates the slots from the commands: entry 16 is at y = 175, entry 17 at 195.
int entry_y(int entry) { return entry <= 16 ? 15 + 10 * entry : 25 + 10 * entry; }

// The entry drawn in white, or -1.
int selected_entry() {
    // The selection is read off the picture, by trying each label in white at its own line.
    int white = psp_sdl_rgb(255, 255, 255);
    for (int i = 0; i < 21; i++)
        if (shows_text(10, entry_y(i), kLabels[i], white)) return i;
    return -1;
}

std::string padded(std::string text, size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The value shown beside an entry, in the colour of the entry.
bool shows_value(int entry, const std::string& text) {
    // White goes before the other colours, so a selected layer line is expected in white and not
    // in green.
    int colour = entry == selected_entry() ? psp_sdl_rgb(255, 255, 255)
                 : entry == 1             ? psp_sdl_rgb(0, 255, 0)
                                          : psp_sdl_rgb(0, 176, 176);
    // The layer's name fills 20 characters and a slot's value 12; the other entries are compared
    // without padding.
    size_t width = entry == 1 ? 20 : entry >= 2 && entry <= 16 ? 12 : 0;
    return shows_text(kValueX, entry_y(entry), padded(text, width), colour);
}

// psp_keyboard_menu() returns only when the menu is left, so a test can't act between its turns
// directly. It queues steps first, then run() opens the menu and plays them from the menu's own
// delay call, at most one step a turn. Keys and checks thus keep the order in which the test wrote
// them.
class KbdMenu : public controls {
protected:
    using step = std::function<bool()>;  // true when done; called once a menu turn
    // A step that returns false stays at the front and is called again on the next turn; this is
    // how go_to() and wait() last several turns.
    std::deque<step> steps;

    void SetUp() override {
        controls::SetUp();
        install_built_skins();
        ASSERT_EQ(vkbd_load(), 1);
        // The virtual keyboard has to draw on the surface that the checks read.
        vkbd_set_screen(back_surface);
    }
    // Runs the menu through the steps; once they are all done, A leaves.
    // Every check must have been reached.
    void run() {
        *checks_run = 0;
        every_delay([this] {
            // tap() fills the queue, so the front exists on the next line. If one A is not enough
            // to leave, another follows when the queue is empty again.
            if (steps.empty()) tap(SDLK_ESCAPE);
            if (steps.front()()) steps.pop_front();
        });
        psp_keyboard_menu();
        // The callback refers to this fixture and must not outlive the run.
        every_delay(nullptr);
        // Without this count, a menu that closed early would skip its remaining checks and the
        // test would still pass.
        EXPECT_EQ(*checks_run, checks) << "the menu left before the script ended";
        // The key that leaves the menu can have steps of its tap still queued; they must not run
        // into a second run() of the same test.
        steps.clear();
        checks = 0;
    }
    int checks = 0;
    std::shared_ptr<int> checks_run = std::make_shared<int>(0);
    void tap(SDLKey k) {
        press(k);
        release(k);
        steps.push_back([] { return true; });  // one turn for the release
    }
    // The key stays down until release() is queued, for tests of held keys and of what shows right
    // after a press.
    void press(SDLKey k) {
        steps.push_back([k] {
            key(k, true);
            return true;
        });
    }
    void release(SDLKey k) {
        steps.push_back([k] {
            key(k, false);
            return true;
        });
    }
    void go_to(int entry) {
        auto phase = std::make_shared<int>(0);
        // Phase 0 looks at the screen and presses Down if needed, phase 1 lets go on the next
        // turn, so that each press moves one entry and no repeat sets in. It only goes down: an
        // entry above is reached round the end of the list.
        steps.push_back([entry, phase] {
            if (*phase == 1) {
                key(SDLK_DOWN, false);
                *phase = 0;
                return false;
            }
            if (selected_entry() == entry) return true;
            key(SDLK_DOWN, true);
            *phase = 1;
            return false;
        });
    }
    // The layer shown is kept between openings of the menu.
    void show_layer(const char* name) {
        go_to(1);
        auto phase = std::make_shared<int>(0);
        // Works as go_to() does, with Return on the layer line. The layers come in a ring of
        // three, so two presses at most are needed.
        steps.push_back([name, phase] {
            if (*phase == 1) {
                key(SDLK_RETURN, false);
                *phase = 0;
                return false;
            }
            if (shows_value(1, name)) return true;
            key(SDLK_RETURN, true);
            *phase = 1;
            return false;
        });
    }
    void check(std::function<void()> f) {
        // Counted here when queued and in the step when run; run() compares the two.
        checks++;
        steps.push_back([f, n = checks_run] {
            f();
            ++*n;
            return true;
        });
    }
    void wait(uint32_t ms) {
        auto until = std::make_shared<uint32_t>(0);
        steps.push_back([ms, until] {
            // The time starts when the step is first reached, not when the test queues it. 0 means
            // not started yet.
            if (*until == 0) *until = now_ms() + ms;
            return now_ms() >= *until;
        });
    }
};

TEST_F(KbdMenu, BStepsTheShownLayerForwardsAndXBackwards) {
    show_layer("standard");
    // Four steps go once round the ring of three and one further, so X starts from "left" and
    // passes the start of the ring on its second press.
    for (const char* shown : {"left", "right", "standard", "left"}) {
        tap(SDLK_RETURN);
        check([shown] { EXPECT_TRUE(shows_value(1, shown)) << shown; });
    }
    tap(SDLK_SPACE);
    check([] { EXPECT_TRUE(shows_value(1, "standard")); });
    tap(SDLK_SPACE);
    check([] { EXPECT_TRUE(shows_value(1, "right")); });
    run();
}

TEST_F(KbdMenu, SlotValuesCycleThroughTheLayerSwitchesAndTheKeys) {
    psp_kbd_mapping[12] = KBD_RTRIGGER_MAPPING;
    // 200 has no name of its own, so the menu must show it by number and still be able to step on
    // from it.
    psp_kbd_mapping[6] = 200;
    show_layer("standard");
    go_to(12);  // JoyFire
    check([] { EXPECT_TRUE(shows_value(12, "R MAPPING")); });
    // Upwards the order is JOY_FIRE, R MAPPING, L MAPPING, UNASSIGNED, then "1", the first key.
    // One step back and four forwards pass the whole seam between the last value and the first.
    tap(SDLK_SPACE);
    check([] { EXPECT_TRUE(shows_value(12, "JOY_FIRE")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(12, "R MAPPING")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(12, "L MAPPING")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(12, "UNASSIGNED")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(12, "1")); });
    go_to(20);
    go_to(6);  // X, round the end of the list
    check([] { EXPECT_TRUE(shows_value(6, "KEY 200")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(6, "R MAPPING")); });
    tap(SDLK_ESCAPE);  // A drops the edits
    run();
    // The menu edited copies, so the live mappings still hold what was set at the top.
    EXPECT_EQ(psp_kbd_mapping[12], KBD_RTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping[6], 200);
}

TEST_F(KbdMenu, ALayerSwitchSetInThePlainLayerHoldsInAllThreeOnceAppliedWithSelect) {
    show_layer("standard");
    go_to(10);  // LTrigger
    check([] { EXPECT_TRUE(shows_value(10, "L MAPPING")); });
    tap(SDLK_SPACE);
    check([] { EXPECT_TRUE(shows_value(10, "R MAPPING")); });
    // The edit was made in the plain layer; it must show in another layer before anything is
    // applied.
    show_layer("left");
    go_to(10);
    check([] { EXPECT_TRUE(shows_value(10, "R MAPPING")); });
    tap(SDLK_TAB);
    run();
    EXPECT_EQ(psp_kbd_mapping[10], KBD_RTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping_L[10], KBD_RTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping_R[10], KBD_RTRIGGER_MAPPING);
    // The live mapping is tried as well: slot 10, the left trigger, now switches on the right
    // layer. The release further down keeps that layer from staying on.
    thom_decode_key(10, 1);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 1);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    thom_decode_key(10, 0);
}

TEST_F(KbdMenu, StartPicksAKeyForTheSelectedSlotOnTheVirtualKeyboard) {
    // Letters page, every action button released.
    vkbd_readInput(0);
    // On the letters page B alone gives "N". Any other answer means that another page is up, and
    // LTrigger changes it. The reads of 0 in between let go of the buttons, so that the next one
    // counts as a new press.
    if (vkbd_readInput(BTN_B) != 'N') {
        vkbd_readInput(0);
        vkbd_readInput(BTN_LTRIGGER);
    }
    vkbd_readInput(0);
    show_layer("standard");
    // Entry 18 is a command and not a slot, so Start has to move the selection to the first slot,
    // entry 2.
    go_to(18);
    auto before = std::make_shared<uint16_t>(0);
    // The pixel can be read only while the menu runs, so it goes into shared memory for the later
    // check. It lies 10 pixels inside the keyboard's corner.
    check([before] { *before = *psp_sdl_get_vram_addr(170, 50); });
    tap(SDLK_F2);
    check([before] {
        EXPECT_EQ(selected_entry(), 2);
        EXPECT_NE(*psp_sdl_get_vram_addr(170, 50), *before) << "the keyboard is drawn at (160, 40)";
    });
    wait(200);  // a Start held past the repeat time does not close it
    check([] { EXPECT_EQ(selected_entry(), 2); });
    // The direction is held before A is pressed, as it chooses the cell; A is let go first, so
    // that the direction alone picks nothing.
    press(SDLK_UP);
    press(SDLK_LEFT);
    press(SDLK_ESCAPE);  // A on cell (0, 0): "A"
    release(SDLK_ESCAPE);
    release(SDLK_LEFT);
    release(SDLK_UP);
    check([] { EXPECT_TRUE(shows_value(2, "A")); });
    press(SDLK_ESCAPE);  // again, at rest: "M"
    release(SDLK_ESCAPE);
    check([] { EXPECT_TRUE(shows_value(2, "M")); });
    // The first key closes the virtual keyboard, the second applies the edits and leaves the menu.
    tap(SDLK_F2);
    tap(SDLK_TAB);
    run();
    EXPECT_EQ(psp_kbd_mapping[0], 52);  // M
}

// A desktop's key repeat: one step at the press, the next after 400 ms,
// then one every 67 ms.
TEST_F(KbdMenu, HoldingDownRepeatsAfterADelayLikeTheDesktop) {
    // From entry 2 the press leads to 3 and the three repeats to 6. The next repeat is due at 600
    // ms, which leaves about 50 ms for the release to arrive.
    go_to(2);
    press(SDLK_DOWN);
    wait(350);
    check([] { EXPECT_EQ(selected_entry(), 3); });
    wait(200);  // 550 ms: steps at 400, 467 and 533
    release(SDLK_DOWN);
    check([] { EXPECT_EQ(selected_entry(), 6); });
    run();
}

TEST_F(KbdMenu, SaveWritesTheProgramsFileAndSaysSo) {
    std::filesystem::create_directory("kbd");
    psp_kbd_mapping[7] = 67;
    show_layer("standard");
    go_to(18);
    // Press and release are queued apart, so that the check comes on the turn right after the
    // press, while the message is up.
    press(SDLK_RETURN);
    check([] {
        EXPECT_TRUE(shows_text(180, 80, "File saved !", psp_sdl_rgb(255, 255, 0)));
        EXPECT_TRUE(std::filesystem::exists("kbd/default.kbd"));
    });
    release(SDLK_RETURN);
    // With the folder gone the same command must fail, and the last line of the test shows that
    // saving does not make the folder again.
    check([] { std::filesystem::remove_all("kbd"); });
    press(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_text(180, 80, "Can't save file !", psp_sdl_rgb(255, 0, 0))); });
    release(SDLK_RETURN);
    run();
    EXPECT_FALSE(std::filesystem::exists("kbd"));
}

TEST_F(KbdMenu, TheSavedFileHoldsTheEdits) {
    std::filesystem::create_directory("kbd");
    show_layer("standard");
    go_to(7);  // A
    tap(SDLK_SPACE);  // SPACE - 1: RETURN... 65, "Z"
    go_to(18);
    tap(SDLK_RETURN);
    // The script ends with A, which drops edits, so a changed mapping afterwards can only come
    // from the save.
    run();
    std::ifstream in("kbd/default.kbd");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nA=65\n"), std::string::npos) << text.str();
    EXPECT_EQ(psp_kbd_mapping[7], 65) << "saving applies the edits";
}

TEST_F(KbdMenu, ResetSaysSoAndActsOnTheLiveMappingsAtOnce) {
    psp_kbd_mapping[7] = 1;
    show_layer("standard");
    go_to(19);
    press(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_text(180, 80, "Reset Keyboard !", psp_sdl_rgb(255, 0, 0))); });
    release(SDLK_RETURN);
    go_to(7);
    check([] { EXPECT_TRUE(shows_value(7, "SPACE")); });
    // A drops edits but can't bring back the 1 from before: the reset went to the live mappings
    // and not to the copies.
    tap(SDLK_ESCAPE);
    run();
    EXPECT_EQ(psp_kbd_mapping[7], 66);
}

TEST_F(KbdMenu, BackToMenuKeepsTheEditsAndAKeepsTheOldMappings) {
    show_layer("standard");
    go_to(8);  // Y
    tap(SDLK_RETURN);
    go_to(20);
    tap(SDLK_RETURN);
    run();
    // Entries and slots are numbered differently: Y is entry 8 but slot 4, and Up is entry 2 but
    // slot 0. Keys count from 0, so 1 is "2".
    EXPECT_EQ(psp_kbd_mapping[4], 1);  // "1" + 1: "2"

    go_to(8);
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(8, "3")); });
    tap(SDLK_ESCAPE);
    run();
    EXPECT_EQ(psp_kbd_mapping[4], 1);
}

TEST_F(KbdMenu, TheSkinStepsRoundTheListAndTheKeyboardFollows) {
    go_to(0);
    check([] { EXPECT_TRUE(shows_value(0, "default")); });
    tap(SDLK_RETURN);
    check([] {
        EXPECT_TRUE(shows_value(0, "paper"));
        // The keyboard changes while the menu is still open, before anything is applied. Its skin
        // name keeps the folder's slash, which the menu line leaves out.
        EXPECT_STREQ(vkbd_skin_name(), "paper/");
    });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(0, "default")); });
    // With two skins, a step back from the first goes round to the last.
    tap(SDLK_SPACE);
    check([] { EXPECT_TRUE(shows_value(0, "paper")); });
    tap(SDLK_SPACE);
    run();
    EXPECT_STREQ(vkbd_skin_name(), "default/");
}

TEST_F(KbdMenu, ADropsASkinChangeAndSelectKeepsIt) {
    go_to(0);
    check([] { EXPECT_TRUE(shows_value(0, "default")); });
    tap(SDLK_RETURN);
    check([] { EXPECT_TRUE(shows_value(0, "paper")); });
    tap(SDLK_ESCAPE);
    run();
    // The skin was already changed on the keyboard, so leaving with A has to put the old one back.
    EXPECT_STREQ(vkbd_skin_name(), "default/");

    go_to(0);
    check([] { EXPECT_TRUE(shows_value(0, "default")) << "the menu shows the skin in use"; });
    tap(SDLK_RETURN);
    tap(SDLK_TAB);
    run();
    EXPECT_STREQ(vkbd_skin_name(), "paper/");
    go_to(0);
    tap(SDLK_RETURN);  // back to the first skin for the tests after
    tap(SDLK_TAB);
    run();
    EXPECT_STREQ(vkbd_skin_name(), "default/");
}

TEST_F(KbdMenu, LoadingShowsThePlainLayerAgainEvenWhenNothingIsChosen) {
    // Another layer is shown first, so that "standard" at the end can't be left over from the
    // opening.
    show_layer("left");
    go_to(17);
    tap(SDLK_RETURN);  // the file browser opens; A in it cancels
    tap(SDLK_ESCAPE);
    // Gives the menu time to be back on the screen before go_to() looks for its selection.
    wait(50);
    go_to(1);
    check([] { EXPECT_TRUE(shows_value(1, "standard")); });
    run();
}

}  // namespace
}  // namespace controls_test
