// The handheld's program, build-gp2x/to7, on an emulated ARMv4T
// (qemu-arm -cpu ti925t) in its test mode: a regular file is its screen,
// one collects its sound, and one is the register window in which the test
// presses buttons (a 0 bit is a pressed button). What it shows and plays is
// checked against the desktop's runner from the states the program itself
// saves. The package's to7.gpe, which runs the program and then the
// launcher, is run with stand-ins for both; and test-mode folders that
// cannot stand in for the devices must stop the program before it touches
// any real device.
//
// TO7_GP2X_PACKAGE names the package's folder (build-gp2x/package/to7-70,
// which scripts/build-gp2x makes); without it the tests are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/child.h"
#include "tools/headless/tests/runner_support.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using program_test::child;
using program_test::eventually;

constexpr int W = 320, H = 240;
constexpr int kPictureTop = 20, kPictureRows = 200;
constexpr size_t kFrameSamples = 882;
// Everything the program does under the emulator is given this long: the
// machine may be busy with other tests.
constexpr auto kPatience = 120s;

// Joystick button numbers as the GPIO lines carry them.
struct line {
    int reg, bit;
};
constexpr line kUp{0x1198, 0}, kDown{0x1198, 4}, kRight{0x1198, 6};
constexpr line kStart{0x1184, 8}, kSelect{0x1184, 9}, kA{0x1184, 12}, kB{0x1184, 13}, kX{0x1184, 14};
constexpr line kVolumeUp{0x1186, 7};

// Main menu lines (their top row); a selected line is drawn in white.
constexpr int kLoadK7Line = 75, kLoadmLine = 105, kExitLine = 215, kSaveStateLine = 225;
constexpr int kMenuLines[] = {15, 25, 35, 55, 75, 85, 95, 105, 115, 125, 145, 155, 165, 175, 195, 215, 225};

using frame = std::vector<uint16_t>;

uint8_t widen5(int v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(int v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// The runner's pictures are its picture buffer widened from RGB565 in the
// same way.
runner_test::rgb widened(uint16_t p) { return {widen5(p >> 11 & 31), widen6(p >> 5 & 63), widen5(p & 31)}; }

std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f)) out += buffer;
        pclose(f);
    }
    return out;
}

class handheld {
public:
    handheld() {
        const char* package = std::getenv("TO7_GP2X_PACKAGE");
        package_ = package ? package : "";
    }
    bool available() const { return !package_.empty() && fs::exists(fs::path(package_) / "to7"); }

