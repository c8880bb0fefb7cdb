// The virtual keyboard: what the buttons pick, how the key pass types it,
// how it is drawn, and its skins.
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "host/draw.h"
#include "support.h"

namespace controls_test {
namespace {

constexpr uint32_t STICK_UL = BTN_UP | BTN_LEFT, STICK_DR = BTN_DOWN | BTN_RIGHT;

// Brings the keyboard to a page, every action button seen released.
void to_page(int page) {
    vkbd_readInput(0);
    bool letters = vkbd_readInput(BTN_B) == 'N';
    vkbd_readInput(0);
    if (letters != (page == 0)) {
        vkbd_readInput(BTN_LTRIGGER);
        vkbd_readInput(0);
    }
}

TEST(VkbdRead, WhatEachCombinationPicks) {
    const struct {
        int page;
        uint32_t mask;
        int picked;
    } cases[] = {
        {0, BTN_B, 'N'},                             // stick at rest: the centre cell
        {0, STICK_UL | BTN_A, 'A'},
        {0, STICK_DR | BTN_X, 'Y'},
        {0, BTN_LEFT | BTN_RIGHT | BTN_B, 'N'},      // opposite directions cancel
        {0, BTN_RTRIGGER | BTN_Y, 4},                // DELETE, shifted or not
        {0, BTN_RTRIGGER | BTN_A, 'M'},
        {0, BTN_RTRIGGER | BTN_LEFT | BTN_Y, '_'},
        {0, BTN_A | BTN_B, 'M'},                     // A before X and B
        {0, BTN_X | BTN_B, ' '},
        {0, BTN_Y | BTN_A | BTN_X | BTN_B, 4},       // Y before all
        {1, STICK_UL | BTN_Y, 6},                    // STOP
        {1, BTN_UP | BTN_RIGHT | BTN_A, 12},         // TOP
        {1, STICK_DR | BTN_X, '0'},
        {1, BTN_DOWN | BTN_A, 0},                    // an empty position
        {1, BTN_RTRIGGER | STICK_DR | BTN_B, '&'},
        {0, BTN_SELECT, 1},
        {0, BTN_START, 2},
        {0, BTN_SELECT | BTN_START, 1},
        {0, BTN_B | BTN_START, 'N'},
        {0, BTN_JOY_FIRE, 0},
        {0, BTN_VOLUP, 0},
    };
    for (const auto& c : cases) {
        to_page(c.page);
        EXPECT_EQ(vkbd_readInput(c.mask), c.picked) << c.page << " " << std::hex << c.mask;
    }
}

TEST(VkbdRead, AnActionNeedsEveryActionButtonSeenReleased) {
    to_page(0);
    EXPECT_EQ(vkbd_readInput(BTN_A), 'M');
    EXPECT_EQ(vkbd_readInput(BTN_A), 0);
    EXPECT_EQ(vkbd_readInput(BTN_A | BTN_LEFT), 0) << "moving the stick is no release";
    EXPECT_EQ(vkbd_readInput(BTN_JOY_FIRE), 0) << "the stick press counts as held";
    EXPECT_EQ(vkbd_readInput(BTN_LEFT | BTN_RTRIGGER), 0);
    EXPECT_EQ(vkbd_readInput(BTN_A), 'M');
}

TEST(VkbdRead, TheLeftTriggerTurnsThePageOncePerPress) {
    to_page(0);
    EXPECT_EQ(vkbd_readInput(BTN_LTRIGGER), 0);
    EXPECT_EQ(vkbd_readInput(BTN_LTRIGGER), 0);
    EXPECT_EQ(vkbd_readInput(BTN_LTRIGGER), 0);
    vkbd_readInput(0);
    EXPECT_EQ(vkbd_readInput(BTN_B), '5');
}

TEST(VkbdRead, ButtonsHeldWhenItOpensWaitForTheirRelease) {
    to_page(0);
    vkbd_hold(BTN_START | BTN_UP);
    EXPECT_EQ(vkbd_readInput(BTN_START), 0);
    EXPECT_EQ(vkbd_readInput(0), 0);
    EXPECT_EQ(vkbd_readInput(BTN_B), 'N');
}

// The keyboard mode of the key pass, on the emulated machine.
class VkbdMode : public with_machine {
protected:
    void SetUp() override {
        with_machine::SetUp();
        // Past the start-up wait, on the letters page, keyboard closed.
        for (int i = 0; i < 41; i++) frame();
        ASSERT_EQ(menus_run(), 1);
        to_page(0);
    }
    static void frame() {
        advance_ms(20);
        psp_update_keys();
    }
    // The keyboard read its buttons in the last frame.
    static bool read_now() { return loc_last_event_time == now_ms() * 1000u; }
    static void open() {
        key(SDLK_F2, true);
        frame();
        ASSERT_EQ(psp_kbd_is_vkbd_mode(), 1);
        key(SDLK_F2, false);
        for (int i = 0; i < 20; i++) frame();
    }
    static constexpr int N_ROW = 0, N_MASK = 0x01;
};

TEST_F(VkbdMode, TheStartThatOpensItDoesNotCloseItEvenTheFirstTime) {
    key(SDLK_F2, true);
    for (int i = 0; i < 20; i++) {
        frame();
        ASSERT_EQ(psp_kbd_is_vkbd_mode(), 1) << i;
    }
    key(SDLK_F2, false);
    for (int i = 0; i < 20; i++) frame();
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 1);
    key(SDLK_F2, true);
    key(SDLK_F2, false);
    for (int i = 0; i < 20; i++) frame();
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0);
}

