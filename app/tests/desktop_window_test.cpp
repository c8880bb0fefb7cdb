// The program on a desktop as a user meets it, in a real window on a
// virtual X display without a window manager: hints that name the PC's
// keys, a notice on the picture after F5, a sharp enlargement at whole
// factors in the window and in full screen, and one menu step per short tap.
// Every check reads the window itself and waits for what it looks for; the
// window is looked up again each time, as full screen makes a new one.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/font_6x10.h"
#include "app/tests/x_window.h"

namespace {

using namespace program_test;
using namespace std::chrono_literals;

constexpr int kScreenW = 1024, kScreenH = 768;

bool near(const rgb& c, const rgb& want) {
    const auto close = [](int v, int w) { return w ? v > 160 : v < 60; };
    return close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b);
}
constexpr rgb kRed{255, 0, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// What the window shows: its own pixels, and the 320 x 240 screen read back
// from the middle of each enlarged pixel.
struct window_image : window_picture {
    int scale = 1, left = 0, top = 0;  // where the screen lies in it

    explicit window_image(window_picture p) : window_picture(std::move(p)) {
        scale = std::min(width / 320, height / 240);
        left = (width - 320 * scale) / 2;
        top = (height - 240 * scale) / 2;
    }
    // In the window's own pixels.
    rgb at(int px, int py) const { return pixel(px, py); }
    rgb screen(int sx, int sy) const { return at(left + sx * scale + scale / 2, top + sy * scale + scale / 2); }
    // Every window pixel of screen pixel (sx, sy) is the same colour.
    bool square(int sx, int sy) const {
        const rgb first = at(left + sx * scale, top + sy * scale);
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (!(at(left + sx * scale + dx, top + sy * scale + dy) == first)) return false;
        return true;
    }
    // The 6 x 10 font's ink in `colour` and nothing else of that colour in the boxes.
    bool shows_text(int sx, int sy, const std::string& text, const rgb& colour) const {
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* rows = &psp_font_6x10[static_cast<unsigned char>(text[i]) * PSP_FONT_6X10_HEIGHT];
            for (int dy = 0; dy < PSP_FONT_6X10_HEIGHT; ++dy)
                for (int dx = 0; dx < PSP_FONT_6X10_WIDTH; ++dx) {
                    const bool ink = (rows[dy] >> (PSP_FONT_6X10_WIDTH - 1 - dx)) & 1;
                    const rgb c = screen(sx + static_cast<int>(i) * PSP_FONT_6X10_WIDTH + dx, sy + dy);
                    if (ink != near(c, colour)) return false;
                }
        }
        return true;
    }
};

// The main menu's lines from the top, where each label stands.
struct menu_line {
    int x, y;
    const char* label;
};
constexpr std::array<menu_line, 18> kMenu = {{
    {10, 15, "Save Screenshot :"}, {10, 25, "Volume          :"}, {10, 35, "Rewind K7, at   :"},
    {10, 55, "Help"},              {10, 75, "Load K7"},           {10, 85, "Load Disk 0"},
    {10, 95, "Load Disk 1"},       {10, 105, "Command LOADM"},    {10, 115, "Command LOAD"},
    {10, 125, "Command RUN"},      {10, 145, "Keyboard"},         {10, 155, "Settings"},
    {10, 165, "Soft Reset"},       {10, 175, "Cold Reset"},       {10, 195, "Back to TO7-70"},
    {10, 215, "Exit"},             {10, 225, "Save State      :"}, {180, 225, "Load State :"},
}};

// The menu line drawn white, the selection; nothing while none is.
std::optional<int> selection(const window_image& i) {
    for (int n = 0; n < static_cast<int>(kMenu.size()); ++n)
        if (i.shows_text(kMenu[n].x, kMenu[n].y, kMenu[n].label, kWhite)) return n;
    return std::nullopt;
}
// Lines the selection went down from `from` to `to`, past the bottom to the top.
int steps(int from, int to) { return (to - from + static_cast<int>(kMenu.size())) % static_cast<int>(kMenu.size()); }

class DesktopWindow : public x_window_fixture {
protected:
    DesktopWindow() : x_window_fixture(kScreenW, kScreenH) {}

