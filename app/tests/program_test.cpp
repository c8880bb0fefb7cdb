// The built program started as its users start it, in a folder of its own,
// under SDL's dummy display and audio: which start-up failures it reports
// where, with which exit status, and how it ends when asked to.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/child.h"

namespace {

using namespace program_test;
using namespace std::chrono_literals;

const std::vector<env_change> kDummy = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

class Program : public ::testing::Test {
protected:
    void SetUp() override { copy_skins(dir.path); }
    void system_rom() { fs::copy_file(TEST_ROM, dir.path / "to770.rom"); }
    void controller_rom() {
        std::ofstream(dir.path / "cd90-640.rom", std::ios::binary) << std::string(2048, '\xFF');
    }
    std::unique_ptr<child> start(std::vector<env_change> env = kDummy, const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{TO7_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<child>(argv, dir.path, env);
    }
    // Started when SDL is up (its signal handlers with it): the audio
    // device's thread is the program's second.
    static bool running_with_sound(child& p) {
        return eventually(20s, [&] { return !p.running() || p.thread_count() >= 2; }) && p.running();
    }
    scratch dir;
};

TEST_F(Program, WithoutTheSystemRomBothBuildsFailOnTheErrorStream) {
    for (bool with_controller : {false, true}) {
        SCOPED_TRACE(with_controller);
        if (with_controller)
            controller_rom();
        auto p = start();
        EXPECT_EQ(p->wait_for(20s), 1);
        EXPECT_EQ(p->err(), "Erreur: impossible de trouver to770.rom\n");
        EXPECT_EQ(p->out(), "");
    }
}

TEST_F(Program, WorkingDirectoryTooLongForItsFilesIsFatal) {
    fs::path deep = dir.path;
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    copy_skins(deep);  // the data folder itself, not one found elsewhere
    child p({TO7_PROGRAM}, deep, kDummy);
    EXPECT_EQ(p.wait_for(20s), 1);
    EXPECT_NE(p.err().find("longer than 255 characters"), std::string::npos) << p.err();
}

TEST_F(Program, WithoutTheControllerRomItSaysSoOnTheOutputAndRuns) {
    system_rom();
    auto p = start();
    ASSERT_TRUE(running_with_sound(*p)) << p->err();
    EXPECT_TRUE(eventually(5s, [&] { return p->out() == "Erreur: impossible de trouver cd90-640.rom\n"; }))
        << p->out();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait_for(20s), 0) << "asked to end, it ends as Exit does";
    EXPECT_EQ(p->err(), "");
}

TEST_F(Program, WithBothRomsItRunsSilentlyUntilAskedToEnd) {
    system_rom();
    controller_rom();
    auto p = start();
    ASSERT_TRUE(running_with_sound(*p)) << p->err();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(p->running());
    p->signal(SIGINT);
    EXPECT_EQ(p->wait_for(20s), 0);
    EXPECT_EQ(p->out(), "");
    EXPECT_EQ(p->err(), "");
}

TEST_F(Program, NoAudioDeviceIsFatalAfterTheMachineIsBuilt) {
    system_rom();
    auto p = start({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(p->wait_for(20s), 1);
    EXPECT_EQ(p->err().rfind("Could not open audio: ", 0), 0u) << p->err();
    EXPECT_EQ(p->out(), "Erreur: impossible de trouver cd90-640.rom\n") << "the machine comes first";
}

TEST_F(Program, MachineFailureComesBeforeTheAudioDevice) {
    auto p = start({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(p->wait_for(20s), 1);
    EXPECT_EQ(p->err(), "Erreur: impossible de trouver to770.rom\n");
}

TEST_F(Program, NoDisplayIsFatalBeforeAnythingElse) {
    auto p = start({{"SDL_VIDEODRIVER", "no-such-driver"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(p->wait_for(20s), 1);
    const std::string err = p->err();
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.find("to770.rom"), std::string::npos) << "the display opens before the machine is built";
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// Without a desktop, and no driver asked for, SDL would fall back on one
// that draws nowhere: one line, status 1, nothing else said.
TEST_F(Program, WithoutADisplayItEndsAtOnce) {
    system_rom();
    scratch runtime;
    for (const std::optional<std::string>& xdg : {std::optional<std::string>{}, std::optional(runtime.path.string())}) {
        SCOPED_TRACE(xdg.value_or("no XDG_RUNTIME_DIR"));
        auto p = start({{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt},
                        {"XDG_RUNTIME_DIR", xdg},
                        {"SDL_AUDIODRIVER", "dummy"}});
        EXPECT_EQ(p->wait_for(20s), 1);
        EXPECT_EQ(p->err().rfind("No display to open a window on: ", 0), 0u) << p->err();
        EXPECT_EQ(p->err().find('\n'), p->err().size() - 1) << "one line: " << p->err();
        EXPECT_EQ(p->out(), "");
    }
}

// `build/to7 build/run/k7/demo.k7` from the repository: started outside its
// data folder, the program enters the run/ folder prepared beside it, and
// the file named from where it started is still the one loaded.
TEST_F(Program, StartedElsewhereItFindsTheDataFolderBesideIt) {
    const fs::path bin = dir.path / "bin", run = bin / "run", elsewhere = dir.path / "elsewhere";
    fs::create_directories(run);
    fs::create_directory(elsewhere);
    fs::copy_file(TO7_PROGRAM, bin / "to7");
    copy_skins(run);
    fs::copy_file(TEST_ROM, run / "to770.rom");
    std::ofstream(elsewhere / "bad.fd") << std::string(1000, 'x');
    child p({(bin / "to7").string(), "bad.fd"}, elsewhere, kDummy);
    EXPECT_EQ(p.wait_for(20s), 1);
    EXPECT_EQ(p.err(), "to7: bad.fd: Erreur: une image .fd fait 163840 ou 327680 octets.\n")
        << "the file found, and refused for what it holds";
    EXPECT_EQ(p.out(), "Erreur: impossible de trouver cd90-640.rom\n") << "the ROM of the data folder";
}

TEST_F(Program, FileOnTheCommandLineIsCheckedBeforeAnythingOpens) {
    // No display driver at all: each of these ends before the display opens.
    const std::vector<env_change> no_display = {{"SDL_VIDEODRIVER", "no-such-driver"}, {"SDL_AUDIODRIVER", "dummy"}};
    std::ofstream(dir.path / "notes.txt") << "x";
    // Opening a FIFO would wait for a writer for ever.
    ASSERT_EQ(mkfifo((dir.path / "pipe.k7").c_str(), 0600), 0);
    fs::create_directory(dir.path / "folder.sap");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // all of it, or what is wrong followed by the usage text
    } cases[] = {
        {{"missing.k7"}, 1, "to7: missing.k7: No such file or directory\n"},
        {{"notes.txt"}, 1, "to7: notes.txt: not a .k7, .zip, .sap, .fd or .m7 file\n"},  // a file, not the command line
        {{"a.k7", "b.k7"}, 2, "to7: one file at most, not also b.k7\nusage: to7 "},
        {{"--bogus"}, 2, "to7: unknown option --bogus\nusage: to7 "},
        {{"--debug", "--symbols"}, 2, "to7: --symbols needs a file\nusage: to7 "},
        {{"--symbols", "x.sym"}, 2, "to7: --symbols is for --debug\nusage: to7 "},
        {{"--", "-x.k7"}, 1, "to7: -x.k7: No such file or directory\n"},
        {{"pipe.k7"}, 1, "to7: pipe.k7: not a regular file\n"},
        {{"folder.sap"}, 1, "to7: folder.sap: not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        auto p = start(no_display, c.args);
        EXPECT_EQ(p->wait_for(20s), c.status);
        if (c.status == 2)
            EXPECT_EQ(p->err().rfind(c.err, 0), 0u) << p->err();
        else
            EXPECT_EQ(p->err(), c.err);
    }
    auto help = start(no_display, {"--help"});
    EXPECT_EQ(help->wait_for(20s), 0);
    EXPECT_EQ(help->out().rfind("usage: to7 ", 0), 0u);
    EXPECT_EQ(help->err(), "");
}

TEST_F(Program, FileThatDoesNotLoadIsFatalOnceTheMachineIsBuilt) {
    system_rom();
    controller_rom();
    std::ofstream(dir.path / "empty.zip") << "not an archive";
    std::ofstream(dir.path / "bad.m7") << "no label";
    std::ofstream(dir.path / "bad.fd") << std::string(1000, 'x');
    std::ofstream(dir.path / "bad.sap") << std::string(70000, 'x');
    // The reason the loader knows, in UTF-8 on the terminal.
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"empty.zip", "not a zip archive that can be read"},
        {"bad.m7", "Erreur: mauvais format de fichier."},
        {"bad.fd", "Erreur: une image .fd fait 163840 ou 327680 octets."},
        {"bad.sap", "Erreur: mauvais format de fichier."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = start(kDummy, {c.name});
        EXPECT_EQ(p->wait_for(20s), 1);
        EXPECT_EQ(p->err(), std::string("to7: ") + c.name + ": " + c.why + "\n");
    }
}

// A write past a file-size limit must fail and be reported, not end the
// program in the middle of a save: the signal is ignored.
TEST_F(Program, AFileSizeLimitDoesNotEndTheProgram) {
    system_rom();
    auto p = start();
    ASSERT_TRUE(running_with_sound(*p)) << p->err();
    std::ifstream status("/proc/" + std::to_string(p->pid()) + "/status");
    unsigned long long ignored = 0;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigIgn:"))
            ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_TRUE(ignored & (1ull << (SIGXFSZ - 1))) << std::hex << ignored;
}

// A test process killed by its time limit never reaches the destructor that
// ends its program: the program still goes with it.
TEST(Child, TheProgramEndsWithTheTestProcessThatStartedIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(fds[0]);
        scratch dir;
        child c({"/bin/sleep", "600"}, dir.path, {});
        const pid_t pid = c.pid();
        if (write(fds[1], &pid, sizeof pid) != sizeof pid)
            _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    pid_t program = -1;
    const bool told = read(fds[0], &program, sizeof program) == sizeof program;
    close(fds[0]);
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(told);
    // Gone, or a zombie left to whoever adopted it.
    const auto ended = [program] {
        std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    EXPECT_TRUE(eventually(10s, ended)) << "the program outlived its test";
    if (!ended())
        kill(program, SIGKILL);
}

}  // namespace