    // The package copied into a fresh folder; the program started from
    // another folder, as a launcher may start it.
    void start() {
        folder_ = work_.path / "to7-70";
        fs::copy(package_, folder_, fs::copy_options::recursive);
        devices_ = work_.path / "devices";
        fs::create_directory(devices_);
        std::ofstream(devices_ / "fb0", std::ios::binary) << std::string(W * H * 2, '\0');
        std::ofstream(devices_ / "mem", std::ios::binary) << std::string(0x10000, '\xFF');
        const int fd = open((devices_ / "mem").c_str(), O_RDWR);
        void* map = mmap(nullptr, 0x10000, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        ASSERT_NE(map, MAP_FAILED);
        window_ = static_cast<volatile uint16_t*>(map);
        program_ = std::make_unique<child>(
            std::vector<std::string>{TO7_QEMU_ARM, "-cpu", "ti925t", (folder_ / "to7").string()}, work_.path,
            std::vector<program_test::env_change>{{"TO7_GP2X_DEVICES", devices_.string()}});
    }
    ~handheld() {
        program_.reset();
        if (window_) munmap(const_cast<uint16_t*>(window_), 0x10000);
    }
    handheld(const handheld&) = delete;
    handheld& operator=(const handheld&) = delete;

    void hold(line l, bool down) {
        volatile uint16_t& r = window_[l.reg / 2];
        r = static_cast<uint16_t>(down ? r & ~(1u << l.bit) : r | (1u << l.bit));
        msync(const_cast<uint16_t*>(window_), 0x10000, MS_SYNC);
    }
    uint16_t reg(int offset) const { return window_[offset / 2]; }
    // The clock registers: the PLL, the dividers, the display's clock.
    std::array<uint16_t, 3> clocks() const { return {reg(0x910), reg(0x91C), reg(0x924)}; }

    // Shorter than the menus' 150 ms repeat, so that a press acts once.
    void tap(line l) {
        hold(l, true);
        std::this_thread::sleep_for(100ms);
        hold(l, false);
        std::this_thread::sleep_for(150ms);
    }

    frame screen() const {
        const std::string bytes = runner_test::slurp(devices_ / "fb0");
        frame f(static_cast<size_t>(W * H), 0);
        for (size_t i = 0; i < f.size() && 2 * i + 1 < bytes.size(); i++)
            f[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        return f;
    }
    std::string sound() const { return runner_test::slurp(devices_ / "dsp"); }

    // The menu's background fills the bottom rows, which the machine's
    // picture leaves black; and one of its lines is selected.
    bool menu_shown() const {
        const frame f = screen();
        const bool background = std::any_of(f.begin() + 236 * W, f.end(), [](uint16_t p) { return p != 0; });
        return background && line_selected(f, 0, true);
    }
    // A menu line drawn in white (the game's name at the top is never looked at).
    static bool line_selected(const frame& f, int y, bool any_line = false) {
        const auto white_in = [&](int top) {
            for (int row = top; row < top + 10; row++)
                for (int x = 10; x < 110; x++)
                    if (f[static_cast<size_t>(row * W + x)] == 0xFFFF) return true;
            return false;
        };
        if (!any_line) return white_in(y);
        return std::any_of(std::begin(kMenuLines), std::end(kMenuLines), white_in);
    }
    // The selected line of the main menu; -1 when no menu shows.
    int selected_line() const {
        const frame f = screen();
        if (!menu_shown()) return -1;
        for (int y : kMenuLines)
            if (line_selected(f, y)) return y;
        return -1;
    }
    // Moves the main menu's selection to the line at `y`, a press at a time,
    // each seen on the screen before the next.
    bool select_line(int y) {
        return eventually(kPatience, [&] {
            const int at = selected_line();
            if (at == y) return true;
            if (at < 0) return false;
            const frame before = screen();
            tap(at < y ? kDown : kUp);
            eventually(5s, [&] { return screen() != before; });
            return false;
        });
    }
    // Taps until the screen changes from what it was.
    bool tap_until_changed(line l) {
        const frame before = screen();
        return eventually(kPatience, [&] {
            if (screen() != before) return true;
            tap(l);
            return screen() != before;
        });
    }

    child& program() { return *program_; }
    const fs::path& folder() const { return folder_; }
    const fs::path& devices() const { return devices_; }

private:
    std::string package_;
    runner_test::scratch work_;
    fs::path folder_, devices_;
    volatile uint16_t* window_ = nullptr;
    std::unique_ptr<child> program_;
};

// The runner from a state, `frames` frames on: its picture, and the sound
// of those frames.
struct runner_result {
    runner_test::picture picture;
    std::string sound;
    int frames_run = -1;
};
runner_result run_from(const fs::path& state, const fs::path& dir, int absolute_frames, const fs::path& scratch) {
    const fs::path png = scratch / "runner.png", wav = scratch / "runner.wav";
    const std::string out = run_command(std::string(RUNNER) + " --dir " + runner_test::quoted(dir.string()) +
                                        " --load-state " + runner_test::quoted(state.string()) + " --frames " +
                                        std::to_string(absolute_frames) + " --bench --png " +
                                        runner_test::quoted(png.string()) + " --wav " +
                                        runner_test::quoted(wav.string()) + " 2>&1");
    runner_result r;
    runner_test::read_png(png.string(), r.picture);
    const std::string wave = runner_test::slurp(wav);
    r.sound = wave.size() > 44 ? wave.substr(44) : "";
    r.frames_run = std::atoi(out.c_str());
    return r;
}

bool same_picture(const frame& f, const runner_test::picture& p) {
    if (p.width != W || p.height != kPictureRows) return false;
    for (int y = 0; y < kPictureRows; y++)
        for (int x = 0; x < W; x++)
            if (!(widened(f[static_cast<size_t>((kPictureTop + y) * W + x)]) == p.at(x, y))) return false;
    return true;
}

std::optional<fs::path> newest_state(const fs::path& folder) {
    std::optional<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder / "save", ec))
        if (e.path().extension() == ".sta") found = e.path();
    return found;
}

