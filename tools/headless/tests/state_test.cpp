// Saved states through to7-headless over the free ROM's cassette demo: a run
// that loads a state saved at some frame goes on with exactly the picture
// and sound of the run that never stopped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/headless/tests/runner_support.h"

namespace {

using namespace runner_test;

const fs::path free_dir = FREE_DIR;
constexpr int kFrames = 400;
constexpr size_t kWaveHeader = 44;
constexpr size_t kFrameSamples = 882;

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct run_result {
    int status = -1;
    std::string err;
    std::vector<uint8_t> png, wav;
    std::string out;
};

run_result run(const std::vector<std::string>& args, const scratch& tmp, const std::string& tag) {
    const fs::path png = tmp.path / (tag + ".png"), wav = tmp.path / (tag + ".wav"), err = tmp.path / (tag + ".err"),
                   out = tmp.path / (tag + ".out");
    std::string cmd = quoted(RUNNER) + " --bench --dir " + quoted(free_dir.string()) + " --frames " +
                      std::to_string(kFrames) + " --k7 " + quoted((free_dir / "k7" / "demo.k7").string()) +
                      " --png " + quoted(png.string()) + " --wav " + quoted(wav.string()) + " --dump 9F00:1";
    for (const auto& a : args)
        cmd += " " + quoted(a);
    cmd += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int raw = std::system(cmd.c_str());
    run_result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = slurp(err);
    r.out = slurp(out);
    r.png = slurp_bytes(png);
    r.wav = slurp_bytes(wav);
    return r;
}

TEST(RunnerState, LoadedStateGoesOnWithTheSamePictureAndSound) {
    // The stick moves the demo's ball and the fire button changes its colour;
    // the presses straddle the later save frames.
    const std::vector<std::string> input = {"--type", R"(LOADM"CASS:",,R\n@50)", "--key", "JOY_RIGHT@295+20",
                                            "--key", "JOY_FIRE@310+3", "--key", "JOY_UP@330+8"};
    struct Case {
        const char* when;
        int frame;
    };
    for (const Case c : {Case{"while the ROM starts", 20}, Case{"while the command is typed, between two keys", 80},
                         Case{"while the command is typed, a key held", 83}, Case{"while the tape loads", 240},
                         Case{"while the demo plays, a stick held", 300}, Case{"at the last frame", kFrames}}) {
        scratch tmp;
        const std::string state = (tmp.path / "s.sta").string(), again = (tmp.path / "again.sta").string();
        const std::string at = "@" + std::to_string(c.frame);
        const run_result straight = run(input + std::vector<std::string>{"--save-state", state + at}, tmp, "a");
        ASSERT_EQ(straight.status, 0) << c.when << ": " << straight.err;
        ASSERT_NE(straight.out.find("9F00: 5A"), std::string::npos) << c.when << ": the demo runs";
        const run_result resumed =
            run(input + std::vector<std::string>{"--load-state", state, "--save-state", again + at}, tmp, "b");
        ASSERT_EQ(resumed.status, 0) << c.when << ": " << resumed.err;

        EXPECT_FALSE(straight.png.empty());
        EXPECT_EQ(resumed.png, straight.png) << c.when;
        const size_t skipped = kWaveHeader + kFrameSamples * static_cast<size_t>(c.frame);
        ASSERT_EQ(straight.wav.size(), skipped + resumed.wav.size() - kWaveHeader) << c.when;
        EXPECT_TRUE(std::equal(resumed.wav.begin() + kWaveHeader, resumed.wav.end(), straight.wav.begin() + static_cast<long>(skipped)))
            << c.when << ": the sound of the frames after the state";
        EXPECT_EQ(slurp_bytes(again), slurp_bytes(state)) << c.when << ": saved again at once, the same file";
    }
}

TEST(RunnerState, RefusedStateEndsTheRunWithItsMessage) {
    scratch tmp;
    const fs::path bad = tmp.path / "bad.sta";
    std::ofstream(bad, std::ios::binary) << "NOTSTATE\x01\x00\x00\x00";
    const run_result r = run({"--load-state", bad.string()}, tmp, "bad");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(bad.string() + ": Erreur: ce fichier"), std::string::npos) << r.err;
    const run_result late = run({"--save-state", (tmp.path / "no" / "s.sta").string() + "@5"}, tmp, "late");
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("Erreur: ouverture impossible."), std::string::npos) << late.err;
}

// Past a file-size limit the write fails instead of the signal ending the
// runner: the save is reported failed, the older state is whole and the
// temporary file gone.
TEST(RunnerState, SaveOverAFileSizeLimitFailsAndKeepsTheOldState) {
    scratch tmp;
    const fs::path state = tmp.path / "s.sta";
    std::ofstream(state, std::ios::binary) << "older state";
    // The shell's ulimit -f counts blocks of 512 or 1024 bytes: either way
    // far below a state's 128 KB of RAM.
    const std::string cmd = "ulimit -f 16 && " + quoted(RUNNER) + " --bench --dir " + quoted(free_dir.string()) +
                            " --frames 5 --save-state " + quoted(state.string() + "@5") + " 2>" +
                            quoted((tmp.path / "err").string());
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "not ended by SIGXFSZ (status 153)";
    EXPECT_NE(slurp(tmp.path / "err").find("Erreur: ouverture impossible."), std::string::npos)
        << slurp(tmp.path / "err");
    EXPECT_EQ(slurp(state), "older state");
    EXPECT_EQ(test_folder::entries(tmp.path.string()).size(), 2u) << "only the state and the error stream";
}

}  // namespace
