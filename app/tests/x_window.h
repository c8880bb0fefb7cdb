// The program in a real window on a virtual X display, as the window tests
// meet it. A busy machine only slows these steps down: the window is looked
// up again whenever it is gone (the program may replace it), an X error
// fails the one request instead of the test, and callers wait for what they
// check instead of sleeping.
#pragma once

// gtest first: Xlib's macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/child.h"
#include "tools/headless/tests/runner_support.h"

namespace program_test {

using runner_test::rgb;

bool on_path(const std::string& tool);
std::string command_output(const std::string& command);

// Xvfb on the first free display, which it reports on a pipe; it ends with
// the test, however the test ends.
class virtual_display {
public:
    virtual_display(int width, int height);
    ~virtual_display();
    virtual_display(const virtual_display&) = delete;
    virtual_display& operator=(const virtual_display&) = delete;
    std::string name;  // empty when it did not start

private:
    pid_t pid_ = -1;
};

// A window's picture, read off the X server.
struct window_picture {
    int x = 0, y = 0;  // on the X screen
    int width = 0, height = 0;
    std::vector<rgb> pixels;
    rgb pixel(int px, int py) const { return pixels[static_cast<size_t>(py * width + px)]; }
    // At a place given as fractions of the size, so that a check holds at
    // any window scale.
    rgb at(double fx, double fy) const { return pixel(static_cast<int>(fx * width), static_cast<int>(fy * height)); }
    bool operator==(const window_picture&) const = default;
};

class x_client {
public:
    explicit x_client(const std::string& display);
    ~x_client();
    x_client(const x_client&) = delete;
    x_client& operator=(const x_client&) = delete;
    explicit operator bool() const { return d_ != nullptr; }

    bool viewable(Window w);
    std::optional<rgb> colour_at(Window w, double fx, double fy);
    std::optional<window_picture> picture(Window w);
    // What a window manager sends when the user closes the window.
    void request_close(Window w);
    // The keyboard's focus on `w`; true once the server has it there.
    bool focus(Window w);
    // A key pressed or let go as the X server's test extension fakes it;
    // true once the server has taken it, so that the caller can time it.
    bool key(KeySym key, bool down);

private:
    bool viewable(Window w, XWindowAttributes& a);

    Display* d_;
    int xtest_opcode_ = -1;
};

// How long a key was down at most as the program can have seen it: from
// before the press was sent to after the server took the release.
using held_for = std::chrono::milliseconds;

// The program started on its own virtual display, its window found.
class x_window_fixture : public ::testing::Test {
protected:
    explicit x_window_fixture(int screen_width = 800, int screen_height = 600);

    // The test ROM by default.
    virtual void prepare();
    // What follows the program's name on its command line.
    virtual std::vector<std::string> arguments() { return {}; }
    // Its standard input.
    virtual fs::path input() { return "/dev/null"; }
    void SetUp() override;

    // The program's window as it is now; 0 while there is none.
    Window window();
    std::optional<window_picture> picture() { return x->picture(window()); }
    std::optional<rgb> colour_at(double fx, double fy) { return x->colour_at(window(), fx, fy); }

    // xdotool `actions` aimed at the window, again with the window found
    // anew if it was replaced in between.
    void send(const std::string& actions);
    // Keys for the emulated machine, as a user types them: one after
    // another, each held a while (the key pass takes them frame by frame).
    void keys(const std::string& names);
    // Keys for a menu, each once the screen shows what the one before did:
    // a menu still busy would swallow a tap in its wait for the buttons to
    // come up. The pause after each is the menus' repeat filter.
    void menu_keys(const std::string& names);
    // `key` pressed for `hold` on the focused window; nothing when the X
    // server did not take it.
    std::optional<held_for> tap(KeySym key, std::chrono::milliseconds hold);
    void close_window();

    virtual_display display;
    std::unique_ptr<x_client> x;
    scratch dir;
    std::unique_ptr<child> program;
    std::string xdotool;
    Window w = 0;
};

}  // namespace program_test
