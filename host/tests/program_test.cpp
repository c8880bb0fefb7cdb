// The built program started as its users start it, in a folder of its own,
// under SDL's dummy display and audio: which start-up failures it reports
// where, with which exit status, and how it ends when asked to.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/child.h"

namespace {

using namespace program_test;
using namespace std::chrono_literals;

// Runs the built program as a child process in a scratch folder and judges it from outside, by
// exit status, output, error stream and thread count. A test first puts the ROMs it wants into the
// folder, then starts the child and waits for it to end or to open its sound. By combining several
// failures, the tests pin the start-up order: display, machine, audio device.
const std::vector<env_change> kDummy = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

class Program : public ::testing::Test {
protected:
    void SetUp() override { copy_skins(dir.path); }
    void system_rom() { fs::copy_file(TEST_ROM, dir.path / "to770.rom"); }
    void controller_rom() {
        std::ofstream(dir.path / "cd90-640.rom", std::ios::binary) << std::string(2048, '\xFF');
    }
    std::unique_ptr<child> start(std::vector<env_change> env = kDummy) {
        return std::make_unique<child>(std::vector<std::string>{TO7_PROGRAM}, dir.path, env);
    }
    // Started when SDL is up (its signal handlers with it): the audio
    // device's thread is the program's second.
    static bool running_with_sound(child& p) {
        // Polling stops early when the child ends, so a failed start does not cost 20 seconds; the
        // second check of running() tells that ending from success.
        return eventually(20s, [&] { return !p.running() || p.thread_count() >= 2; }) && p.running();
    }
    scratch dir;
};

TEST_F(Program, WithoutTheSystemRomBothBuildsFailOnTheErrorStream) {
    // The pass without the controller ROM has to come first, because the file stays in the folder
    // for the next one.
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
    // Names of 60 characters stay within the usual limit for one name while the whole path reaches
    // 300.
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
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
    // By default SIGTERM would kill the process, which is no exit status 0, so the signal waits
    // until SDL's handlers are in place.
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
    // Searching backwards from position 0 tests for a prefix; the text after it is left open.
    EXPECT_EQ(p->err().rfind("Could not open audio: ", 0), 0u) << p->err();
    EXPECT_EQ(p->out(), "Erreur: impossible de trouver cd90-640.rom\n") << "the machine comes first";
}

TEST_F(Program, MachineFailureComesBeforeTheAudioDevice) {
    // Both the ROM and the audio driver are missing; an error about the ROM alone shows that the
    // audio device was not tried first.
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
    // The first line feed being the last character means exactly one line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

}  // namespace
