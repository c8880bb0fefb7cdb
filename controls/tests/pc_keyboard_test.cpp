// The desktop's keyboard mode: F12, then PC keys type on the emulated
// keyboard while held; F-keys and the game controller stay buttons; the
// clipboard pasted at the command-typing rhythm.
#include "controls/pc_keyboard.h"

#include <functional>
#include <string>
#include <vector>

#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "fake_path.h"
#include "host/draw.h"
#include "machine/registers.h"
#include "machine/to7.h"
#include "media/state.h"
#include "support.h"

namespace controls_test {
namespace {

// Matrix places of the machine's keys.
constexpr matrix_key A{"A", 5, 0x20}, Z{"Z", 4, 0x20}, B{"B", 4, 0x04}, EXCLAIM{"!", 1, 0x40}, SHIFT{"SHIFT", 7, 0x01},
    CNT{"CNT", 6, 0x20}, DELETE{"DELETE", 0, 0x02}, LEFT{"LEFT", 5, 0x02}, UP{"UP", 6, 0x02},
    RIGHT{"RIGHT", 3, 0x02}, DOWN{"DOWN", 4, 0x02}, RETURN{"RETURN", 6, 0x10}, SPACE{"SPACE", 4, 0x01};

// Queues a key event with its character and modifiers, which key() leaves at zero. Nothing happens
// until a frame runs the key pass, so several calls before one frame() reach the same pass in this
// order.
void typed(SDLKey sym, uint16_t unicode, bool down, SDLMod mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.unicode = down ? unicode : 0;  // key-up events carry no character
    push(e);
}

// Starts each test outside the mode, with the main menu already run once. Later menu counts
// therefore start from 1, not 0. The mode is switched off again at the end because it outlives the
// fixture object.
class PcKeyboard : public with_machine {
protected:
    void SetUp() override {
        with_machine::SetUp();
        pc_keyboard_set_mode(false);
        // 41 frames of 20 ms move the clock 820 ms, from 10000 to 10820.
        frames(41);  // the start-up wait ends with the main menu
        ASSERT_EQ(menus_run(), 1);
    }
    void TearDown() override {
        pc_keyboard_set_mode(false);
        with_machine::TearDown();
    }
    // Press and release go into one pass, so each call toggles the mode once and leaves F12 up.
    // The frame is part of the call: the mode has already changed when it returns.
    static void mode_key() {
        key(SDLK_F12, true);
        key(SDLK_F12, false);
        frame();
    }
};

TEST_F(PcKeyboard, F12TogglesTheMode) {
    EXPECT_FALSE(pc_keyboard_mode());
    mode_key();
    EXPECT_TRUE(pc_keyboard_mode());
    mode_key();
    EXPECT_FALSE(pc_keyboard_mode());
}

// Each row presses a PC key, checks its matrix keys after three frames, then releases it and
// expects an untouched matrix a frame later. Rows share one machine, so a key left down by one
// would spoil the next.
TEST_F(PcKeyboard, ACharacterHoldsItsKeyWhileThePcKeyIsHeld) {
    const struct {
        SDLKey sym;
        uint16_t unicode;
        SDLMod mod;
        std::vector<matrix_key> keys;
    } cases[] = {
        {SDLK_a, 'a', KMOD_NONE, {A}},
        {SDLK_a, 'A', KMOD_LSHIFT, {A}},  // the machine's caps lock chooses the case
        {SDLK_1, '!', KMOD_LSHIFT, {EXCLAIM, SHIFT}},
        {SDLK_j, 10, KMOD_LCTRL, {CNT}},
        {SDLK_d, 0, KMOD_RCTRL, {DELETE}},  // Ctrl with a letter, even untranslated
        {SDLK_UP, 0, KMOD_NONE, {UP}},
        {SDLK_DOWN, 0, KMOD_NONE, {DOWN}},
        {SDLK_LEFT, 0, KMOD_NONE, {LEFT}},
        {SDLK_RIGHT, 0, KMOD_NONE, {RIGHT}},
        {SDLK_RETURN, 13, KMOD_NONE, {RETURN}},
        {SDLK_KP_ENTER, 13, KMOD_NONE, {RETURN}},
        {SDLK_BACKSPACE, 8, KMOD_NONE, {DELETE}},
        {SDLK_DELETE, 127, KMOD_NONE, {DELETE}},
    };
    mode_key();
    for (const auto& c : cases) {
        typed(c.sym, c.unicode, true, c.mod);
        frames(3);
        for (const matrix_key& k : c.keys) EXPECT_TRUE(down(k)) << c.sym << " " << k.name;
        // Rows with a single key also prove that the PC's Shift is not passed on: 'A' with
        // KMOD_LSHIFT must press A alone. The '!' row expects SHIFT and is left out here.
        if (c.keys.size() == 1) {
            EXPECT_FALSE(down(SHIFT)) << c.sym;
        }
        EXPECT_EQ(pia_ext.porta.idr, 0xFF) << "the arrows are not the stick";
        typed(c.sym, 0, false, c.mod);
        frame();
        EXPECT_TRUE(all_keys_up()) << c.sym;
    }
}

TEST_F(PcKeyboard, KeysWithoutACharacterOfTheMachineDoNothing) {
    mode_key();
    // The last pair shows that the character decides, not the PC key: SDLK_a carrying '{' must not
    // press A.
    for (const auto& [sym, unicode] : {std::pair{SDLK_ESCAPE, 27}, {SDLK_SPACE, 0}, {SDLK_LSHIFT, 0}, {SDLK_e, 0xE9},
                                       {SDLK_a, '{'}}) {
        typed(sym, static_cast<uint16_t>(unicode), true);
        frames(3);
        EXPECT_TRUE(all_keys_up()) << sym << " is no button either";
        typed(sym, 0, false);
        frames(3);
    }
    // Still the one menu from SetUp, so none of these keys opened another.
    EXPECT_EQ(menus_run(), 1);
}

// Covers input faster than the key pass: a release that arrives together with its press must not
// swallow the key.
TEST_F(PcKeyboard, ATapTypesForAFrameAndTwoKeysAreHeldApart) {
    mode_key();
    typed(SDLK_a, 'a', true);
    typed(SDLK_a, 0, false);
    frame();
    EXPECT_TRUE(down(A));
    frame();
    EXPECT_TRUE(all_keys_up());

    typed(SDLK_a, 'a', true);
    typed(SDLK_z, 'z', true);
    typed(SDLK_a, 'a', true);  // a repeat changes nothing
    typed(SDLK_a, 0, false);
    // All four events were queued before the first of these frames. A is still down beside Z after
    // two of them, though its release is already in, and is up after two more.
    frames(2);
    EXPECT_TRUE(down(A) && down(Z));
    frames(2);
    EXPECT_FALSE(down(A));
    EXPECT_TRUE(down(Z));
    // Two PC keys on one emulated key: it comes up with the last.
    typed(SDLK_RETURN, 13, true);
    typed(SDLK_KP_ENTER, 13, true);
    typed(SDLK_RETURN, 0, false);
    // Long enough for a wrong release to show: A above came up within four frames of its events
    // being queued.
    frames(4);
    EXPECT_TRUE(down(RETURN));
    typed(SDLK_KP_ENTER, 0, false);
    typed(SDLK_z, 0, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());
}

TEST_F(PcKeyboard, LeavingTheModeOrLosingFocusLetsGoOfEverything) {
    mode_key();
    typed(SDLK_a, 'a', true);
    typed(SDLK_1, '!', true, KMOD_LSHIFT);
    frames(3);
    ASSERT_TRUE(down(A) && down(EXCLAIM));
    // The PC keys are still held here. The frame inside mode_key() alone has to bring their matrix
    // keys up, without waiting for the releases.
    mode_key();
    EXPECT_TRUE(all_keys_up());
    typed(SDLK_1, 0, false);  // let go after the mode: nothing comes back
    typed(SDLK_a, 0, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());

    mode_key();
    typed(SDLK_b, 'b', true);
    frames(2);
    ASSERT_TRUE(down(B));
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    // SDL 1.2 reports lost keyboard focus as an active event with gain 0 and SDL_APPINPUTFOCUS.
    // The release of B may then never arrive, and this test sends none, so the key has to come up
    // on the focus event itself.
    focus.active.gain = 0;
    focus.active.state = SDL_APPINPUTFOCUS;
    push(focus);
    frame();
    EXPECT_TRUE(all_keys_up());
    // Losing focus lets go of the keys but does not leave the mode.
    EXPECT_TRUE(pc_keyboard_mode());
}

TEST_F(PcKeyboard, OutsideTheModeTheKeysAreTheButtons) {
    typed(SDLK_ESCAPE, 27, true);  // A: SPACE
    typed(SDLK_a, 'a', true);
    frames(3);
    EXPECT_TRUE(down(SPACE));
    EXPECT_FALSE(down(A));
    typed(SDLK_ESCAPE, 0, false);
    typed(SDLK_a, 0, false);
    frames(4);
    EXPECT_TRUE(all_keys_up());
}

// The press belongs to the button and the release comes once the mode is on. If the mode took that
// release for itself, SPACE would stay down.
TEST_F(PcKeyboard, AButtonHeldWhenTheModeBeginsIsLetGoAsAButton) {
    typed(SDLK_ESCAPE, 0, true);
    frames(2);
    ASSERT_TRUE(down(SPACE));
    mode_key();
    typed(SDLK_ESCAPE, 0, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());
}

TEST_F(PcKeyboard, FunctionKeysAndTheGameControllerStayButtonsInTheMode) {
    mode_key();
    key(SDLK_F1, true);  // Select
    key(SDLK_F1, false);
    frames(3);
    // One menu from SetUp and one from F1.
    EXPECT_EQ(menus_run(), 2);
    EXPECT_TRUE(pc_keyboard_mode());

    joy_button(1, true);  // B: RETURN
    frames(2);
    EXPECT_TRUE(down(RETURN));
    joy_button(1, false);
    frames(3);
    EXPECT_TRUE(all_keys_up());

    key(SDLK_F2, true);  // Start: on the virtual keyboard the arrows are its stick again
    frame();
    key(SDLK_F2, false);
    ASSERT_EQ(psp_kbd_is_vkbd_mode(), 1);
    typed(SDLK_RIGHT, 0, true);
    frames(3);
    EXPECT_FALSE(down(RIGHT));
    typed(SDLK_RIGHT, 0, false);
    frames(3);
}

TEST_F(PcKeyboard, TheMarkShowsAboveThePicture) {
    const int white = psp_sdl_rgb(255, 255, 255);
    mode_key();
    pc_keyboard_display();
    EXPECT_TRUE(shows_text(290, 0, "KBD", white));
    mode_key();
    pc_keyboard_display();
    // Three spaces have no ink, so this asks that no pixel of the 18 x 10 box at (290, 0) is
    // white.
    EXPECT_TRUE(shows_text(290, 0, "   ", white)) << "blanked";
}

// Paste: what was typed, key by key, until the typing is over.
class Paste : public PcKeyboard {
protected:
    // Lists each change from up to down of the watched keys, in the order seen. A key held over
    // many frames counts once, and the same letter twice only if it came up in between; other keys
    // are not listed. The first frame runs unconditionally, because a queued F10 has filled
    // nothing before it. After that the loop ends when the queue is empty and the matrix is up, or
    // at max_frames.
    std::vector<std::string> typed_keys(std::vector<matrix_key> watched, int max_frames) {
        std::vector<std::string> keys;
        std::vector<bool> was(watched.size(), false);
        for (int f = 0; f < max_frames && (f == 0 || !psp_kbd_queued_command().empty() || !all_keys_up()); f++) {
            frame();
            for (size_t i = 0; i < watched.size(); i++) {
                const bool now = down(watched[i]);
                // Keys pressed in the same frame are listed in the order of `watched`, not of
                // typing.
                if (now && !was[i]) keys.push_back(watched[i].name);
                was[i] = now;
            }
        }
        return keys;
    }
    // The message as it shows, centred on the band's second line.
    static bool message_shows(const std::string& text) {
        pc_keyboard_display();
        // The line holds 31 cells of 6 pixels from x = 67. "Paste stopped" has 13 characters: (31
        // - 13) / 2 = 9 cells, so x = 67 + 54 = 121. Halving before multiplying keeps the text on
        // a whole cell.
        const int x = 67 + (31 - static_cast<int>(text.size())) / 2 * 6;
        return shows_text(x, 10, text, psp_sdl_rgb(255, 255, 255));
    }
    fake_path path;
};

TEST_F(Paste, F10TypesTheClipboardLineEndsAsReturn) {
    path.printing("xclip", "ab\r\nz!");
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    const auto keys = typed_keys({A, B, Z, EXCLAIM, RETURN}, 400);
    // The "\r\n" pair gives a single RETURN. SHIFT is not watched, so it would not be listed
    // beside "!".
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "RETURN", "Z", "!"}));
    EXPECT_TRUE(all_keys_up());
}

