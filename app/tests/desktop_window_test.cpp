// The program on a desktop as a user meets it, in a real window on a
// virtual X display without a window manager: hints that name the PC's
// keys, a notice on the picture after F5, a sharp enlargement at whole
// factors in the window and in full screen, and one menu step per short tap.
// Every check reads the window itself and waits for what it looks for; the
// window is looked up again each time, as full screen makes a new one.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/font_6x10.h"
#include "app/tests/child.h"

namespace {

using namespace program_test;
using namespace std::chrono_literals;

constexpr int kScreenW = 1024, kScreenH = 768;

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f)) out += buffer;
        pclose(f);
    }
    return out;
}

// Xvfb on the first free display, which it reports on a pipe.
class virtual_display {
public:
    virtual_display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~virtual_display() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    virtual_display(const virtual_display&) = delete;
    virtual_display& operator=(const virtual_display&) = delete;
    std::string name;  // empty when it did not start

private:
    pid_t pid_ = -1;
};

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};

bool near(const rgb& c, const rgb& want) {
    const auto close = [](int v, int w) { return w ? v > 160 : v < 60; };
    return close(c.r, want.r) && close(c.g, want.g) && close(c.b, want.b);
}
constexpr rgb kRed{255, 0, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// What the window shows: its own pixels, and the 320 x 240 screen read back
// from the middle of each enlarged pixel.
struct window_image {
    int x = 0, y = 0;  // on the X screen
    int width = 0, height = 0;
    std::vector<rgb> pixels;
    int scale = 1, left = 0, top = 0;  // where the screen lies in it

    rgb at(int px, int py) const { return pixels[static_cast<size_t>(py * width + px)]; }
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

class x_client {
public:
    // A window gone between the look-up and the read (full screen replaces
    // it) is an error to pass over: the read is simply tried again.
    explicit x_client(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~x_client() {
        if (d_) XCloseDisplay(d_);
    }
    x_client(const x_client&) = delete;
    x_client& operator=(const x_client&) = delete;
    explicit operator bool() const { return d_ != nullptr; }

    std::optional<window_image> grab(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable || a.width < 320 || a.height < 240)
            return std::nullopt;
        XImage* image = XGetImage(d_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                  AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        window_image out;
        Window child;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &out.x, &out.y, &child);
        out.width = a.width;
        out.height = a.height;
        out.pixels.reserve(static_cast<size_t>(a.width * a.height));
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) out.pixels.push_back(colour(image, XGetPixel(image, x, y)));
        XDestroyImage(image);
        out.scale = std::min(a.width / 320, a.height / 240);
        out.left = (a.width - 320 * out.scale) / 2;
        out.top = (a.height - 240 * out.scale) / 2;
        return out;
    }

    void request_close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, w, False, NoEventMask, &e);
        XFlush(d_);
    }

private:
    static rgb colour(XImage* image, unsigned long p) {
        const auto channel = [p](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return mask ? static_cast<int>(((p >> shift) & mask) * 255 / mask) : 0;
        };
        return {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    }
    Display* d_;
};

class DesktopWindow : public ::testing::Test {
protected:
    virtual void prepare() { fs::copy_file(TEST_ROM, dir.path / "to770.rom"); }
    virtual std::vector<std::string> arguments() { return {}; }

    void SetUp() override {
        if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed with Xvfb";
        ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
        x = std::make_unique<x_client>(display.name);
        ASSERT_TRUE(*x);
        copy_skins(dir.path);
        prepare();
        fs::copy_file(BACKGROUND, dir.path / "background.png");
        std::vector<std::string> argv{TO7_PROGRAM};
        for (const std::string& a : arguments()) argv.push_back(a);
        program = std::make_unique<child>(argv, dir.path,
                                          std::vector<env_change>{{"DISPLAY", display.name},
                                                                  {"SDL_VIDEODRIVER", std::nullopt},
                                                                  {"SDL_AUDIODRIVER", "dummy"}});
        xdotool = "DISPLAY=" + display.name + " xdotool ";
        ASSERT_TRUE(eventually(30s, [&] { return window() != 0 || !program->running(); }) && window() != 0)
            << "no window titled TO7-70\n" << program->err();
    }
    void TearDown() override {
        if (!program || !program->running()) return;
        x->request_close(window());
        EXPECT_EQ(program->wait_for(20s), 0) << program->err();
    }