    void TearDown() override {
        if (!program || !program->running()) return;
        close_window();
        EXPECT_EQ(program->wait_for(30s), 0) << program->err();
    }

    // The screen needs a whole pixel of the window for each of its own.
    std::optional<window_image> image() {
        std::optional<window_picture> p = picture();
        if (!p || p->width < 320 || p->height < 240) return std::nullopt;
        return window_image(std::move(*p));
    }
    // The window as it is once it can be read.
    std::optional<window_image> current_image() {
        std::optional<window_image> i;
        eventually(30s, [&] { return (i = image()).has_value(); });
        return i;
    }
    bool shows(const std::function<bool(const window_image&)>& seen, std::chrono::milliseconds limit = 30s) {
        return eventually(limit, [&] {
            const std::optional<window_image> i = image();
            return i && seen(*i);
        });
    }
    // The main menu's line `label` at (10, y), drawn white: the selection.
    bool selected(int y, const std::string& label, std::chrono::milliseconds limit = 30s) {
        return shows([&](const window_image& i) { return i.shows_text(10, y, label, kWhite); }, limit);
    }
    bool menu_open() { return selected(75, "Load K7"); }
    // The menu's selection once one is seen.
    std::optional<int> selected_line() {
        std::optional<int> n;
        shows([&](const window_image& i) { return (n = selection(i)).has_value(); });
        return n;
    }
};

TEST_F(DesktopWindow, TheExitQuestionNamesThePCKey) {
    ASSERT_TRUE(menu_open());
    menu_keys("Up Up Up Up Up Up Up Return");  // Exit, past the two state items
    EXPECT_TRUE(shows([](const window_image& i) { return i.shows_text(166, 70, "press Space to confirm !", kRed); }));
    keys("Escape");
}

TEST_F(DesktopWindow, F5SaysOnThePictureThatTheStateWasSavedAndTheMachineRunsOn) {
    ASSERT_TRUE(menu_open());
    keys("Escape");
    ASSERT_TRUE(shows([](const window_image& i) { return near(i.screen(160, 70), kRed); }));
    keys("F5");
    // Centred in the band below the picture, 53 columns from the left edge.
    const std::string saved = "State 0 saved";
    const int column = (53 - static_cast<int>(saved.size())) / 2 * 6;
    EXPECT_TRUE(shows([&](const window_image& i) { return i.shows_text(column, 226, saved, kYellow); }));
    EXPECT_TRUE(fs::exists(dir.path / "save" / "default_0.sta"));
    // The machine runs on under it: RETURN turns the ROM's picture green.
    keys("Return");
    EXPECT_TRUE(shows([](const window_image& i) { return near(i.screen(160, 70), {0, 255, 0}); }));
    // Gone after about two seconds.
    EXPECT_TRUE(shows([&](const window_image& i) { return near(i.screen(column + 3, 230), kBlack) &&
                                                           !i.shows_text(column, 226, saved, kYellow); }));
    keys("F8");
    const std::string loaded = "State 0 loaded";
    const int loaded_column = (53 - static_cast<int>(loaded.size())) / 2 * 6;
    EXPECT_TRUE(shows([&](const window_image& i) { return i.shows_text(loaded_column, 226, loaded, kYellow); }));
}

// A disk the loader refuses: the menu says why, in the window, until the
// next key; Page Down in the settings menu asks before it resets anything.
class RefusedDiskWindow : public DesktopWindow {
protected:
    void prepare() override {
        DesktopWindow::prepare();
        fs::create_directory(dir.path / "disk");
        std::ofstream(dir.path / "disk" / "bad.fd") << std::string(1000, 'x');
    }
};