TEST_F(Paste, ATextLongerThanACommandIsTypedWhole) {
    path.printing("xclip", std::string(200, 'a') + "\n");
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    const auto keys = typed_keys({A, RETURN}, 20000);
    // 200 letters and the line end. The count also proves that the key comes up between equal
    // letters, since a key kept down would be listed once.
    ASSERT_EQ(keys.size(), 201u);
    EXPECT_EQ(keys.back(), "RETURN");
}

// A long paste under way: some of it typed, most of it still to come.
struct stopping_input {
    const char* what;
    std::function<void(bool)> press;  // down, then up
};

TEST_F(Paste, AnyKeyOrButtonStopsItAndSaysSo) {
    const stopping_input inputs[] = {
        {"a key that holds no button", [](bool down) { key(SDLK_a, down); }},
        {"Return, the B button", [](bool down) { key(SDLK_RETURN, down); }},
        {"a controller's button", [](bool down) { joy_button(0, down); }},
        {"the controller's stick", [](bool down) { axis(0, down ? 30000 : 0); }},
    };
    for (const stopping_input& input : inputs) {
        path.printing("xclip", std::string(300, 'z'));
        key(SDLK_F10, true);
        key(SDLK_F10, false);
        // With 300 letters queued the frame limit ends the loop, and exactly three presses fit
        // into 30 frames. The paste is thus well under way, with nearly all of it still queued.
        EXPECT_EQ(typed_keys({Z}, 30).size(), 3u) << input.what;
        input.press(true);
        frames(2);
        EXPECT_EQ(psp_kbd_queued_command(), "") << input.what << ": the rest is dropped";
        EXPECT_TRUE(all_keys_up()) << input.what;
        EXPECT_TRUE(message_shows("Paste stopped")) << input.what;
        input.press(false);
        // With the queue empty and the matrix up, the loop ends after one frame unless that frame
        // presses something. RETURN is watched because the Return key would type it as the B
        // button.
        EXPECT_TRUE(typed_keys({Z, RETURN}, 20).empty()) << input.what << ": the press did nothing else";
        // Outlasts the three seconds of the message, so the next round cannot pass on this round's
        // text.
        advance_ms(3100);
    }
}

