// The program in a real window on a virtual X display: its window appears
// under its title, shows the test ROM's picture, takes a key pressed with
// xdotool into the emulated keyboard, and ends with status 0 when closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/x_window.h"
#include "tools/headless/tests/runner_support.h"

namespace {

using namespace program_test;
using namespace std::chrono_literals;

bool is(const std::optional<rgb>& c, int r, int g, int b) {
    const auto near = [](int v, int want) { return want ? v > 160 : v < 60; };
    return c && near(c->r, r) && near(c->g, g) && near(c->b, b);
}

std::string describe(const std::optional<rgb>& c) {
    return c ? std::to_string(c->r) + "," + std::to_string(c->g) + "," + std::to_string(c->b) : "none";
}

// The menus draw on the built background, dark blue where the emulated
// screen shows the ROM's red: the main menu is open.
bool menu_shown(const std::optional<rgb>& c) { return c && c->r < 40 && c->g < 40 && c->b > 20 && c->b < 110; }

using png_picture = runner_test::picture;

std::optional<png_picture> read_png(const fs::path& path) {
    png_picture p;
    if (!runner_test::read_png(path.string(), p))
        return std::nullopt;
    return p;
}

// The program started on a virtual display with the test ROM, its window
// found; each step waits for what it checks.
class ProgramWindow : public x_window_fixture {
protected:
    bool shows(double fy, int r, int g, int b) {
        return eventually(30s, [&] { return is(colour_at(0.5, fy), r, g, b); });
    }
    bool shows_menu() {
        return eventually(30s, [&] { return menu_shown(colour_at(0.5, top)); });
    }
    // A menu message (as "File loaded !") in yellow at its place.
    static bool message_shown(const window_picture& p) {
        for (int py = 70; py < 80; ++py)
            for (int px = 180; px < 300; ++px) {
                const rgb c = p.at((px + 0.5) / 320, (py + 0.5) / 240);
                if (c.r > 160 && c.g > 160 && c.b < 60)
                    return true;
            }
        return false;
    }
    // Select (Tab) opens the main menu. While a text is being typed the key
    // pass takes no button: Tab is pressed again until the menu stays.
    bool open_menu() {
        const auto shown = [&] { return menu_shown(colour_at(0.5, top)); };
        for (int tries = 0; tries < 10; ++tries) {
            if (!shown())
                keys("Tab");
            if (eventually(5s, shown)) {
                std::this_thread::sleep_for(500ms);
                if (shown())
                    return true;
            }
        }
        return false;
    }
    // Save Screenshot from the menu, whose selection is `from`; the picture
    // once written.
    std::optional<png_picture> screenshot(int from, int number) {
        if (!open_menu())
            return std::nullopt;
        std::string ups;
        for (int i = 0; i < from; ++i)
            ups += "Up ";
        menu_keys(ups + "Return");
        const fs::path shot = dir.path / "scr" / ("screenshot_" + std::to_string(number) + ".png");
        std::optional<png_picture> pic;
        eventually(30s, [&] { return fs::exists(shot) && (pic = read_png(shot)).has_value(); });
        return pic;
    }