TEST_F(RefusedDiskWindow, TheMenuSaysWhyAndTheSettingsResetAsksFirst) {
    ASSERT_TRUE(menu_open());
    menu_keys("Down Return");  // Load Disk 0: the browser, on bad.fd
    send("key Return");
    const std::string why = "Erreur: une image .fd fait 163840 ou 327680 octets.";
    EXPECT_TRUE(shows([&](const window_image& i) { return i.shows_text(4, 205, why, kRed); }))
        << "the reason under the menu";
    EXPECT_TRUE(shows([&](const window_image& i) {
        return i.shows_text(4, 205, why, kRed) && !i.shows_text(180, 70, "Can't load file !", kRed);
    })) << "still there once the message is gone";

    // Settings, seven lines below Load Disk 0.
    menu_keys("Down Down Down Down Down Down Return");
    ASSERT_TRUE(shows([](const window_image& i) { return i.shows_text(10, 115, "Load settings", kWhite); }));
    send("key Next");  // Page Down
    EXPECT_TRUE(shows([](const window_image& i) { return i.shows_text(170, 115, "Reset all settings ?", kRed); }));
    send("key Escape");
    EXPECT_TRUE(shows([](const window_image& i) {
        return i.shows_text(10, 115, "Load settings", kWhite) && !i.shows_text(170, 115, "Reset all settings ?", kRed);
    })) << "the settings menu stays, the question answered";
}

// The desktop's menu pace: the first step on the press, repeats once the
// key has been held 400 ms. A tap is timed from before its press to after
// the X server took its release, which bounds the hold the program saw.
constexpr auto kRepeatDelay = 400ms;
constexpr auto kTapMargin = 50ms;

TEST_F(DesktopWindow, AShortTapIsOneStepAndAHeldKeyRepeats) {
    ASSERT_TRUE(menu_open());
    // Held 200 ms, longer than the handheld's 150 ms gap, shorter than the
    // desktop's 400 ms delay: one line down. Up, pressed after it, goes
    // through once the program has seen the tap let go: the first change
    // after the tap's step is back to where it started, or the tap
    // repeated. A busy machine can stretch a tap past the delay: that try
    // proves nothing, and the menu is left and opened again, so that every
    // key before has been dealt with, for the next.
    std::optional<int> from = selected_line();
    bool tapped = false;
    for (int tries = 0; tries < 5 && !tapped; ++tries) {
        ASSERT_TRUE(from.has_value()) << "no menu line is selected";
        const std::optional<held_for> down = tap(XK_Down, 200ms);
        ASSERT_TRUE(down.has_value()) << "the X server did not take the key";
        std::optional<int> step;
        ASSERT_TRUE(shows([&](const window_image& i) { return (step = selection(i)) && *step != *from; }))
            << "the tap moved nothing";
        const std::optional<held_for> up = tap(XK_Up, 100ms);
        ASSERT_TRUE(up.has_value());
        std::optional<int> back;
        ASSERT_TRUE(shows([&](const window_image& i) { return (back = selection(i)) && *back != *step; }))
            << "Up moved nothing";
        if (*down > kRepeatDelay - kTapMargin || *up > kRepeatDelay - kTapMargin) {
            send("key Escape");
            ASSERT_TRUE(shows([](const window_image& i) { return near(i.screen(160, 70), kRed); }));
            send("key Tab");
            from = selected_line();
            continue;
        }
        EXPECT_EQ(steps(*from, *step), 1) << kMenu[*step].label << ": the tap moved one line";
        EXPECT_EQ(*back, *from) << kMenu[*back].label << ": the tap moved one line only";
        from = back;
        tapped = true;
    }
    ASSERT_TRUE(tapped) << "no tap was shorter than the repeat delay";

    // Held: the first step, then repeats from 400 ms on, about 15 a second,
    // for as long as it takes a slow frame loop to show five lines down.
    ASSERT_TRUE(eventually(30s, [&] { return x->focus(window()); }));
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(x->key(XK_Down, true));
    std::optional<std::chrono::steady_clock::duration> second_step;
    const bool repeated = shows([&](const window_image& i) {
        const std::optional<int> now = selection(i);
        if (!now) return false;
        if (steps(*from, *now) >= 2 && !second_step) second_step = std::chrono::steady_clock::now() - pressed;
        return steps(*from, *now) >= 5;
    });
    x->key(XK_Down, false);
    EXPECT_TRUE(repeated) << "the held key did not repeat enough";
    // Seen later than it came, a repeat seen early came early.
    EXPECT_TRUE(second_step && *second_step >= kRepeatDelay - 10ms) << "the repeat came before the delay";
    keys("Escape");
}

