// The light pen on the mouse: pushed pointer events reach the light-pen
// service and its button line, and leave the button polls alone.
#include "controls/buttons.h"
#include "host/draw.h"
#include "machine/keyboard.h"
#include "machine/registers.h"
#include "machine/to7.h"
#include "support.h"

namespace controls_test {
namespace {

constexpr int kButtonLine = 0x02;  // MC6846 port C: clear while the pen is pressed

class LightPen : public with_machine {
protected:
    static void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        push(e);
    }
    static void button(int number, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = static_cast<Uint8>(number);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
        push(e);
    }
    static uint32_t poll() {
        gp2xCtrlData data{};
        gp2xCtrlPeekBufferPositive(&data);
        return data.Buttons;
    }
    // What the light-pen service hands the ROM.
    static std::pair<int, int> pen() {
        int x = -1, y = -1, cc = 0xFF;
        GetLightpen(&x, &y, &cc);
        EXPECT_EQ(cc & 1, 0) << "a position is available";
        return {x, y};
    }
    static bool pressed() { return (mc6846.prc & kButtonLine) == 0; }
};

TEST_F(LightPen, PointerPositionIsThePensInEmulatedPixels) {
    // Screen pixels as the SDL 1.2 layer reports them; the picture starts on row 20.
    const struct {
        int x, y;
        std::pair<int, int> pen;
    } cases[] = {
        {0, 20, {0, 0}},    {319, 219, {319, 199}}, {160, 120, {160, 100}},
        {57, 0, {57, 0}},   {57, 239, {57, 199}},   // the bands above and below hold it to the edge
    };
    for (const auto& c : cases) {
        move(c.x, c.y);
        poll();
        EXPECT_EQ(pen(), c.pen) << c.x << "," << c.y;
    }
}

// The program enlarges the screen itself: the pointer counts window pixels.
TEST_F(LightPen, PointerPositionCountsThePixelsOfTheEnlargedWindow) {
    psp_sdl_set_window_scale(3);
    move(3 * 160 + 2, 3 * 120 + 2);
    poll();
    EXPECT_EQ(pen(), std::make_pair(160, 100));
    psp_sdl_set_window_scale(1);
}

TEST_F(LightPen, LeftButtonIsThePensPressAtItsPlace) {
    to7_HandleMouseClick(1, 0);
    ASSERT_FALSE(pressed());
    button(SDL_BUTTON_LEFT, true, 100, 70);
    poll();
    EXPECT_TRUE(pressed());
    EXPECT_EQ(pen(), std::make_pair(100, 50));
    button(SDL_BUTTON_LEFT, false, 101, 71);
    poll();
    EXPECT_FALSE(pressed());
    EXPECT_EQ(pen(), std::make_pair(101, 51));
}

TEST_F(LightPen, OtherButtonsAndTheWheelLeaveThePenAlone) {
    to7_HandleMouseClick(1, 0);
    move(10, 30);
    poll();
    for (int b : {SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        button(b, true, 200, 200);
        button(b, false, 200, 200);
        poll();
        EXPECT_FALSE(pressed()) << b;
        EXPECT_EQ(pen(), std::make_pair(10, 10)) << b;
    }
}

TEST_F(LightPen, PointerEventsChangeNoButtonAndDoNotUseUpAPoll) {
    key(SDLK_RETURN, true);
    EXPECT_EQ(poll(), BTN_B);
    for (int i = 0; i < 40; i++) {
        move(i, 40 + i);
        button(SDL_BUTTON_LEFT, i % 2 == 0, i, 40 + i);
    }
    key(SDLK_RETURN, false);
    EXPECT_EQ(poll(), 0u) << "the release behind the pointer's flood comes in this poll";
    EXPECT_EQ(pen(), std::make_pair(39, 59));
    EXPECT_TRUE(pressed()) << "the last press is held until the next poll";
    poll();
    EXPECT_FALSE(pressed()) << "the last of them was a release";
    EXPECT_TRUE(all_keys_up());
}

// A click faster than a frame: pressed and let go before one poll.
TEST_F(LightPen, AnInstantClickIsAPressForOnePoll) {
    to7_HandleMouseClick(1, 0);
    button(SDL_BUTTON_LEFT, true, 60, 32);
    button(SDL_BUTTON_LEFT, false, 60, 32);
    poll();
    EXPECT_TRUE(pressed()) << "seen by the frame that follows the poll";
    EXPECT_EQ(pen(), std::make_pair(60, 12));
    poll();
    EXPECT_FALSE(pressed());
    // Pressed in one poll and let go in a later one, the release is at once.
    button(SDL_BUTTON_LEFT, true, 60, 32);
    poll();
    button(SDL_BUTTON_LEFT, false, 60, 32);
    poll();
    EXPECT_FALSE(pressed());
}

TEST_F(LightPen, AMenuWaitingForAButtonIsNotWokenByThePointer) {
    at(now_ms() + 40, [] {
        move(5, 25);
        button(SDL_BUTTON_LEFT, true, 5, 25);
    });
    at(now_ms() + 80, [] { key(SDLK_ESCAPE, true); });
    gp2xCtrlData data{};
    EXPECT_EQ(gp2xCtrlReadBufferPositive(&data, 1), 1);
    EXPECT_EQ(data.Buttons, BTN_A);
    EXPECT_GE(now_ms(), 10000u + 80u);
    EXPECT_EQ(pen(), std::make_pair(5, 5));
}

}  // namespace
}  // namespace controls_test