TEST_F(VkbdMode, APickedKeyIsHeldOver300MsAndTheNextReadIsOver150MsLater) {
    open();
    key(SDLK_RETURN, true);  // B
    int pressed_at = -1, released_at = -1, next_read = -1;
    for (int f = 0; f < 60 && next_read < 0; f++) {
        frame();
        if (key_down(N_ROW, N_MASK) && pressed_at < 0) {
            pressed_at = f;
            key(SDLK_RETURN, false);
        }
        if (pressed_at >= 0 && released_at < 0 && !key_down(N_ROW, N_MASK)) released_at = f;
        if (released_at >= 0 && f > released_at && read_now()) next_read = f;
    }
    ASSERT_GE(pressed_at, 0);
    ASSERT_GE(released_at, 0);
    EXPECT_GT((released_at - pressed_at) * 20, 300);
    EXPECT_LE((released_at - pressed_at) * 20, 340);
    EXPECT_GT((next_read - released_at) * 20, 150);
    EXPECT_TRUE(all_keys_up());
}

TEST_F(VkbdMode, ATapBetweenTwoReadsIsNotLost) {
    open();
    key(SDLK_UP, true);  // the stick held up all along: cell (1, 0)
    for (int f = 0; f < 20 && !read_now(); f++) frame();
    ASSERT_TRUE(read_now());
    key(SDLK_SPACE, true);  // X, pressed and let go between two reads
    key(SDLK_SPACE, false);
    frame();
    frame();
    ASSERT_FALSE(read_now());
    bool typed = false;
    for (int f = 0; f < 10 && !typed; f++) {
        frame();
        typed = key_down(3, 0x20);  // E
    }
    EXPECT_TRUE(typed);
}

// RET picked with B, B let go while the key is still held for the machine,
// then Start: whether Start comes during that hold or at once after it,
// briefly or held, it closes the keyboard.
struct start_after_pick {
    int b_held_ms;  // each from the pick
    int start_after_ms;
    int start_held_ms;
};
class VkbdStartAfterPick : public VkbdMode, public ::testing::WithParamInterface<start_after_pick> {};

TEST_P(VkbdStartAfterPick, ClosesTheKeyboard) {
    const start_after_pick c = GetParam();
    open();
    key(SDLK_RETURN, true);  // B on the centre cell: a key of the machine
    bool picked = false;
    for (int f = 0; f < 20 && !picked; f++) {
        frame();
        picked = !all_keys_up();
    }
    ASSERT_TRUE(picked);
    // The keys change between frames, 20 ms apart, as the timings say; and
    // Start is let go in time while the closing keyboard waits for it.
    at(now_ms() + static_cast<uint32_t>(c.start_after_ms + c.start_held_ms), [] { key(SDLK_F2, false); });
    for (int ms = 20; ms <= 1200 && psp_kbd_is_vkbd_mode(); ms += 20) {
        if (ms >= c.b_held_ms && ms - 20 < c.b_held_ms) key(SDLK_RETURN, false);
        if (ms >= c.start_after_ms && ms - 20 < c.start_after_ms) key(SDLK_F2, true);
        if (ms >= c.start_after_ms + c.start_held_ms && ms - 20 < c.start_after_ms + c.start_held_ms)
            key(SDLK_F2, false);
        frame();
    }
    key(SDLK_F2, false);
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0);
    for (int f = 0; f < 30; f++) frame();
    EXPECT_TRUE(all_keys_up()) << "the picked key typed once";
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0) << "closed for good";
}

INSTANTIATE_TEST_SUITE_P(Timings, VkbdStartAfterPick,
                         ::testing::Values(start_after_pick{40, 100, 40}, start_after_pick{40, 200, 200},
                                           start_after_pick{100, 320, 60}, start_after_pick{40, 300, 300},
                                           start_after_pick{250, 280, 40}, start_after_pick{600, 700, 60},
                                           start_after_pick{600, 900, 60}));