    // The program's window as it is now: full screen replaces it.
    Window window() {
        std::istringstream found(command_output(xdotool + "search --onlyvisible --name '^TO7-70$' 2>/dev/null"));
        unsigned long id = 0;
        found >> id;
        return static_cast<Window>(id);
    }
    // Focused on the window, one xdotool command ("key Down", "keydown Down sleep 0.2 keyup Down").
    void send(const std::string& what) {
        command_output(xdotool + "windowfocus --sync " + std::to_string(window()) + " " + what + " 2>&1");
    }
    // Keys one after another, slower than any menu filter.
    void keys(const std::string& names) { send("key --delay 250 " + names); }

    std::optional<window_image> image() { return x->grab(window()); }
    bool shows(const std::function<bool(const window_image&)>& seen, std::chrono::milliseconds limit = 20s) {
        return eventually(limit, [&] {
            const std::optional<window_image> i = image();
            return i && seen(*i);
        });
    }
    // The main menu's line `label` at (10, y), drawn white: the selection.
    bool selected(int y, const std::string& label, std::chrono::milliseconds limit = 20s) {
        return shows([&](const window_image& i) { return i.shows_text(10, y, label, kWhite); }, limit);
    }
    bool menu_open() { return selected(75, "Load K7"); }

    virtual_display display;
    std::unique_ptr<x_client> x;
    scratch dir;
    std::unique_ptr<child> program;
    std::string xdotool;
};

TEST_F(DesktopWindow, TheExitQuestionNamesThePCKey) {
    ASSERT_TRUE(menu_open());
    keys("Up Up Up Up Up Up Up Return");  // Exit, past the two state items
    EXPECT_TRUE(shows([](const window_image& i) { return i.shows_text(174, 70, "press Space to confirm !", kRed); }));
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
                                                           !i.shows_text(column, 226, saved, kYellow); },
                      10s));
    keys("F8");
    const std::string loaded = "State 0 loaded";
    const int loaded_column = (53 - static_cast<int>(loaded.size())) / 2 * 6;
    EXPECT_TRUE(shows([&](const window_image& i) { return i.shows_text(loaded_column, 226, loaded, kYellow); }));
}

TEST_F(DesktopWindow, AShortTapIsOneStepAndAHeldKeyRepeats) {
    ASSERT_TRUE(menu_open());
    // Held 200 ms, longer than the handheld's 150 ms gap, shorter than the
    // desktop's 400 ms delay: one line down.
    send("keydown Down sleep 0.2 keyup Down");
    EXPECT_TRUE(selected(85, "Load Disk 0"));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(selected(85, "Load Disk 0", 1s)) << "the tap moved one line only";
    // Held 1.2 s: the first step, then a repeat from 400 ms on, about 15 a
    // second: more than four lines.
    send("keydown Down sleep 1.2 keyup Down");
    std::this_thread::sleep_for(300ms);
    const std::optional<window_image> i = image();
    ASSERT_TRUE(i.has_value());
    for (const auto& [y, label] : {std::pair{85, "Load Disk 0"}, {95, "Load Disk 1"}, {105, "Command LOADM"}, {115, "Command LOAD"},
                                   {125, "Command RUN"}})
        EXPECT_FALSE(i->shows_text(10, y, label, kWhite)) << label << ": the held key did not repeat enough";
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
        const std::optional<window_image> i = image();
        ASSERT_TRUE(i.has_value());
        const auto [x, y] = window_place(*i, px, py);
        send("mousemove --window " + std::to_string(window()) + " " + std::to_string(x) + " " + std::to_string(y) +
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
    EXPECT_TRUE(near(picture(*image(), 100, 150), kBlack)) << "nothing elsewhere";
}

}  // namespace
