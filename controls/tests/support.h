// Scaffolding of the controls tests: SDL's dummy drivers with the display
// open, a clock the tests move, pushed input events, a built machine whose
// key matrix shows what the controls pressed, and text read off the screen.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace controls_test {

// The clock: psp_delay_ms moves it, and runs what the test scheduled for
// the time it reaches.
uint32_t now_ms();
void set_now_ms(uint32_t ms);
void advance_ms(uint32_t ms);
int delay_calls();
// `action` runs at the first delay that reaches `at_ms`.
void at(uint32_t at_ms, std::function<void()> action);
void clear_schedule();
// `tick` runs at every delay, after the scheduled actions.
void every_delay(std::function<void()> tick);

void push(const SDL_Event& event);
void joy_button(int button, bool down);
void key(SDLKey sym, bool down);
void hat(int value);
void axis(int axis, int value);
void mouse_motion();
void quit();
void drain_events();

// Pixel-exact text in the 6 x 10 font over a black screen: every ink pixel
// is `colour` and no other pixel of the glyph boxes is.
bool shows_text(int x, int y, std::string_view text, int colour);

// A fresh scratch folder as working directory for the life of the object.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string old_, path_;
};

// Copies the skins the build drew into ./graphics/.
void install_built_skins();

// Base of every test: nothing held, nothing queued, the key pass as at start,
// time at 10 s, the main menu replaced by a counter.
class controls : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static int menus_run();
    scratch_dir dir;
};

// A key by its place in the emulated matrix.
struct matrix_key {
    const char* name;
    int row, mask;
};

inline constexpr int kFrameMs = 20;

// With a machine built from an idle ROM: the key matrix and joystick ports.
class with_machine : public controls {
protected:
    void SetUp() override;
    void TearDown() override;
    static bool key_down(int row, int mask);
    static bool down(const matrix_key& k) { return key_down(k.row, k.mask); }
    static bool all_keys_up();
    // One emulated frame's key pass, 20 ms later.
    static void frame();
    static void frames(int n);
};

}  // namespace controls_test