class Gp2xProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!h.available()) GTEST_SKIP() << "TO7_GP2X_PACKAGE names no built package";
        h.start();
        ASSERT_TRUE(eventually(kPatience, [&] { return h.menu_shown(); })) << "the main menu opens by itself";
    }
    void TearDown() override {
        if (HasFailure() && h.available()) {
            const std::optional<int> status = h.program().wait_for(0ms);
            std::fprintf(stderr, "program %s %d; its error stream:\n%s\n", status ? "ended" : "running",
                         status.value_or(0), h.program().err().c_str());
            if (const char* keep = std::getenv("TO7_GP2X_KEEP_SCREEN"))
                fs::copy_file(h.devices() / "fb0", keep, fs::copy_options::overwrite_existing);
        }
    }
    handheld h;
    runner_test::scratch scratch;
};

TEST_F(Gp2xProgram, StartsOnTheMenuAndABringsTheFreeRomsTitle) {
    ASSERT_TRUE(h.tap_until_changed(kA));
    // The title's top lines as the desktop's runner draws them after boot.
    const runner_test::scratch empty;
    const std::string png = (scratch.path / "title.png").string();
    run_command(std::string(RUNNER) + " --dir " + runner_test::quoted(h.folder().string()) + " --frames 100 --png " +
                runner_test::quoted(png));
    runner_test::picture title;
    ASSERT_TRUE(runner_test::read_png(png, title));
    const auto title_shown = [&] {
        const frame f = h.screen();
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < W; x++)
                if (!(widened(f[static_cast<size_t>((kPictureTop + y) * W + x)]) == title.at(x, y))) return false;
        return true;
    };
    EXPECT_TRUE(eventually(kPatience, title_shown));
    EXPECT_FALSE(h.menu_shown());
}