// The one-pixel checkerboard enlarged: each pixel a square block, white and
// black in turn, in a window twice the size (the settings file's factor) and
// at the largest whole factor in full screen, black bars around it.
class PatternWindow : public DesktopWindow {
protected:
    void prepare() override {
        fs::copy_file(PATTERN_ROM, dir.path / "to770.rom");
        fs::create_directory(dir.path / "set");
        std::ofstream(dir.path / "set" / "default.set") << "thom_window_scale=2\n";
    }
    static bool sharp_pattern(const window_image& i) {
        for (int sy = 20; sy < 220; sy += 7)
            for (int sx = 0; sx < 320; sx += 3) {
                const bool white = (sx + sy) % 2 == 0;  // screen line 20 is the picture's line 0
                if (!i.square(sx, sy) || !near(i.screen(sx, sy), white ? kWhite : kBlack)) return false;
            }
        return true;
    }
};

TEST_F(PatternWindow, TheEnlargedPictureIsSharpInTheWindowAndInFullScreen) {
    ASSERT_TRUE(menu_open());
    keys("Escape");
    EXPECT_TRUE(shows([](const window_image& i) { return i.width == 640 && i.height == 480 && sharp_pattern(i); }))
        << "a window twice the screen, each pixel a 2 x 2 block";

    keys("F11");
    EXPECT_TRUE(shows([](const window_image& i) {
        return i.x == 0 && i.y == 0 && i.width == kScreenW && i.height == kScreenH && i.scale == 3 &&
               sharp_pattern(i) && near(i.at(5, 5), kBlack) && near(i.at(kScreenW - 5, kScreenH / 2), kBlack);
    })) << "the whole X screen, the picture three times in the middle, black bars";

    keys("F11");
    EXPECT_TRUE(shows([](const window_image& i) { return i.width == 640 && i.height == 480 && sharp_pattern(i); }))
        << "back in the window";
}

// k7/pen.k7 on our free ROM, started from the command line: the mouse
// picks a colour from the palette along the top and draws with it.
class PenDemoWindow : public DesktopWindow {
protected:
    void prepare() override {
        for (const char* rom : {"to770.rom", "cd90-640.rom"}) fs::copy_file(fs::path(FREE_DIR) / rom, dir.path / rom);
        fs::create_directory(dir.path / "k7");
        fs::copy_file(fs::path(FREE_DIR) / "k7" / "pen.k7", dir.path / "k7" / "pen.k7");
    }
    std::vector<std::string> arguments() override { return {"k7/pen.k7"}; }

    // Emulated pixel (px, py) of the picture, in the window's pixels.
    static std::pair<int, int> window_place(const window_image& i, int px, int py) {
        return {i.left + px * i.scale + i.scale / 2, i.top + (20 + py) * i.scale + i.scale / 2};
    }
    // The pen pressed at (px, py) for a moment.
    void press_at(int px, int py) {
        const std::optional<window_image> i = current_image();
        ASSERT_TRUE(i.has_value());
        const auto [wx, wy] = window_place(*i, px, py);
        send("mousemove --window " + std::to_string(window()) + " " + std::to_string(wx) + " " + std::to_string(wy) +
             " mousedown 1 sleep 0.3 mouseup 1");
    }
    static rgb picture(const window_image& i, int px, int py) { return i.screen(px, 20 + py); }
};

TEST_F(PenDemoWindow, ThePenPicksAColourAndDrawsWithIt) {
    // The palette: colour 1, red, on lines 8-15 from column 40.
    ASSERT_TRUE(shows([](const window_image& i) { return near(picture(i, 60, 12), kRed); }, 40s))
        << "the demo shows its palette";
    EXPECT_TRUE(shows([](const window_image& i) { return near(picture(i, 100, 100), kBlack); }));
    press_at(60, 12);
    EXPECT_TRUE(shows([](const window_image& i) { return near(picture(i, 315, 3), kRed); }))
        << "the mark at the end of the title takes the colour picked";
    press_at(100, 100);
    EXPECT_TRUE(shows([](const window_image& i) {
        return near(picture(i, 100, 100), kRed) && near(picture(i, 101, 101), kRed);
    })) << "a red dot of two pixels by two where the pen pressed";
    const std::optional<window_image> now = current_image();
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(near(picture(*now, 100, 150), kBlack)) << "nothing elsewhere";
}

}  // namespace