TEST_F(Paste, VolumeAndFastForwardKeysLetItGoOn) {
    path.printing("xclip", std::string(300, 'z'));
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    frames(10);
    for (SDLKey k : {SDLK_KP_PLUS, SDLK_BACKQUOTE, SDLK_F9}) {
        key(k, true);
        frames(3);
        key(k, false);
        frames(3);
        // Only some 28 frames have passed by the last key, enough for about three of the 300
        // letters. An empty queue here would mean a stop, not a finished paste.
        EXPECT_NE(psp_kbd_queued_command(), "") << k;
    }
    psp_kbd_run_command("");  // the test's end
    frames(3);
}

TEST_F(Paste, APasteBroughtBackByAStateCanStillBeStopped) {
    to7_SetTypingHooks(psp_kbd_typing, psp_kbd_set_typing);
    path.printing("xclip", std::string(300, 'z'));
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    frames(10);
    // Taken in mid-paste. The typing is ended before the state is decoded, so a queue that is
    // filled afterwards came from the state.
    const std::vector<uint8_t> state = to7_EncodeState();
    psp_kbd_run_command("");
    frames(3);
    ASSERT_EQ(to7_DecodeState(state.data(), state.size()), 1) << to7_error_msg;
    ASSERT_NE(psp_kbd_queued_command(), "");
    key(SDLK_a, true);
    frames(2);
    key(SDLK_a, false);
    EXPECT_EQ(psp_kbd_queued_command(), "");
    EXPECT_TRUE(all_keys_up());
    to7_SetTypingHooks(nullptr, nullptr);
}