// B and then Start, both tapped between two reads: the key is typed, then
// the keyboard closes.
TEST_F(VkbdMode, AKeyAndStartInOneReadTypeTheKeyThenClose) {
    open();
    for (int f = 0; f < 20 && !read_now(); f++) frame();
    ASSERT_TRUE(read_now());
    for (SDLKey k : {SDLK_RETURN, SDLK_F2}) {
        key(k, true);
        frame();
        key(k, false);
        frame();
    }
    ASSERT_FALSE(read_now());
    bool typed = false;
    for (int f = 0; f < 40 && psp_kbd_is_vkbd_mode(); f++) {
        frame();
        typed = typed || key_down(N_ROW, N_MASK);
    }
    EXPECT_TRUE(typed) << "N, the centre cell's B";
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0);
    EXPECT_TRUE(all_keys_up());
}

// A busy machine hands the whole gesture over at once: the stick up, X
// tapped, the stick let go and Start tapped, all queued before the next
// frames, which come slowly or fast and at any point between two reads.
// The key is the one the stick chose when X went down, then it closes.
struct queued_gesture {
    uint32_t frame_ms;
    int frames_after_read;
};
class VkbdQueuedGesture : public VkbdMode, public ::testing::WithParamInterface<queued_gesture> {};

TEST_P(VkbdQueuedGesture, TypesTheChosenCellsKeyThenCloses) {
    const queued_gesture c = GetParam();
    open();
    for (int f = 0; f < 20 && !read_now(); f++) frame();
    ASSERT_TRUE(read_now());
    for (int f = 0; f < c.frames_after_read; f++) frame();
    key(SDLK_UP, true);
    key(SDLK_SPACE, true);
    key(SDLK_SPACE, false);
    key(SDLK_UP, false);
    key(SDLK_F2, true);
    key(SDLK_F2, false);
    bool typed_e = false, typed_other = false;
    for (int f = 0; f < 80 && psp_kbd_is_vkbd_mode(); f++) {
        advance_ms(c.frame_ms);
        psp_update_keys();
        typed_e = typed_e || key_down(3, 0x20);
        typed_other = typed_other || (!all_keys_up() && !key_down(3, 0x20));
    }
    EXPECT_TRUE(typed_e) << "E, the upper cell's X";
    EXPECT_FALSE(typed_other);
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0);
    EXPECT_TRUE(all_keys_up());
}

// Reads come 160 ms apart at 20 ms a frame: every place of the gesture
// between two reads.
INSTANTIATE_TEST_SUITE_P(Timings, VkbdQueuedGesture,
                         ::testing::Values(queued_gesture{20, 0}, queued_gesture{20, 1}, queued_gesture{20, 2},
                                           queued_gesture{20, 3}, queued_gesture{20, 4}, queued_gesture{20, 5},
                                           queued_gesture{20, 6}, queued_gesture{20, 7}, queued_gesture{60, 0},
                                           queued_gesture{60, 1}, queued_gesture{60, 2}, queued_gesture{200, 0}));

TEST_F(VkbdMode, ItOpensOnTheLettersPageWhateverPageItWasLeftOn) {
    open();
    to_page(1);
    key(SDLK_F2, true);  // Start closes it
    key(SDLK_F2, false);
    for (int f = 0; f < 20 && psp_kbd_is_vkbd_mode(); f++) frame();
    ASSERT_EQ(psp_kbd_is_vkbd_mode(), 0);
    frame();
    open();
    vkbd_readInput(0);
    EXPECT_EQ(vkbd_readInput(BTN_B), 'N') << "the centre cell's B on the letters page";
}

TEST_F(VkbdMode, ASignWithoutAKeyPressesNothing) {
    open();
    key(SDLK_PAGEDOWN, true);
    key(SDLK_LEFT, true);
    key(SDLK_BACKSPACE, true);  // shifted, cell (0, 1), Y: "_"
    for (int f = 0; f < 30; f++) {
        frame();
        EXPECT_TRUE(all_keys_up()) << f;
    }
}

TEST_F(VkbdMode, SelectClosesItRunsTheMainMenuAndWaitsForAllButtonsUp) {
    open();
    key(SDLK_TAB, true);
    uint32_t pressed_at = now_ms();
    at(pressed_at + 500, [] { key(SDLK_TAB, false); });
    for (int f = 0; f < 20 && psp_kbd_is_vkbd_mode(); f++) frame();
    EXPECT_EQ(psp_kbd_is_vkbd_mode(), 0);
    EXPECT_EQ(menus_run(), 2);
    EXPECT_GE(now_ms(), pressed_at + 500) << "waited for the buttons to come up";
    // The key pass takes the buttons up again.
    key(SDLK_ESCAPE, true);
    frame();
    EXPECT_TRUE(key_down(4, 0x01));
}