// Load K7 in the browser, demo.k7, Command LOADM; the volume keys; the stick
// steering the ball between two saved states; then the screen and the sound
// as the desktop's runner makes them from the second state.
TEST_F(Gp2xProgram, RunsTheDemoAsTheDesktopDoes) {
    ASSERT_TRUE(h.select_line(kLoadK7Line));
    ASSERT_TRUE(h.tap_until_changed(kB));  // the browser, in k7/, on demo.k7 past ".."
    ASSERT_TRUE(h.tap_until_changed(kB));
    ASSERT_TRUE(eventually(kPatience, [&] { return h.selected_line() == kLoadK7Line; })) << "back in the menu";
    // The load reset the machine: its monitor comes up (100 frames of sound)
    // before the command is typed.
    const auto leave_menu = [&] {
        EXPECT_TRUE(eventually(kPatience, [&] {
            if (!h.menu_shown()) return true;
            h.tap(kA);
            return !h.menu_shown();
        }));
    };
    const auto open_menu = [&] {
        EXPECT_TRUE(eventually(kPatience, [&] {
            if (h.menu_shown()) return true;
            h.tap(kSelect);
            return h.menu_shown();
        }));
    };
    leave_menu();
    const size_t booting = h.sound().size();
    ASSERT_TRUE(eventually(kPatience, [&] { return h.sound().size() >= booting + 100 * kFrameSamples; }));
    open_menu();
    ASSERT_TRUE(h.select_line(kLoadmLine));
    h.tap(kB);
    // The demo's bands move at the top of the picture.
    const auto demo_running = [&] {
        const frame a = h.screen();
        std::this_thread::sleep_for(100ms);
        const frame b = h.screen();
        return !std::equal(a.begin() + kPictureTop * W, a.begin() + (kPictureTop + 16) * W, b.begin() + kPictureTop * W);
    };
    ASSERT_TRUE(eventually(kPatience, demo_running));

    // Volume up held from 50: at 100 the sound is the machine's own levels.
    h.hold(kVolumeUp, true);
    std::this_thread::sleep_for(8s);
    h.hold(kVolumeUp, false);

    const auto save_state = [&]() -> std::string {
        std::this_thread::sleep_for(500ms);  // the last key let go in the machine too
        open_menu();
        EXPECT_TRUE(h.select_line(kSaveStateLine));
        const auto before = newest_state(h.folder());
        const std::string old = before ? runner_test::slurp(*before) : "";
        h.tap(kB);
        EXPECT_TRUE(eventually(kPatience, [&] {
            const auto now = newest_state(h.folder());
            return now && runner_test::slurp(*now) != old;
        }));
        std::this_thread::sleep_for(300ms);
        return runner_test::slurp(*newest_state(h.folder()));
    };
    const std::string first = save_state();
    leave_menu();
    h.hold(kRight, true);
    std::this_thread::sleep_for(1500ms);
    h.hold(kRight, false);
    const std::string second = save_state();
    const size_t sound_at_save = h.sound().size();
    const fs::path state_a = scratch.path / "a.sta", state_b = scratch.path / "b.sta";
    std::ofstream(state_a, std::ios::binary) << first;
    std::ofstream(state_b, std::ios::binary) << second;
    leave_menu();

    // The frame a state stands at, as the runner reports it when asked for
    // an earlier one.
    const auto frame_of = [&](const fs::path& state) {
        const std::string out = run_command(std::string(RUNNER) + " --dir " + runner_test::quoted(h.folder().string()) +
                                            " --load-state " + runner_test::quoted(state.string()) + " --frames 0 2>&1");
        const size_t at = out.find("state's frame ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 14);
    };
    // The demo's mark at $9F00 and the ball's column at $9F01, moved right.
    const auto marks = [&](const fs::path& state) {
        const std::string out = run_command(std::string(RUNNER) + " --dir " + runner_test::quoted(h.folder().string()) +
                                            " --load-state " + runner_test::quoted(state.string()) + " --frames " +
                                            std::to_string(frame_of(state)) + " --dump 9F00:3");
        unsigned mark = 0, column = 0, row = 0;
        EXPECT_EQ(std::sscanf(out.c_str(), "%*x: %x %x %x", &mark, &column, &row), 3) << out;
        return std::array<unsigned, 2>{mark, column};
    };
    const auto at_a = marks(state_a), at_b = marks(state_b);
    EXPECT_EQ(at_a[0], 0x5Au) << "the demo runs";
    EXPECT_GT(at_b[1], at_a[1]) << "the stick moved the ball right";

    // Every frame's sound reached the file (none is held back or dropped):
    // the frame the second state interrupted is heard first after it.
    ASSERT_EQ(sound_at_save % kFrameSamples, 0u);
    const int state_frame = frame_of(state_b);
    ASSERT_GT(state_frame, 0);
    ASSERT_TRUE(eventually(kPatience, [&] { return h.sound().size() >= sound_at_save + 60 * kFrameSamples; }));
    h.program().signal(SIGSTOP);
    const frame shown = h.screen();
    const size_t sound_at_stop = h.sound().size();
    h.program().signal(SIGCONT);

    const int estimate = static_cast<int>((sound_at_stop - sound_at_save) / kFrameSamples);
    const runner_result sixty = run_from(state_b, h.folder(), state_frame + 60, scratch.path);
    ASSERT_EQ(sixty.frames_run, 60) << "the state stands at frame " << state_frame;
    const std::string pcm = h.sound();
    ASSERT_GE(pcm.size(), sound_at_save + 61 * kFrameSamples);
    EXPECT_TRUE(pcm.compare(sound_at_save + kFrameSamples, 60 * kFrameSamples, sixty.sound) == 0)
        << "the handheld's sound is the runner's, frame for frame";

    bool found = false;
    for (int k = std::max(1, estimate - 3); k <= estimate + 3 && !found; k++)
        found = same_picture(shown, run_from(state_b, h.folder(), state_frame + k, scratch.path).picture);
    EXPECT_TRUE(found) << "the screen is the runner's picture of one of frames " << estimate - 3 << " to "
                       << estimate + 3 << " after the state";
}

TEST_F(Gp2xProgram, StartShowsTheKeyboardAndExitEndsTheProgram) {
    // The stored 200 MHz set over the file's all-ones "firmware" clocks.
    EXPECT_EQ(h.reg(0x910), 0x4904);
    ASSERT_TRUE(h.tap_until_changed(kA));
    std::this_thread::sleep_for(1s);
    // The keyboard's picture covers the lower right, where the title screen
    // shows nothing that moves.
    const auto keyboard_area = [&] {
        const frame f = h.screen();
        frame area;
        for (int y = 60; y < 170; y++)
            for (int x = 165; x < 305; x++) area.push_back(f[static_cast<size_t>(y * W + x)]);
        return area;
    };
    const frame plain = keyboard_area();
    h.tap(kStart);
    EXPECT_TRUE(eventually(kPatience, [&] { return keyboard_area() != plain; })) << "the keyboard shows";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(eventually(kPatience, [&] {
        if (keyboard_area() == plain) return true;
        h.tap(kStart);
        std::this_thread::sleep_for(300ms);
        return keyboard_area() == plain;
    })) << "and goes";

    ASSERT_TRUE(eventually(kPatience, [&] {
        if (h.menu_shown()) return true;
        h.tap(kSelect);
        return h.menu_shown();
    }));
    ASSERT_TRUE(h.select_line(kExitLine));
    h.tap(kB);  // "press X to confirm !"
    std::this_thread::sleep_for(500ms);
    h.tap(kX);
    const std::optional<int> status = h.program().wait_for(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << "ended by Exit; the package's to7.gpe starts the launcher";
    EXPECT_EQ(h.clocks(), (std::array<uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF})) << "the clocks given back";
}

TEST_F(Gp2xProgram, AKilledProgramGivesTheClocksBack) {
    EXPECT_NE(h.clocks(), (std::array<uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
    h.program().signal(SIGTERM);
    const std::optional<int> status = h.program().wait_for(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGTERM) << "it dies of the signal";
    EXPECT_EQ(h.clocks(), (std::array<uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
}

std::string package_dir() {
    const char* package = std::getenv("TO7_GP2X_PACKAGE");
    return package && fs::exists(fs::path(package) / "to7") ? package : "";
}

TEST(Gp2xPackage, HoldsTheLauncherScriptAndTheProgram) {
    const std::string package = package_dir();
    if (package.empty()) GTEST_SKIP() << "TO7_GP2X_PACKAGE names no built package";
    const std::string script = runner_test::slurp(fs::path(package) / "to7.gpe");
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u) << "to7.gpe is a shell script";
    EXPECT_NE(script.find("cd /usr/gp2x && exec ./gp2xmenu"), std::string::npos);
    const std::string program = runner_test::slurp(fs::path(package) / "to7");
    ASSERT_GT(program.size(), 20u);
    EXPECT_EQ(program.substr(0, 4), "\x7f" "ELF");
    EXPECT_EQ(static_cast<uint8_t>(program[18]), 40) << "an ARM program";
    for (const char* name : {"to7.gpe", "to7"})
        EXPECT_TRUE((fs::status(fs::path(package) / name).permissions() & fs::perms::owner_exec) != fs::perms::none)
            << name;
    EXPECT_NE(runner_test::slurp(fs::path(package) / "README-GP2X.txt").find("drivers/mmuhack.o"), std::string::npos);
}

// to7.gpe with a stand-in for the program that ends in each way, and one for
// the launcher in the test mode's folder.
TEST(Gp2xPackage, TheScriptStartsTheLauncherHoweverTheProgramEnds) {
    const std::string package = package_dir();
    if (package.empty()) GTEST_SKIP() << "TO7_GP2X_PACKAGE names no built package";
    struct ending {
        const char* how;
        const char* command;
    };
    constexpr ending endings[] = {
        {"exit 0", "exit 0"}, {"failure", "exit 1"}, {"crash", "kill -SEGV $$"}, {"killed", "kill -KILL $$"}};
    for (const ending& e : endings) {
        const runner_test::scratch work;
        const fs::path folder = work.path / "to7-70", devices = work.path / "devices", elsewhere = work.path / "else";
        fs::create_directories(folder);
        fs::create_directories(devices);
        fs::create_directories(elsewhere);
        fs::copy_file(fs::path(package) / "to7.gpe", folder / "to7.gpe");
        std::ofstream(folder / "to7") << "#!/bin/sh\npwd > ran\necho \"$@\" >> ran\n" << e.command << "\n";
        std::ofstream(devices / "gp2xmenu") << "#!/bin/sh\npwd > launched\n";
        fs::permissions(folder / "to7", fs::perms::owner_all);
        fs::permissions(devices / "gp2xmenu", fs::perms::owner_all);
        const std::string out =
            run_command("cd " + runner_test::quoted(elsewhere.string()) + " && TO7_GP2X_DEVICES=" +
                        runner_test::quoted(devices.string()) + " /bin/sh " +
                        runner_test::quoted((folder / "to7.gpe").string()) + " k7/demo.k7 2>&1; echo status $?");
        EXPECT_EQ(runner_test::slurp(folder / "ran"), folder.string() + "\nk7/demo.k7\n") << e.how;
        EXPECT_EQ(runner_test::slurp(devices / "launched"), devices.string() + "\n") << e.how << ": " << out;
        EXPECT_NE(out.find("status 0"), std::string::npos) << e.how << ": " << out;
    }
    // Set but empty, the variable still means the test mode: no launcher.
    const runner_test::scratch work;
    std::ofstream(work.path / "to7") << "#!/bin/sh\nexit 0\n";
    fs::permissions(work.path / "to7", fs::perms::owner_all);
    fs::copy_file(fs::path(package) / "to7.gpe", work.path / "to7.gpe");
    const std::string out = run_command("TO7_GP2X_DEVICES= /bin/sh " +
                                        runner_test::quoted((work.path / "to7.gpe").string()) + "; echo status $?");
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
}

// A test-mode folder that cannot stand in for the devices: a message, status
// 1, and under qemu's trace no open of a real device and no program started.
TEST(Gp2xPackage, ATestFolderThatDoesNotFitStopsTheProgramBeforeAnyDevice) {
    const std::string package = package_dir();
    if (package.empty()) GTEST_SKIP() << "TO7_GP2X_PACKAGE names no built package";
    enum class setup { long_path, no_registers, short_registers, registers_a_device, short_screen, no_screen, sound_fifo };
    struct row {
        const char* what;
        setup how;
        const char* message;
    };
    constexpr row rows[] = {
        {"a folder whose paths do not fit", setup::long_path, "TO7_GP2X_DEVICES: not a folder whose device paths fit"},
        {"no register file", setup::no_registers, "/mem: missing"},
        {"a short register file", setup::short_registers, "/mem: shorter than its 65536 bytes"},
        {"a device as the register file", setup::registers_a_device, "/mem: not a regular file"},
        {"a short screen file", setup::short_screen, "/fb0: shorter than its 153600 bytes"},
        {"no screen file", setup::no_screen, "/fb0: missing"},
        {"a FIFO as the sound device", setup::sound_fifo, "/dsp: not a regular file"},
    };
    for (const row& r : rows) {
        const runner_test::scratch work;
        fs::path devices = work.path / "devices";
        if (r.how == setup::long_path)
            for (int k = 0; k < 5; k++) devices /= std::string(50, 'd');
        fs::create_directories(devices);
        if (r.how != setup::no_screen)
            std::ofstream(devices / "fb0", std::ios::binary)
                << std::string(r.how == setup::short_screen ? 1000 : W * H * 2, '\0');
        if (r.how == setup::registers_a_device)
            fs::create_symlink("/dev/zero", devices / "mem");
        else if (r.how != setup::no_registers)
            std::ofstream(devices / "mem", std::ios::binary)
                << std::string(r.how == setup::short_registers ? 4096 : 0x10000, '\xFF');
        if (r.how == setup::sound_fifo) {
            ASSERT_EQ(mkfifo((devices / "dsp").c_str(), 0644), 0);
        }
        const auto run = [&](bool traced) {
            std::vector<std::string> argv{TO7_QEMU_ARM, "-cpu", "ti925t"};
            if (traced) argv.push_back("-strace");
            argv.push_back((fs::path(package) / "to7").string());
            child program(argv, work.path, {{"TO7_GP2X_DEVICES", devices.string()}});
            const std::optional<int> status = program.wait_for(kPatience);
            EXPECT_TRUE(status.has_value()) << r.what << ": still running";
            EXPECT_EQ(status.value_or(-1), 1) << r.what;
            return program.err();
        };
        const std::string message = std::string("to7: ") + (r.how == setup::long_path ? "" : devices.string()) + r.message;
        const std::string err = run(false);
        EXPECT_EQ(err.rfind(message, 0), 0u) << r.what << ":\n" << err;
        const std::string trace = run(true);
        for (const char* call : {"open(\"/dev/mem\"", "open(\"/dev/fb0\"", "open(\"/dev/dsp\"", "open(\"/dev/mmuhack\"",
                                 "execve(", "vfork("})
            EXPECT_EQ(trace.find(call), std::string::npos) << r.what << ": " << call;
        EXPECT_NE(trace.find(" chdir(\""), std::string::npos) << r.what << ": qemu's trace is on";
    }
}

}  // namespace