// Commands use the same queue as a paste, but held keys must not cut them short. Both keys stay
// down until the whole command is typed.
TEST_F(Paste, TheMenusCommandsTypeToTheirEnd) {
    psp_kbd_run_command("ZZZZ\n");
    key(SDLK_a, true);  // it would stop a paste
    key(SDLK_RETURN, true);
    // The command's line end stays character 10, which the table of characters above gives to CNT.
    // A paste types its line ends as RETURN instead.
    EXPECT_EQ(typed_keys({Z, CNT}, 100), (std::vector<std::string>{"Z", "Z", "Z", "Z", "CNT"}));
    key(SDLK_RETURN, false);
    key(SDLK_a, false);
    frames(3);
}

TEST_F(Paste, CtrlVAndShiftInsertPasteInTheModeOnly) {
    path.printing("xclip", "Z");
    typed(SDLK_INSERT, 0, true, KMOD_LSHIFT);  // the stick's fire button outside the mode
    frames(2);
    EXPECT_EQ(psp_kbd_queued_command(), "");
    typed(SDLK_INSERT, 0, false);
    frames(3);
    mode_key();
    // The fields are scancode, sym, mod and unicode. Ctrl+V arrives as control character 22, V
    // being the 22nd letter, while Insert has no character and is known by its symbol.
    for (SDL_keysym k : {SDL_keysym{0, SDLK_v, KMOD_LCTRL, 22}, SDL_keysym{0, SDLK_INSERT, KMOD_RSHIFT, 0}}) {
        typed(k.sym, k.unicode, true, k.mod);
        typed(k.sym, 0, false, k.mod);
        EXPECT_EQ(typed_keys({Z}, 100), std::vector<std::string>{"Z"}) << k.sym;
        frames(10);  // the typing ends a step after its last key
    }
}

TEST_F(Paste, WithoutAToolTheScreenSaysSoForAMoment) {
    setenv("PATH", "", 1);
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    frames(2);
    EXPECT_EQ(psp_kbd_queued_command(), "");
    EXPECT_TRUE(message_shows("Paste needs xclip or wl-paste"));
    advance_ms(3100);
    // 29 spaces, as many as the message has characters, so the centring gives the same x = 73 and
    // the check covers exactly its cells.
    EXPECT_TRUE(message_shows(std::string(29, ' '))) << "gone after three seconds";
}

TEST_F(Paste, AFailedReadIsShown) {
    // The tool is found but fails, which must show another message than a missing tool.
    path.tool("xclip", "exit 1");
    key(SDLK_F10, true);
    key(SDLK_F10, false);
    frames(2);
    EXPECT_TRUE(message_shows("The clipboard could not be read"));
}

}  // namespace
}  // namespace controls_test
