/*
 * Runs the program on a private Xvfb server and lets tests look at its window and act on it. SetUp
 * connects an X client to that display, fills a scratch directory, starts the program and waits
 * until its window is found. Pixels, focus, single timed keys and the close request go over the
 * Xlib connection, while the title search and typed keys go through xdotool. Both routes rely on
 * window(), which caches the id in `w` and searches again once that id is no longer viewable.
 */
#include "app/tests/x_window.h"

#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/xtestproto.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace program_test {

using namespace std::chrono_literals;

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Only standard output is returned. An empty result can mean that the command printed nothing or
// that popen failed.
std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f)) out += buffer;
        pclose(f);
    }
    return out;
}

virtual_display::virtual_display(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The death signal covers only a parent that dies after prctl, so the parent's pid, taken
        // before the fork, is compared to catch one that died earlier.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test)
            _exit(125);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit keeps the child from running the test process's exit
        // handlers and flushing its copied stdio buffers.
        _exit(127);
    }
    // With the parent's write end closed, read reports end of file as soon as Xvfb dies; otherwise
    // the loop would sit out its timeout.
    close(fds[1]);
    std::string number;
    // The 60 seconds apply to each byte, not to the whole number. A reply of "99" and a newline
    // gives the name ":99".
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty())
        name = ":" + number;
}

