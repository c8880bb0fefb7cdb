// to7-headless run as a program on test ROMs: its picture, sound, memory
// dump, keys, typing, trace and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "media/tests/sap_fixture.h"
#include "tools/headless/tests/runner_support.h"

namespace {

using namespace runner_test;

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the runner from `cwd` with the given arguments.
outcome run(const std::vector<std::string>& args, const fs::path& cwd = fs::current_path()) {
    scratch tmp;
    std::string cmd = "cd " + quoted(cwd.string()) + " && " + quoted(RUNNER);
    for (const auto& a : args)
        cmd += " " + quoted(a);
    cmd += " >" + quoted((tmp.path / "out").string()) + " 2>" + quoted((tmp.path / "err").string());
    outcome o;
    const int raw = std::system(cmd.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(tmp.path / "out");
    o.err = slurp(tmp.path / "err");
    return o;
}

// The dump lines of the runner's output, keyed by their address text.
std::string dump_line(const std::string& out, const std::string& address) {
    const size_t at = out.find(address + ":");
    if (at == std::string::npos)
        return "";
    return out.substr(at, out.find('\n', at) - at);
}

const std::string video = VIDEO_DIR;
const std::string keys = KEYS_DIR;

}  // namespace

TEST(Runner, PictureOfTheVideoWrites) {
    scratch tmp;
    const outcome o = run({"--dir", video, "--frames", "20", "--png", (tmp.path / "p.png").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    picture pic;
    ASSERT_TRUE(read_png((tmp.path / "p.png").string(), pic));
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 200);
    const rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, white{255, 255, 255};
    const rgb cyan{0, 255, 255}, magenta{255, 0, 255};
    struct probe {
        int x, y;
        rgb colour;
    };
    for (const probe p : {probe{0, 0, red}, {3, 0, red}, {4, 0, blue}, {7, 0, blue}, {8, 0, red}, {316, 99, blue},
                          {0, 100, green}, {5, 100, white}, {296, 199, green}, {311, 199, white}, {312, 199, cyan}, {319, 199, magenta}}) {
        const rgb c = pic.at(p.x, p.y);
        EXPECT_EQ(c, p.colour) << p.x << "," << p.y << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST(Runner, RelativeOutputNamesStayWhereTheRunnerStarted) {
    scratch tmp;
    const outcome o = run({"--dir", video, "--frames", "1", "--png", "rel.png"}, tmp.path);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(tmp.path / "rel.png"));
    EXPECT_FALSE(fs::exists(fs::path(video) / "rel.png"));
}

TEST(Runner, MachineWithoutTheControllerRomSaysSoAndRuns) {
    const outcome o = run({"--dir", video, "--frames", "1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Erreur: impossible de trouver cd90-640.rom\n");
    EXPECT_EQ(o.err, "");

    const outcome both = run({"--dir", DISK_DIR, "--frames", "1"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, "") << "both ROMs present: nothing to say";
}

TEST(Runner, MemoryDumpLines) {
    const outcome o = run({"--dir", video, "--frames", "20", "--dump", "6100:20", "--dump", "FFF8:$18"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dump_line(o.out, "6100"), "6100: 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(dump_line(o.out, "6110"), "6110: 00 00 00 00");
    // Wraps past $FFFF; the reset vector sits at the end of the first line.
    EXPECT_EQ(dump_line(o.out, "FFF8"), "FFF8: FF FF FF FF FF FF E8 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(dump_line(o.out, "0008"), "0008: 00 00 00 00 00 00 00 00");
}

TEST(Runner, KeysArePressedAndReleasedAtTheirFrames) {
    struct Case {
        std::vector<std::string> keys;
        int frames;
        std::string rows;  // $6100-$6107 after the run
        std::string log;   // changes seen, from $6200
    };
    const Case cases[] = {
        {{"A@2"}, 5, "6100: FF FF FF FF FF DF FF FF", "6200: 05 DF 00 00"},
        {{"A@2+1"}, 5, "6100: FF FF FF FF FF FF FF FF", "6200: 05 DF 05 FF"},
        {{"a@1+2"}, 5, "6100: FF FF FF FF FF FF FF FF", "6200: 05 DF 05 FF"},
        {{"!@1"}, 4, "6100: FF BF FF FF FF FF FF FE", ""},  // with SHIFT
        {{"SPACE@1+1", "RETURN@3+1"}, 6, "6100: FF FF FF FF FF FF FF FF", "6200: 04 FE 04 FF"},
        // Frame and hold at the top of their range: held to the end, or never pressed.
        {{"A@2+2147483647"}, 5, "6100: FF FF FF FF FF DF FF FF", "6200: 05 DF 00 00"},
        {{"A@2147483647+2147483647"}, 3, "6100: FF FF FF FF FF FF FF FF", "6200: 00 00 00 00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--dir", keys, "--frames", std::to_string(c.frames), "--dump", "6100:8",
                                         "--dump", "6200:4"};
        for (const auto& k : c.keys) {
            args.push_back("--key");
            args.push_back(k);
        }
        const outcome o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(dump_line(o.out, "6100"), c.rows) << c.keys[0];
        if (!c.log.empty()) {
            EXPECT_EQ(dump_line(o.out, "6200"), c.log) << c.keys[0];
        }
    }
}

TEST(Runner, TypedTextFollowsTheTypingRhythm) {
    const auto typed = [&](const std::string& text, int frames) {
        const outcome o = run({"--dir", keys, "--frames", std::to_string(frames), "--type", text, "--dump", "6100:8",
                               "--dump", "6200:10"});
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    // Each key goes down for six 20 ms frames (more than 100 ms), then six up.
    EXPECT_EQ(dump_line(typed("A@0", 6), "6100"), "6100: FF FF FF FF FF DF FF FF");
    EXPECT_EQ(dump_line(typed("A@0", 7), "6100"), "6100: FF FF FF FF FF FF FF FF");
    EXPECT_EQ(dump_line(typed("AB@0", 18), "6200"), "6200: 05 DF 05 FF 04 FB 00 00 00 00");
    EXPECT_EQ(dump_line(typed("AB@0", 12), "6200"), "6200: 05 DF 05 FF 00 00 00 00 00 00");
    EXPECT_EQ(dump_line(typed("AB@3", 30), "6200"), "6200: 05 DF 05 FF 04 FB 04 FF 00 00");
    // A line feed types CNT (lower-case letters, which have no key, are refused).
    EXPECT_EQ(dump_line(typed("\\n@0", 10), "6200"), "6200: 06 DF 06 FF 00 00 00 00 00 00");
}

TEST(Runner, CartridgeFromTheOptionOrTheDefaultFile) {
    scratch dir;
    fs::copy_file(fs::path(COPY_DIR) / "to770.rom", dir.path / "to770.rom");
    const std::string expected = "6100: C3 A7 10 01 54 45 53 54 20 43 41 52 54 52 49 44";

    const outcome none = run({"--dir", dir.path.string(), "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(dump_line(none.out, "6100"), "6100: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

    const outcome given = run({"--dir", dir.path.string(), "--cart", CART_FILE, "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(dump_line(given.out, "6100"), expected);

    fs::create_directory(dir.path / "memo7");
    fs::copy_file(CART_FILE, dir.path / "memo7" / "basic128.m7");
    const outcome by_default = run({"--dir", dir.path.string(), "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(by_default.status, 0) << by_default.err;
    EXPECT_EQ(dump_line(by_default.out, "6100"), expected);
}

TEST(Runner, CassetteAndDiskThroughTheirOptions) {
    scratch tmp;
    std::vector<char> tape(150);
    for (size_t i = 0; i < tape.size(); ++i)
        tape[i] = static_cast<char>(i + 1);
    std::ofstream(tmp.path / "t.k7", std::ios::binary).write(tape.data(), static_cast<std::streamsize>(tape.size()));
    const outcome k7 = run({"--dir", K7_DIR, "--k7", (tmp.path / "t.k7").string(), "--frames", "3", "--dump",
                            "6080:4", "--dump", "6100:4", "--dump", "6190:8"});
    ASSERT_EQ(k7.status, 0) << k7.err;
    EXPECT_EQ(dump_line(k7.out, "6080"), "6080: 00 97 80 AA") << "151 bytes, then status $80";
    EXPECT_EQ(dump_line(k7.out, "6100"), "6100: 01 02 03 04");
    EXPECT_EQ(dump_line(k7.out, "6190"), "6190: 91 92 93 94 95 96 FF 00");

    std::vector<uint8_t> image = media_test::full_image();
    image[media_test::at(1, 3) + 9] ^= 0x80;
    std::ofstream(tmp.path / "d.sap", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const outcome sap =
        run({"--dir", DISK_DIR, "--sap", (tmp.path / "d.sap").string(), "--frames", "3", "--dump", "6090:16"});
    ASSERT_EQ(sap.status, 0) << sap.err;
    EXPECT_EQ(dump_line(sap.out, "6090"), "6090: 00 00 01 08 01 01 01 10 00 00 00 44 01 01 00 00");

    // With a disk in drive 1 too, its drive check succeeds.
    const outcome two = run({"--dir", DISK_DIR, "--sap", (tmp.path / "d.sap").string(), "--sap1",
                             (tmp.path / "d.sap").string(), "--frames", "3", "--dump", "6090:16"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(dump_line(two.out, "6090"), "6090: 00 00 01 08 01 01 00 00 00 00 00 44 01 01 00 00");
}

TEST(Runner, SoundIsWrittenAsWave) {
    scratch tmp;
    const std::string wav = (tmp.path / "s.wav").string();
    const outcome o = run({"--dir", SOUND_DIR, "--frames", "10", "--wav", wav});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string w = slurp(wav);
    ASSERT_EQ(w.size(), 44u + 10 * 882);
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(w[at]) | static_cast<uint8_t>(w[at + 1]) << 8 |
                                     static_cast<uint8_t>(w[at + 2]) << 16 | static_cast<uint8_t>(w[at + 3]) << 24);
    };
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u32(20), 0x00010001u) << "PCM, mono";
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u32(32), 0x00080001u) << "1 byte a frame, 8 bits";
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 10u * 882);

    // A square wave of about 1000 cycles a half: some 44 samples at 44100 Hz.
    int changes = 0;
    for (size_t i = 45 + 882; i < w.size() - 882; ++i) {
        const int s = static_cast<uint8_t>(w[i]);
        ASSERT_TRUE(s == 0 || s == 128) << i << ": " << s;
        changes += w[i] != w[i - 1];
    }
    EXPECT_GT(changes, 8 * 882 / 60);
    EXPECT_LT(changes, 8 * 882 / 30);
}

TEST(Runner, TraceHasOneLinePerInstruction) {
    scratch tmp;
    const std::string trace = (tmp.path / "t.txt").string();
    const outcome o = run({"--dir", video, "--frames", "1", "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    const std::regex lds("E800 .*LDS .*7F00 .* S=0000 .* 0");
    const std::regex lda("E804 .*LDA .* S=7F00 .* 4");
    EXPECT_TRUE(std::regex_match(first, lds)) << first;
    EXPECT_TRUE(std::regex_match(second, lda)) << second;
    int lines = 2;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_GT(lines, 19968 / 20) << "a frame holds thousands of instructions";
}

TEST(Runner, BenchReportsSpeed) {
    const outcome o = run({"--dir", video, "--frames", "30", "--bench"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_search(o.out, std::regex("30 frames in [0-9.]+ s: [0-9.]+ frames/s, [0-9.]+ emulated MHz, "
                                                    "[0-9]+ emulated cycles")))
        << o.out;
}

TEST(Runner, ExitStatuses) {
    scratch empty;
    const outcome no_rom = run({"--dir", empty.path.string(), "--frames", "1"});
    EXPECT_EQ(no_rom.status, 1);
    EXPECT_EQ(no_rom.err, "Erreur: impossible de trouver to770.rom\n");

    const outcome missing_cart = run({"--dir", video, "--cart", (empty.path / "none.m7").string()});
    EXPECT_EQ(missing_cart.status, 1);
    EXPECT_NE(missing_cart.err.find("none.m7"), std::string::npos);
    const outcome bad_sap = run({"--dir", video, "--sap", CART_FILE});
    EXPECT_EQ(bad_sap.status, 1);
    EXPECT_NE(bad_sap.err.find("Erreur: mauvais format de fichier."), std::string::npos);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"},
          {"--key", "NOKEY@1"}, {"--key", "A"}, {"--key", "A@1+0"}, {"--type", "RUN"}, {"--dump", "6100"},
          {"--dump", "10000:1"}, {"stray"}}) {
        const outcome o = run(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_NE(o.err.find("usage: to7-headless"), std::string::npos) << args[0];
        EXPECT_EQ(o.out, "");
    }
}

TEST(Runner, TextWithCharactersWithoutAKeyIsRefused) {
    for (const auto& [text, named] : {std::pair<std::string, std::string>{"run@0", "'r'"}, {"RUN{@3", "'{'"},
                                      {"A\xff@0", "\\xFF"}}) {
        const outcome o = run({"--type", text, "--frames", "1"});
        EXPECT_EQ(o.status, 2) << text;
        EXPECT_NE(o.err.find("no key for the character " + named), std::string::npos) << o.err;
    }
    const outcome ok = run({"--dir", keys, "--type", "RUN\\n@0", "--frames", "1"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST(Runner, GoneWorkingDirectoryIsReportedNotACrash) {
    scratch gone;
    const fs::path cwd = gone.path / "here";
    fs::create_directory(cwd);
    const std::string cmd = "cd " + quoted(cwd.string()) + " && rmdir " + quoted(cwd.string()) + " && " +
                            quoted(RUNNER) + " --frames 1 --png shot.png 2>" + quoted((gone.path / "err").string());
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(slurp(gone.path / "err").find("the working directory cannot be found"), std::string::npos);
}