    // The emulated screen lies on display rows 20 to 219 of 240: the ROM
    // paints its top half red and its bottom half blue, all green for good
    // once RETURN was down.
    static constexpr double top = (20 + 50) / 240.0, bottom = (20 + 150) / 240.0;
};

TEST_F(ProgramWindow, MenuAtStartThenThePictureAKeyAScreenshotAndClosing) {
    // The main menu opens by itself shortly after the start.
    ASSERT_TRUE(shows_menu()) << describe(colour_at(0.5, top));
    menu_keys("Escape");  // A leaves it
    EXPECT_TRUE(shows(top, 1, 0, 0)) << describe(colour_at(0.5, top));
    EXPECT_TRUE(shows(bottom, 0, 0, 1)) << describe(colour_at(0.5, bottom));

    // Return is the handheld's B, which types the machine's RETURN: the ROM
    // turns green for good.
    keys("Return");
    EXPECT_TRUE(shows(top, 0, 1, 0) && shows(bottom, 0, 1, 0)) << describe(colour_at(0.5, top));

    // Select (Tab) opens the menu on Load K7; four items up is Save
    // Screenshot, which B takes once the menu is gone.
    const std::optional<png_picture> pic = screenshot(4, 0);
    ASSERT_TRUE(pic.has_value()) << "no screenshot";
    ASSERT_EQ(pic->width, 320);
    ASSERT_EQ(pic->height, 240);
    const rgb upper = pic->at(160, 70), lower = pic->at(160, 170);
    EXPECT_TRUE(is(upper, 0, 1, 0) && is(lower, 0, 1, 0)) << describe(upper) << " / " << describe(lower);
    // The menu was gone from the screen when the shot was taken; the top
    // band above the emulated screen stays black.
    EXPECT_TRUE(is(pic->at(160, 10), 0, 0, 0)) << describe(pic->at(160, 10));

    // Closed as a window manager closes it.
    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
    EXPECT_EQ(program->err(), "");
}

TEST_F(ProgramWindow, ExitAsksForXThenEnds) {
    ASSERT_TRUE(shows_menu());
    // From Load K7, seven up is Exit (the list wraps past the two state
    // items); B asks, A does not confirm.
    menu_keys("Up Up Up Up Up Up Up Return Escape");
    EXPECT_TRUE(program->running()) << "only X confirms";
    // "Not left" says so, then the menu takes keys again.
    EXPECT_TRUE(eventually(30s, [&] {
        const std::optional<window_picture> p = picture();
        return p && !message_shown(*p) && menu_shown(p->at(0.5, top));
    }));
    menu_keys("Return");
    send("key space");
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
    EXPECT_EQ(program->err(), "");
}

TEST_F(ProgramWindow, F5SavesTheStateAndF8BringsItsPictureBack) {
    ASSERT_TRUE(shows_menu());
    menu_keys("Escape");
    ASSERT_TRUE(shows(top, 1, 0, 0)) << describe(colour_at(0.5, top));
    keys("F5");
    const fs::path state = dir.path / "save" / "default_0.sta";
    ASSERT_TRUE(eventually(30s, [&] { return fs::exists(state); })) << "no state file";

    // RETURN turns the ROM green for good; the state from before it does not.
    keys("Return");
    ASSERT_TRUE(shows(top, 0, 1, 0) && shows(bottom, 0, 1, 0)) << describe(colour_at(0.5, top));
    keys("F8");
    EXPECT_TRUE(shows(top, 1, 0, 0) && shows(bottom, 0, 0, 1)) << describe(colour_at(0.5, top));
    const std::optional<png_picture> pic = screenshot(4, 0);
    ASSERT_TRUE(pic.has_value());
    EXPECT_TRUE(is(pic->at(160, 70), 1, 0, 0) && is(pic->at(160, 170), 0, 0, 1))
        << describe(pic->at(160, 70)) << " / " << describe(pic->at(160, 170));

    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
    EXPECT_EQ(program->err(), "");
}

// The virtual keyboard over the picture, (160, 25) to (310, 175) of the
// screen: shown while any point of it differs from the ROM's colour there.
bool keyboard_area_is(const window_picture& p, int r, int g, int b) {
    for (int y = 30; y < 175; y += 12)
        for (int x = 165; x < 310; x += 12)
            if (!is(p.at((x + 0.5) / 320, (y + 0.5) / 240), r, g, b)) return false;
    return true;
}

// RET typed on the virtual keyboard, F2 at once after it: the keyboard
// closes, the machine having had its RETURN.
TEST_F(ProgramWindow, StartRightAfterRetClosesTheVirtualKeyboard) {
    ASSERT_TRUE(shows_menu());
    menu_keys("Escape");
    ASSERT_TRUE(shows(top, 1, 0, 0)) << describe(colour_at(0.5, top));
    keys("F2");
    ASSERT_TRUE(eventually(30s, [&] {
        const std::optional<window_picture> p = picture();
        return p && !keyboard_area_is(*p, 1, 0, 0) && !keyboard_area_is(*p, 0, 0, 1);
    })) << "the keyboard opens";
    // Page Up (the left trigger) turns to the numbers page, whose title the
    // picture then shows.
    const std::optional<window_picture> letters = picture();
    keys("Prior");
    ASSERT_TRUE(eventually(30s, [&] {
        const std::optional<window_picture> now = picture();
        return now && letters && !(*now == *letters);
    }));
    // The right cell's Y (Backspace) is RET; F2 follows at once.
    send("keydown Right key BackSpace keyup Right key F2");
    EXPECT_TRUE(eventually(30s, [&] {
        const std::optional<window_picture> p = picture();
        return p && keyboard_area_is(*p, 0, 1, 0) && is(p->at(0.5, top), 0, 1, 0) && is(p->at(0.5, bottom), 0, 1, 0);
    })) << "RETURN reached the machine and the keyboard closed";
    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// A new user's road: the free ROM, the main menu at the start, Load K7 in
// the browser, Command LOADM, and the arrow keys steering the demo.
class FreeRomWindow : public ProgramWindow {
protected:
    void prepare() override {
        for (const char* rom : {"to770.rom", "cd90-640.rom"})
            fs::copy_file(fs::path(FREE_DIR) / rom, dir.path / rom);
        fs::create_directory(dir.path / "k7");
        fs::copy_file(fs::path(FREE_DIR) / "k7" / "demo.k7", dir.path / "k7" / "demo.k7");
    }

    // The ball stands on emulated lines 150-157, screen lines 170-177.
    static constexpr int ball_line = 20 + 154;
    static bool yellow(const rgb& c) { return c.r > 160 && c.g > 160 && c.b < 60; }
    // The column (of 320) of the demo's yellow ball in the window, or -1.
    int ball_in_window() {
        const std::optional<window_picture> p = picture();
        for (int px = 0; p && px < 320; ++px)
            if (yellow(p->at((px + 0.5) / 320, (ball_line + 0.5) / 240)))
                return px;
        return -1;
    }
};

// The column of the demo's yellow ball on a line of a screenshot, or -1.
int ball_column(const png_picture& pic, int line) {
    for (int px = 0; px < pic.width; ++px) {
        const rgb c = pic.at(px, line);
        if (c.r > 160 && c.g > 160 && c.b < 60)
            return px;
    }
    return -1;
}

TEST_F(FreeRomWindow, LoadTheDemoCassetteRunItAndSteerIt) {
    ASSERT_TRUE(shows_menu());
    // Load K7 is selected at the start: the browser shows "..", then demo.k7,
    // which it opens on.
    menu_keys("Return");
    const std::optional<window_picture> browser = picture();
    send("key Return");
    // "File loaded !", then the menu again.
    ASSERT_TRUE(eventually(60s, [&] {
        const std::optional<window_picture> now = picture();
        return now && browser && !(*now == *browser) && !message_shown(*now) && menu_shown(now->at(0.5, top));
    })) << "the menu did not come back after the load";
    menu_keys("Escape");  // the title screen of the fresh machine
    ASSERT_TRUE(open_menu());
    menu_keys("Down Down Down Return");  // Command LOADM types the loading command

    // Typing the command and loading take a few seconds.
    ASSERT_TRUE(eventually(120s, [&] { return ball_in_window() >= 0; })) << "the demo does not show its ball";
    const std::optional<png_picture> before = screenshot(7, 0);
    ASSERT_TRUE(before.has_value());
    const int start = ball_column(*before, ball_line);
    ASSERT_GE(start, 0) << "the demo does not show its ball";

    // The stick moves the emulated joystick, for as long as it is held.
    send("keydown Right");
    const bool moved = eventually(30s, [&] { return ball_in_window() > start + 8; });
    send("keyup Right");
    EXPECT_TRUE(moved) << "the ball moved right";
    const std::optional<png_picture> after = screenshot(0, 1);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(ball_column(*after, ball_line), start) << "the ball moved right";

    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// `to7 k7/demo.k7`, as a desktop file manager starts it: no menu, the
// loading command typed by itself, the demo running and steerable.
class StartFileWindow : public FreeRomWindow {
protected:
    std::vector<std::string> arguments() override { return {"k7/demo.k7"}; }
};

TEST_F(StartFileWindow, TheDemoRunsByItself) {
    // The start-up wait, LOADM typed, the tape read.
    ASSERT_TRUE(eventually(120s, [&] { return ball_in_window() >= 0; })) << "the demo shows its ball";
    EXPECT_FALSE(menu_shown(colour_at(0.5, top))) << "no menu at the start";
    // The menu's selection starts on Load K7, four below Save Screenshot.
    const std::optional<png_picture> shot = screenshot(4, 0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_GE(ball_column(*shot, ball_line), 0) << "the demo shows its ball";
    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// Under the debugger the machine, its media and the start are those of a
// plain run once `c` lets it go.
class DebuggedStartFileWindow : public StartFileWindow {
protected:
    void prepare() override {
        FreeRomWindow::prepare();
        std::ofstream(dir.path / "commands.txt") << "c\n";
    }
    std::vector<std::string> arguments() override { return {"--debug", "k7/demo.k7"}; }
    fs::path input() override { return dir.path / "commands.txt"; }
};

TEST_F(DebuggedStartFileWindow, TheDemoRunsOnceContinued) {
    ASSERT_TRUE(eventually(120s, [&] { return ball_in_window() >= 0; }))
        << "the demo shows its ball\n" << program->out() << program->err();
    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// The same program named in run.txt: its own command, typed and entered.
class RunTxtStartWindow : public StartFileWindow {
protected:
    void prepare() override {
        FreeRomWindow::prepare();
        std::ofstream(dir.path / "run.txt") << "demo=LOADM\"\",,R\n";
    }
};

TEST_F(RunTxtStartWindow, TheCommandOfRunTxtIsEntered) {
    // The start-up wait, the command typed and entered, the tape read.
    ASSERT_TRUE(eventually(120s, [&] { return ball_in_window() >= 0; })) << "the demo shows its ball";
    const std::optional<png_picture> shot = screenshot(4, 0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_GE(ball_column(*shot, ball_line), 0) << "the demo shows its ball";
    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// The mouse as the light pen: the test ROM keeps a mark of 8 pixels where
// the pen is, green while it is up and blue while it is pressed, on red.
class PenWindow : public ProgramWindow {
protected:
    void prepare() override { fs::copy_file(PEN_ROM, dir.path / "to770.rom"); }

    // The place of emulated pixel (px, py) as fractions of the window, at
    // the middle of its screen pixel.
    static double fx(int px) { return (px + 0.5) / 320; }
    static double fy(int py) { return (20 + py + 0.5) / 240; }

    void point_at(int px, int py) {
        eventually(30s, [&] {
            const Window target = window();
            const std::string shell = command_output(xdotool + "getwindowgeometry --shell " + std::to_string(target));
            const auto field = [&](const std::string& name) {
                const auto at = shell.find(name + "=");
                return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + name.size() + 1);
            };
            const int width = field("WIDTH"), height = field("HEIGHT");
            if (target == 0 || width == 0 || height == 0)
                return false;
            const int wx = static_cast<int>(fx(px) * width), wy = static_cast<int>(fy(py) * height);
            return std::system((xdotool + "mousemove --window " + std::to_string(target) + " " + std::to_string(wx) +
                                " " + std::to_string(wy) + " >/dev/null 2>&1").c_str()) == 0;
        });
    }
    // The mark is one line tall: an enlargement that filters lets a quarter
    // of the next line's red into it.
    static bool mostly(const std::optional<rgb>& c, int r, int g, int b) {
        const auto near = [](int v, int want) { return want ? v > 150 : v < 100; };
        return c && near(c->r, r) && near(c->g, g) && near(c->b, b);
    }
    bool shows_at(int px, int py, int r, int g, int b) {
        return eventually(30s, [&] { return mostly(colour_at(fx(px), fy(py)), r, g, b); });
    }
};

TEST_F(PenWindow, ThePointerMovesThePenAndTheLeftButtonPressesIt) {
    ASSERT_TRUE(shows_menu());
    menu_keys("Escape");
    ASSERT_TRUE(shows_at(100, 150, 1, 0, 0)) << describe(colour_at(fx(100), fy(150)));

    point_at(203, 100);
    command_output(xdotool + "click 1 2>&1");
    EXPECT_TRUE(shows_at(203, 100, 0, 1, 0)) << describe(colour_at(fx(203), fy(100)));
    EXPECT_TRUE(mostly(colour_at(fx(195), fy(100)), 1, 0, 0)) << "the mark is the pen's byte only";

    command_output(xdotool + "mousedown 1 2>&1");
    EXPECT_TRUE(shows_at(203, 100, 0, 0, 1)) << describe(colour_at(fx(203), fy(100)));
    command_output(xdotool + "mouseup 1 2>&1");
    EXPECT_TRUE(shows_at(203, 100, 0, 1, 0));

    point_at(44, 170);
    EXPECT_TRUE(shows_at(44, 170, 0, 1, 0)) << describe(colour_at(fx(44), fy(170)));
    EXPECT_TRUE(shows_at(203, 100, 1, 0, 0)) << "the mark left its old place";

    close_window();
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// Screen lines of the emulated picture that hold more than one colour: text.
int lines_with_text(const png_picture& pic) {
    int lines = 0;
    for (int y = 20; y < 220; ++y) {
        const rgb first = pic.at(0, y);
        for (int px = 1; px < pic.width; ++px) {
            const rgb c = pic.at(px, y);
            if (c.r != first.r || c.g != first.g || c.b != first.b) {
                ++lines;
                break;
            }
        }
    }
    return lines;
}

// The same, read off the window itself (which may be enlarged).
int lines_with_text(const window_picture& pic) {
    int lines = 0;
    for (int y = 20; y < 220; ++y) {
        const double fy = (y + 0.5) / 240;
        const rgb first = pic.at(0.5 / 320, fy);
        for (int px = 1; px < 320; ++px) {
            if (!(pic.at((px + 0.5) / 320, fy) == first)) {
                ++lines;
                break;
            }
        }
    }
    return lines;
}

// The free ROM's command line, typed on from the desktop: HELP lists the
// commands. An unknown command adds two text lines of 8 screen lines (its
// message and the prompt); the list adds eight.
class FreeRomCommandLine : public FreeRomWindow {
protected:
    // Screen lines of text that `type` added, seen in screenshots (taken
    // through the menu, which Tab opens outside the keyboard mode only):
    // the first once the title screen stands still, the last once `want`
    // lines were added or the text stopped growing.
    int lines_added(const std::string& type, int want) {
        if (!shows_menu()) return -1;
        menu_keys("Escape");
        int shot = 0;
        std::optional<png_picture> before = screenshot(4, shot++);
        for (int tries = 0; before && tries < 20; ++tries) {
            const std::optional<png_picture> again = screenshot(0, shot++);
            if (!again) return -1;
            const bool still = lines_with_text(*again) == lines_with_text(*before);
            before = again;
            if (still) break;
        }
        if (!before) return -1;
        const std::optional<window_picture> shown = picture();
        keys(type);
        // Any key stops a paste: the menu's Tab waits until the window shows
        // the text (and goes on after a while if it never does).
        if (shown) {
            const int base = lines_with_text(*shown);
            eventually(60s, [&] {
                const std::optional<window_picture> now = picture();
                return now && lines_with_text(*now) - base >= want;
            });
        }
        int added = -1;
        for (int tries = 0; tries < 20 && added < want; ++tries) {
            const std::optional<png_picture> after = screenshot(0, shot++);
            if (!after) return -1;
            added = lines_with_text(*after) - lines_with_text(*before);
        }
        return added;
    }
    void close() {
        close_window();
        EXPECT_EQ(program->wait_for(30s), 0) << program->err();
    }
    static constexpr int listed = 5 * 8;
};

// F12 makes the PC keyboard the machine's; HELP is typed in lower case.
TEST_F(FreeRomCommandLine, TheKeyboardModeTypesACommand) {
    EXPECT_GE(lines_added("F12 h e l p Return F12", listed), listed);
    close();
}

// F10 types the clipboard, its line end as RETURN.
TEST_F(FreeRomCommandLine, F10PastesTheClipboard) {
    if (!on_path("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    // xclip stays in the background to own the selection, until the display ends.
    ASSERT_EQ(std::system(("printf 'help\\n' | DISPLAY=" + display.name + " xclip -selection clipboard").c_str()), 0);
    EXPECT_GE(lines_added("F10", listed), listed);
    close();
}

// The debugger's prompt in the terminal (here commands on the standard
// input), the window showing the machine, Pause breaking into a run.
class DebuggerWindow : public ProgramWindow {
protected:
    void prepare() override {
        fs::copy_file(DEBUG_ROM, dir.path / "to770.rom");
        std::ofstream(dir.path / "commands.txt") << "b main\nc\nregs\nd\nc\n";
    }
    std::vector<std::string> arguments() override { return {"--debug", "--symbols", DEBUG_SYMBOLS}; }
    fs::path input() override { return dir.path / "commands.txt"; }
};

TEST_F(DebuggerWindow, CommandsRunTheMachineAndPauseBreaksIn) {
    ASSERT_TRUE(eventually(60s, [&] { return program->out().find("PC=E81D") != std::string::npos; }))
        << program->out() << program->err();
    const std::string out = program->out();
    EXPECT_NE(out.find("[frame 0 line 0 cycle 0] the machine stands before its first instruction"), std::string::npos);
    EXPECT_NE(out.find("] breakpoint 1 at $E81D <main>"), std::string::npos) << out;
    EXPECT_EQ(out.find("interrupted"), std::string::npos);
    // The machine runs on after the last command until Pause, pressed again
    // while a key sent early is lost to a busy machine.
    EXPECT_TRUE(eventually(60s, [&] {
        keys("Pause");
        return program->out().find("] interrupted") != std::string::npos || !program->running();
    })) << program->out();
    EXPECT_NE(program->out().find("] interrupted\n"), std::string::npos) << program->out();
    // The commands are over: the end of the input ends the session.
    EXPECT_EQ(program->wait_for(30s), 0) << program->err();
}

// The program's debugger is the runner's: at the start as after any stop,
// a step runs exactly one instruction, and `s 3` three.
class DebuggerStepWindow : public DebuggerWindow {
protected:
    void prepare() override {
        DebuggerWindow::prepare();
        std::ofstream(dir.path / "commands.txt") << "s\nregs\ns 3\nregs\nq\n";
    }
};

TEST_F(DebuggerStepWindow, EachStepRunsOneInstruction) {
    ASSERT_EQ(program->wait_for(60s), 0) << program->out() << program->err();
    const std::string out = program->out();
    const size_t first = out.find("S=9F00 DP=00 CC=58 -F-IN--- PC=E804");  // LDS #9F00 run
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("PC=E80D", first), std::string::npos) << out;  // CLR, CLR, LDD
}

}  // namespace