virtual_display::~virtual_display() {
    // pid_ is still -1 when the pipe or the fork failed, and kill(-1) would signal every process
    // the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

namespace {

// An X error (BadWindow when the window found by its title was replaced,
// BadMatch while it is unmapped) fails the one request: the caller finds
// the window again instead of the test process ending.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

rgb colour(XImage* image, int x, int y) {
    const unsigned long p = XGetPixel(image, x, y);
    // Shifts the mask down to bit 0 and scales the value to 0..255. For mask 0xF800 the shift is
    // 11 and the mask becomes 31, so a raw 16 gives 16 * 255 / 31 = 131. An empty mask gives 0
    // instead of a division by zero.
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

}  // namespace

x_client::x_client(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    // Xlib keeps one error handler for the whole process, so this holds for every connection in
    // it.
    XSetErrorHandler(ignore_x_error);
    int event = 0, error = 0;
    if (d_ && !XQueryExtension(d_, XTestExtensionName, &xtest_opcode_, &event, &error))
        xtest_opcode_ = -1;
}

x_client::~x_client() {
    if (d_)
        XCloseDisplay(d_);
}

// `a` may be used only after a true result. IsViewable also requires all ancestors to be mapped.
bool x_client::viewable(Window w, XWindowAttributes& a) {
    return w != 0 && XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
}

bool x_client::viewable(Window w) {
    XWindowAttributes a;
    return viewable(w, a);
}

std::optional<rgb> x_client::colour_at(Window w, double fx, double fy) {
    XWindowAttributes a;
    if (!viewable(w, a) || a.width < 2 || a.height < 2)
        return std::nullopt;
    // Fractions run from 0 up to but not including 1: at width 640, 0.5 reads column 320, while
    // 1.0 would ask for column 640, outside the window, and end in nullopt.
    const int x = static_cast<int>(fx * a.width), y = static_cast<int>(fy * a.height);
    XImage* image = XGetImage(d_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const rgb c = colour(image, 0, 0);
    XDestroyImage(image);
    return c;
}

std::optional<window_picture> x_client::picture(Window w) {
    XWindowAttributes a;
    if (!viewable(w, a) || a.width < 2 || a.height < 2)
        return std::nullopt;
    XImage* image = XGetImage(d_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    window_picture p;
    Window ignored;
    // The position in the attributes is relative to the parent window, so the window's origin is
    // translated to the root instead.
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &p.x, &p.y, &ignored);
    p.width = a.width;
    p.height = a.height;
    p.pixels.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    // Row by row, the order in which window_picture::pixel indexes them.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) p.pixels.push_back(colour(image, x, y));
    XDestroyImage(image);
    return p;
}

void x_client::request_close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. Nothing here waits for the program to react.
    XSendEvent(d_, w, False, NoEventMask, &e);
    XFlush(d_);
}

bool x_client::focus(Window w) {
    if (!viewable(w))
        return false;
    XSetInputFocus(d_, w, RevertToPointerRoot, CurrentTime);
    Window now = 0;
    int revert = 0;
    // Setting the focus has no reply. This query makes a round trip, so it shows the outcome,
    // including a request that failed because the window had just gone.
    XGetInputFocus(d_, &now, &revert);
    return now == w;
}

// The test extension's FakeInput request, built as its client library
// builds it: timing a press needs the round trip in our own hands.
bool x_client::key(KeySym key, bool down) {
    const KeyCode code = XKeysymToKeycode(d_, key);
    if (xtest_opcode_ < 0 || code == 0)
        return false;
    // The request is written straight into the connection's output buffer, so the display stays
    // locked until every field is filled in.
    LockDisplay(d_);
    auto* req = static_cast<xXTestFakeInputReq*>(_XGetRequest(d_, X_XTestFakeInput, sz_xXTestFakeInputReq));
    req->reqType = static_cast<CARD8>(xtest_opcode_);
    req->xtReqType = X_XTestFakeInput;
    req->type = static_cast<BYTE>(down ? KeyPress : KeyRelease);
    req->detail = code;
    // In this request the time is a delay in milliseconds, and CurrentTime is 0: act at once.
    req->time = CurrentTime;
    req->root = None;
    req->rootX = req->rootY = 0;
    req->deviceid = 0;
    UnlockDisplay(d_);
    // The reply to a round trip comes once the server has dealt with the
    // request, and the program's event went out with it.
    XSync(d_, False);
    return true;
}

// Members are destroyed in reverse order: the program and the X connection go before the display,
// whose destructor stops the server they use.
x_window_fixture::x_window_fixture(int screen_width, int screen_height) : display(screen_width, screen_height) {}

void x_window_fixture::prepare() { fs::copy_file(TEST_ROM, dir.path / "to770.rom"); }

void x_window_fixture::SetUp() {
    // These macros return from SetUp at once, leaving `x` and `program` null; gtest then doesn't
    // run the test body.
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed with Xvfb";
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    x = std::make_unique<x_client>(display.name);
    ASSERT_TRUE(*x);
    copy_skins(dir.path);
    prepare();
    fs::copy_file(BACKGROUND, dir.path / "background.png");
    fs::create_directory(dir.path / "scr");
    std::vector<std::string> argv{TO7_PROGRAM};
    for (const std::string& a : arguments())
        argv.push_back(a);
    program = std::make_unique<child>(argv, dir.path,
                                      std::vector<env_change>{{"DISPLAY", display.name},
                                                              {"SDL_VIDEODRIVER", std::nullopt},
                                                              {"SDL_AUDIODRIVER", "dummy"}},
                                      input());
    // Must be set before the wait below, since window() builds its search from it.
    xdotool = "DISPLAY=" + display.name + " xdotool ";
    // A program that exits early ends the wait too, so `w` decides whether a window was found.
    ASSERT_TRUE(eventually(60s, [&] { return window() != 0 || !program->running(); }) && w != 0)
        << "no window titled TO7-70\n" << program->err();
}

Window x_window_fixture::window() {
    if (x->viewable(w))
        return w;
    w = 0;
    const std::string found = command_output(xdotool + "search --name '^TO7-70$' 2>/dev/null");
    std::istringstream ids(found);
    // Ids that are not viewable are passed over, and the last viewable one wins. No output leaves
    // `w` at 0.
    for (unsigned long id; ids >> id;)
        if (x->viewable(static_cast<Window>(id)))
            w = static_cast<Window>(id);
    return w;
}

void x_window_fixture::send(const std::string& actions) {
    // Each try looks the window up again. Running out of time is not reported, so callers must
    // check the effect.
    eventually(30s, [&] {
        const Window target = window();
        return target != 0 && std::system((xdotool + "windowfocus --sync " + std::to_string(target) + " " +
                                           actions + " >/dev/null 2>&1").c_str()) == 0;
    });
}

void x_window_fixture::keys(const std::string& names) { send("key --delay 250 " + names); }

void x_window_fixture::menu_keys(const std::string& names) {
    std::istringstream list(names);
    for (std::string name; list >> name;) {
        const std::optional<window_picture> before = picture();
        send("key " + name);
        // Any difference in place, size or pixels counts as the answer to the key. A key that
        // changes nothing waits out the full 30 seconds.
        eventually(30s, [&] {
            const std::optional<window_picture> now = picture();
            return now && (!before || !(*now == *before));
        });
        std::this_thread::sleep_for(250ms);
    }
}

std::optional<held_for> x_window_fixture::tap(KeySym key, std::chrono::milliseconds hold) {
    // focus() refuses window 0, so this also waits for a window to appear.
    if (!eventually(30s, [&] { return x->focus(window()); }))
        return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    if (!x->key(key, true))
        return std::nullopt;
    std::this_thread::sleep_for(hold);
    x->key(key, false);
    return std::chrono::duration_cast<held_for>(std::chrono::steady_clock::now() - start);
}

void x_window_fixture::close_window() {
    // Ends after one request sent, or when the program has already stopped; it does not wait for
    // the exit itself.
    eventually(30s, [&] {
        if (const Window target = window()) {
            x->request_close(target);
            return true;
        }
        return !program->running();
    });
}

}  // namespace program_test