// Drawing and skins.
class VkbdSkin : public controls {
protected:
    void SetUp() override {
        controls::SetUp();
        install_built_skins();
    }
    // A pixel between the label rows of cell (c, r), on screen.
    static uint16_t cell_pixel(int c, int r) { return *psp_sdl_get_vram_addr(160 + c * 43 + 32, 25 + r * 43 + 32 - 6); }
    static void render_at(uint32_t stick) {
        psp_sdl_clear_screen(0);
        vkbd_readInput(stick);
        vkbd_moveTo(-10, -65);
        vkbd_render();
    }
};

TEST_F(VkbdSkin, TheBuiltSkinsHaveTwelvePicturesEachOfTheirSizesWithAlpha) {
    const char* names[] = {"keys",   "keys_t", "keys_s", "keys_c", "keys_c_t", "keys_s_c",
                           "nums",   "nums_t", "nums_s", "nums_c", "nums_c_t", "nums_s_c"};
    for (const char* skin : {"default", "paper"})
        for (int i = 0; i < 12; i++) {
            std::string path = std::string("graphics/") + skin + "/" + names[i] + ".png";
            SDL_Surface* s = IMG_Load(path.c_str());
            ASSERT_NE(s, nullptr) << path;
            int size = i % 3 == 2 ? 192 : 150;
            EXPECT_EQ(s->w, size) << path;
            EXPECT_EQ(s->h, size) << path;
            EXPECT_NE(s->format->Amask, 0u) << path;
            SDL_FreeSurface(s);
        }
}

TEST_F(VkbdSkin, TheHighlightFollowsTheStickAndNothingIsDrawnOutsideTheKeyboard) {
    ASSERT_EQ(vkbd_load(), 1);
    vkbd_set_screen(back_surface);
    to_page(0);
    render_at(0);
    uint16_t lit_centre = cell_pixel(1, 1), plain_corner = cell_pixel(0, 0);
    render_at(STICK_UL);
    EXPECT_NE(cell_pixel(1, 1), lit_centre);
    EXPECT_NE(cell_pixel(0, 0), plain_corner);
    EXPECT_EQ(cell_pixel(0, 0), lit_centre) << "every cell lights the same way";
    EXPECT_EQ(cell_pixel(1, 1), plain_corner);
    for (int y = 0; y < PSP_SDL_SCREEN_HEIGHT; y++)
        for (int x = 0; x < PSP_SDL_SCREEN_WIDTH; x++)
            if (x < 160 || x >= 310 || y < 25 || y >= 175) {
                ASSERT_EQ(*psp_sdl_get_vram_addr(x, y), 0) << x << "," << y;
            }
}

// Skin state lasts for the whole program: each of these runs in a fresh
// child process.
class VkbdFirstSkin : public VkbdSkin {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        VkbdSkin::SetUp();
    }
};

TEST_F(VkbdFirstSkin, TheDefaultSkinIsChosenAndABrokenOneIsRefusedKeepingTheCurrent) {
    std::filesystem::create_directories("graphics/aaa");
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the messages go to standard output
            vkbd_load();
            std::fprintf(stderr, "[%s %d %d]\n", vkbd_skin_name(), psp_kbd_skin, psp_kbd_last_skin);
            psp_kbd_skin = 0;  // aaa/: no pictures
            vkbd_change_skin();
            std::fprintf(stderr, "[%s %d]\n", vkbd_skin_name(), psp_kbd_skin);
            psp_kbd_skin = 2;
            vkbd_change_skin();
            std::fprintf(stderr, "[%s %d]\n", vkbd_skin_name(), psp_kbd_skin);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^\\[default/ 1 2\\]\n"
        "can't load image \\./graphics/aaa//keys\\.png\n"
        "\\[default/ 1\\]\n"
        "\\[paper/ 2\\]\n$");
}

TEST_F(VkbdFirstSkin, ABrokenDefaultSkinAtStartEndsTheProgram) {
    std::filesystem::remove("graphics/default/nums_s_c.png");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            vkbd_load();
        },
        ::testing::ExitedWithCode(1), "^can't load image \\./graphics/default//nums_s_c\\.png\n$");
}

TEST_F(VkbdFirstSkin, NoSkinAtAllEndsTheProgram) {
    std::filesystem::remove_all("graphics");
    std::filesystem::create_directories("graphics");
    std::ofstream("graphics/not_a_folder.png") << "x";
    EXPECT_EXIT(
        {
            dup2(2, 1);
            vkbd_load();
        },
        ::testing::ExitedWithCode(1), "^no keyboard skin in \\./graphics/ directory !\n$");
}

}  // namespace
}  // namespace controls_test
