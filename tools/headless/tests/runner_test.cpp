// to7-headless run as a program on test ROMs: its picture, sound, memory
// dump, keys, typing, trace and exit statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "media/tests/sap_fixture.h"
#include "tools/headless/tests/runner_support.h"

namespace {

using namespace runner_test;

// The default folder is worked out again at each call. Only the test of relative names passes
// another one.
run_result run(const std::vector<std::string>& args, const fs::path& cwd = fs::current_path()) {
    return run_program(RUNNER, args, cwd);
}

// The dump lines of the runner's output, keyed by their address text.
std::string dump_line(const std::string& out, const std::string& address) {
    // Takes the first place where the address and a colon stand together, up to but not including
    // the line feed. If no line feed follows, the count is larger than what is left and substr
    // stops at the end. An address that was not dumped gives an empty string, so the comparison
    // with the expected line fails.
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
    const run_result o = run({"--dir", video, "--frames", "20", "--png", (tmp.path / "p.png").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    picture pic;
    ASSERT_TRUE(read_png((tmp.path / "p.png").string(), pic));
    // The size has to be asserted before any pixel is read, because at() does not check its
    // indexes: (319, 199) needs all 320 by 200 pixels.
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 200);
    const rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, white{255, 255, 255};
    const rgb cyan{0, 255, 255}, magenta{255, 0, 255};
    struct probe {
        int x, y;
        rgb colour;
    };
    // Several probes sit on either side of a colour edge: columns 3 and 4, 7 and 8, 311 and 312,
    // rows 99 and 100. A picture shifted by one pixel fails at one of them even if its colours are
    // right.
    for (const probe p : {probe{0, 0, red}, {3, 0, red}, {4, 0, blue}, {7, 0, blue}, {8, 0, red}, {316, 99, blue},
                          {0, 100, green}, {5, 100, white}, {296, 199, green}, {311, 199, white}, {312, 199, cyan}, {319, 199, magenta}}) {
        const rgb c = pic.at(p.x, p.y);
        EXPECT_EQ(c, p.colour) << p.x << "," << p.y << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST(Runner, RelativeOutputNamesStayWhereTheRunnerStarted) {
    scratch tmp;
    // The runner starts in the scratch folder while --dir names another one, so the two checks
    // below tell which of them a bare file name is resolved against.
    const run_result o = run({"--dir", video, "--frames", "1", "--png", "rel.png"}, tmp.path);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(tmp.path / "rel.png"));
    EXPECT_FALSE(fs::exists(fs::path(video) / "rel.png"));
}

TEST(Runner, MachineWithoutTheControllerRomSaysSoAndRuns) {
    // The missing controller ROM is only a notice: it goes to the standard output, the error
    // stream stays empty and the status is 0. The second run uses a folder with both ROMs to show
    // that the notice then disappears.
    const run_result o = run({"--dir", video, "--frames", "1"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Erreur: impossible de trouver cd90-640.rom\n");
    EXPECT_EQ(o.err, "");

    const run_result both = run({"--dir", DISK_DIR, "--frames", "1"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, "") << "both ROMs present: nothing to say";
}

TEST(Runner, MemoryDumpLines) {
    // A plain length is decimal and $ marks a hexadecimal one. So 20 gives a line of 16 bytes and
    // one of 4, while $18 is 24 and gives 16 and 8.
    const run_result o = run({"--dir", video, "--frames", "20", "--dump", "6100:20", "--dump", "FFF8:$18"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dump_line(o.out, "6100"), "6100: 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(dump_line(o.out, "6110"), "6110: 00 00 00 00");
    // Wraps past $FFFF; the reset vector sits at the end of the first line.
    EXPECT_EQ(dump_line(o.out, "FFF8"), "FFF8: FF FF FF FF FF FF E8 00 00 00 00 00 00 00 00 00");
    // The 16 bytes from $FFF8 end at $0007 after the wrap, so the next line is labelled 0008 and
    // holds the remaining 8.
    EXPECT_EQ(dump_line(o.out, "0008"), "0008: 00 00 00 00 00 00 00 00");
}

TEST(Runner, KeysArePressedAndReleasedAtTheirFrames) {
    struct Case {
        std::vector<std::string> keys;
        int frames;
        std::string rows;  // $6100-$6107 after the run
        std::string log;   // changes seen, from $6200
    };
    // A pressed key clears a bit in its row: A turns row 5 from FF to DF. The log holds pairs of
    // row and new value, so 05 DF 05 FF is A going down and up again. Without +n the key stays
    // down to the end of the run. In the last case 2 + 2147483647 is more than a 32-bit int can
    // hold, and the key must still be down.
    const Case cases[] = {
        {{"A@2"}, 5, "6100: FF FF FF FF FF DF FF FF", "6200: 05 DF 00 00"},
        {{"A@2+1"}, 5, "6100: FF FF FF FF FF FF FF FF", "6200: 05 DF 05 FF"},
        {{"a@1+2"}, 5, "6100: FF FF FF FF FF FF FF FF", "6200: 05 DF 05 FF"},
        {{"!@1"}, 4, "6100: FF BF FF FF FF FF FF FE", ""},  // with SHIFT
        {{"SPACE@1+1", "RETURN@3+1"}, 6, "6100: FF FF FF FF FF FF FF FF", "6200: 04 FE 04 FF"},
        // A hold at the top of its range: held to the end.
        {{"A@2+2147483647"}, 5, "6100: FF FF FF FF FF DF FF FF", "6200: 05 DF 00 00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--dir", keys, "--frames", std::to_string(c.frames), "--dump", "6100:8",
                                         "--dump", "6200:4"};
        // Each key gets a --key of its own, since the option may be repeated. The SPACE and RETURN
        // case depends on it.
        for (const auto& k : c.keys) {
            args.push_back("--key");
            args.push_back(k);
        }
        const run_result o = run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(dump_line(o.out, "6100"), c.rows) << c.keys[0];
        // The four bytes dumped from $6200 hold two changes. The SHIFT case leaves its log empty
        // and is checked by its rows alone; for SPACE then RETURN, the log shows only SPACE going
        // down and up.
        if (!c.log.empty()) {
            EXPECT_EQ(dump_line(o.out, "6200"), c.log) << c.keys[0];
        }
    }
}

TEST(Runner, TypedTextFollowsTheTypingRhythm) {
    // This helper returns the output, so it checks the status with EXPECT: the ASSERT macros
    // return without a value and would not compile here.
    const auto typed = [&](const std::string& text, int frames) {
        const run_result o = run({"--dir", keys, "--frames", std::to_string(frames), "--type", text, "--dump", "6100:8",
                               "--dump", "6200:10"});
        EXPECT_EQ(o.status, 0) << o.err;
        return o.out;
    };
    // Each key goes down for six 20 ms frames (more than 100 ms), then six up.
    EXPECT_EQ(dump_line(typed("A@0", 6), "6100"), "6100: FF FF FF FF FF DF FF FF");
    // Frames 0 to 5 hold the key down and frame 6 is the first with it up, so a run of 7 frames is
    // the shortest that sees the release.
    EXPECT_EQ(dump_line(typed("A@0", 7), "6100"), "6100: FF FF FF FF FF FF FF FF");
    // B follows A by 12 frames: A is down from frame 0, up from 6, and B is down from 12. A run of
    // 18 frames ends while B is still held, so the log has no release for it, and a run of 12 ends
    // before B goes down.
    EXPECT_EQ(dump_line(typed("AB@0", 18), "6200"), "6200: 05 DF 05 FF 04 FB 00 00 00 00");
    EXPECT_EQ(dump_line(typed("AB@0", 12), "6200"), "6200: 05 DF 05 FF 00 00 00 00 00 00");
    // Starting at frame 3, A is released at 9, B goes down at 15 and up at 21, so 30 frames leave
    // room for all four changes.
    EXPECT_EQ(dump_line(typed("AB@3", 30), "6200"), "6200: 05 DF 05 FF 04 FB 04 FF 00 00");
    // A line feed types CNT (lower-case letters, which have no key, are refused).
    EXPECT_EQ(dump_line(typed("\\n@0", 10), "6200"), "6200: 06 DF 06 FF 00 00 00 00 00 00");
}

TEST(Runner, CartridgeFromTheOptionOrTheDefaultFile) {
    scratch dir;
    // The folder starts with the ROM and no cartridge, and the default file is added only for the
    // last run. The order matters: with that file already there, the run with --cart could pass
    // without its option being read.
    fs::copy_file(fs::path(COPY_DIR) / "to770.rom", dir.path / "to770.rom");
    const std::string expected = "6100: C3 A7 10 01 54 45 53 54 20 43 41 52 54 52 49 44";

    const run_result none = run({"--dir", dir.path.string(), "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(dump_line(none.out, "6100"), "6100: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

    const run_result given = run({"--dir", dir.path.string(), "--cart", CART_FILE, "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(dump_line(given.out, "6100"), expected);

    fs::create_directory(dir.path / "memo7");
    fs::copy_file(CART_FILE, dir.path / "memo7" / "basic128.m7");
    const run_result by_default = run({"--dir", dir.path.string(), "--frames", "2", "--dump", "6100:16"});
    ASSERT_EQ(by_default.status, 0) << by_default.err;
    EXPECT_EQ(dump_line(by_default.out, "6100"), expected);
}

TEST(Runner, CassetteAndDiskThroughTheirOptions) {
    scratch tmp;
    // Byte i holds i + 1, so a value read back tells its place on the tape. The 150 values run
    // from $01 to $96.
    std::vector<char> tape(150);
    for (size_t i = 0; i < tape.size(); ++i)
        tape[i] = static_cast<char>(i + 1);
    std::ofstream(tmp.path / "t.k7", std::ios::binary).write(tape.data(), static_cast<std::streamsize>(tape.size()));
    const run_result k7 = run({"--dir", K7_DIR, "--k7", (tmp.path / "t.k7").string(), "--frames", "3", "--dump",
                            "6080:4", "--dump", "6100:4", "--dump", "6190:8"});
    ASSERT_EQ(k7.status, 0) << k7.err;
    EXPECT_EQ(dump_line(k7.out, "6080"), "6080: 00 97 80 AA") << "151 bytes, then status $80";
    EXPECT_EQ(dump_line(k7.out, "6100"), "6100: 01 02 03 04");
    // $6190 is $90, or 144, bytes after $6100, so it holds the 145th byte, $91. The tape's last
    // byte, $96, lands at $6195. The place after it holds FF, and the count of 151 at $6081 is one
    // more than the tape's length.
    EXPECT_EQ(dump_line(k7.out, "6190"), "6190: 91 92 93 94 95 96 FF 00");

    std::vector<uint8_t> image = media_test::full_image();
    // One bit is changed in the sector found for (1, 3), so that reading it has an error to
    // report: $6093 is 08 here, and 00 in the raw image test, where there is no checksum.
    image[media_test::at(1, 3) + 9] ^= 0x80;
    std::ofstream(tmp.path / "d.sap", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const run_result sap =
        run({"--dir", DISK_DIR, "--sap", (tmp.path / "d.sap").string(), "--frames", "3", "--dump", "6090:16"});
    ASSERT_EQ(sap.status, 0) << sap.err;
    EXPECT_EQ(dump_line(sap.out, "6090"), "6090: 00 00 01 08 01 01 01 10 00 00 00 44 01 01 00 00");

    // With a disk in drive 1 too, its drive check succeeds.
    const run_result two = run({"--dir", DISK_DIR, "--sap", (tmp.path / "d.sap").string(), "--sap1",
                             (tmp.path / "d.sap").string(), "--frames", "3", "--dump", "6090:16"});
    ASSERT_EQ(two.status, 0) << two.err;
    // Compared with the run that has one disk, only $6096 and $6097 change, from 01 10 to 00 00.
    // The same image file serves both drives.
    EXPECT_EQ(dump_line(two.out, "6090"), "6090: 00 00 01 08 01 01 00 00 00 00 00 44 01 01 00 00");
}

// A raw image of both faces through --sap: face 0 in drive 0, face 1 in
// drive 1, no checksum to fail.
TEST(Runner, TwoFaceRawDiskFillsBothDrives) {
    scratch tmp;
    // 327680 bytes are two faces of 163840, or 1280 sectors of 256 bytes. The number stored in a
    // sector is a single byte, so it starts again from 0 at sector 256; the sectors checked below
    // come well before that.
    std::vector<char> raw(327680);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i / 256);  // each sector numbered by its place
    std::ofstream(tmp.path / "d.fd", std::ios::binary).write(raw.data(), static_cast<std::streamsize>(raw.size()));
    const run_result fd = run({"--dir", DISK_DIR, "--sap", (tmp.path / "d.fd").string(), "--frames", "3", "--dump",
                            "6090:8", "--dump", "6200:2", "--dump", "6300:2"});
    ASSERT_EQ(fd.status, 0) << fd.err;
    EXPECT_EQ(dump_line(fd.out, "6090"), "6090: 00 00 00 00 01 01 00 00")
        << "both reads, the write refused (read-only), then drive 1 is there";
    // With 16 sectors in a track, track 1 sector 2 comes after 16 + 1 = 17 others, and 17 is $11.
    // The sector read to $6300 is the next one, $12.
    EXPECT_EQ(dump_line(fd.out, "6200"), "6200: 11 11") << "track 1 sector 2: the 18th sector";
    EXPECT_EQ(dump_line(fd.out, "6300"), "6300: 12 12");

    // 1000 bytes is the size of neither one face nor two, so the image is refused with status 1
    // and a message that gives both accepted sizes.
    std::ofstream(tmp.path / "short.fd", std::ios::binary).write(raw.data(), 1000);
    const run_result bad = run({"--dir", DISK_DIR, "--sap", (tmp.path / "short.fd").string(), "--frames", "1"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("163840 ou 327680 octets"), std::string::npos) << bad.err;
}

// The tape is read-only unless --k7-writable says otherwise, and a loaded
// state, whatever it asks, follows the same setting.
TEST(Runner, TapeIsRecordedOntoOnlyWhenAskedAndAStateFollowsTheSetting) {
    scratch tmp;
    const fs::path tape = tmp.path / "t.k7";
    const std::string state = (tmp.path / "s.sta").string();
    const std::string written(16, 'W');
    // The ROM records 16 bytes; the dump says how many went through and the
    // last status ($80: refused).
    const auto recorded = [&](std::vector<std::string> extra) {
        // Opening the file for writing empties it, so each call starts with a blank tape and what
        // is read back at the end comes from this run alone.
        std::ofstream(tape, std::ios::binary).flush();
        std::vector<std::string> args = {"--dir", K7_WRITE_DIR, "--bench", "--frames", "3", "--dump", "6080:2"};
        args.insert(args.end(), extra.begin(), extra.end());
        const run_result o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        // The pair joins what the ROM saw with what reached the file. A write reported as done but
        // never stored, or stored though reported as refused, fails the comparison either way.
        return std::pair{dump_line(o.out, "6080"), slurp(tape)};
    };
    using result = std::pair<std::string, std::string>;
    EXPECT_EQ(recorded({"--k7", tape.string()}), (result{"6080: 00 80", ""}));
    // The first byte, $10, is the count of 16 bytes written, and the 00 after it is the status of
    // a write that was accepted.
    EXPECT_EQ(recorded({"--k7", tape.string(), "--k7-writable"}), (result{"6080: 10 00", written}));

    // A state saved before the first frame with the tape writable.
    std::ofstream(tape, std::ios::binary).flush();
    // With no frames run, the ROM has not recorded anything yet when the state is saved. The runs
    // that load it still have all 16 bytes to write, which shows the setting in force after the
    // load.
    const run_result saved = run({"--dir", K7_WRITE_DIR, "--frames", "0", "--k7", tape.string(), "--k7-writable",
                               "--save-state", state + "@0"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // No --k7 is given here: the tape's name comes from the state. The state was saved with a
    // writable tape, yet the write is refused until the option is given again.
    EXPECT_EQ(recorded({"--load-state", state}), (result{"6080: 00 80", ""}));
    EXPECT_EQ(recorded({"--load-state", state, "--k7-writable"}), (result{"6080: 10 00", written}));

    // Only a .k7 is recorded onto: asked for another file, the runner says so.
    const fs::path notes = tmp.path / "notes.txt";
    std::ofstream(notes) << "keep\n";
    const run_result other = run({"--dir", K7_WRITE_DIR, "--frames", "3", "--k7", notes.string(), "--k7-writable"});
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("--k7-writable"), std::string::npos) << other.err;
    EXPECT_EQ(slurp(notes), "keep\n");
}

// Every reader opens without waiting and takes only a regular file.
TEST(Runner, FifoFolderOrDeviceGivenAsAnInputIsRefusedAtOnce) {
    scratch tmp;
    // Nothing opens the other end of this FIFO, so a plain open for reading would wait for ever.
    // /dev/zero, used below, is the opposite case: it opens at once but has no end to read up to.
    ASSERT_EQ(mkfifo((tmp.path / "fifo").c_str(), 0600), 0);
    fs::create_directory(tmp.path / "folder");
    for (const char* option : {"--k7", "--sap", "--sap1", "--cart", "--load-state"}) {
        for (const std::string& name : {(tmp.path / "fifo").string(), (tmp.path / "folder").string(),
                                       std::string("/dev/zero")}) {
            // Each of the five options is tried with each of the three names in a run of its own,
            // so a refusal can only concern the name under test.
            const run_result o = run({"--dir", DISK_DIR, "--frames", "1", option, name});
            EXPECT_EQ(o.status, 1) << option << " " << name;
            EXPECT_NE(o.err.find(name + ": Erreur: ce n'est pas un fichier ordinaire."), std::string::npos)
                << option << " " << name << ": " << o.err;
        }
    }
}

TEST(Runner, SoundIsWrittenAsWave) {
    scratch tmp;
    const std::string wav = (tmp.path / "s.wav").string();
    const run_result o = run({"--dir", SOUND_DIR, "--frames", "10", "--wav", wav});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string w = slurp(wav);
    // 44 bytes of header, then 882 one-byte samples a frame: 44100 samples a second over 20 ms.
    // Ten frames make 8820 samples and a file of 8864 bytes.
    ASSERT_EQ(w.size(), 44u + 10 * 882);
    // Reads a little-endian value: 44100 is $AC44 and is stored as 44 AC 00 00. Each char goes
    // through uint8_t first, because a signed char such as $AC would otherwise spread its sign
    // over the higher bytes.
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(w[at]) | static_cast<uint8_t>(w[at + 1]) << 8 |
                                     static_cast<uint8_t>(w[at + 2]) << 16 | static_cast<uint8_t>(w[at + 3]) << 24);
    };
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    // The RIFF size leaves out the tag and the size field themselves: 8864 - 8 = 8856.
    EXPECT_EQ(u32(4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    // Two 16-bit fields are read as one number: the format is the low half and the channel count
    // the high half. The check at offset 32 does the same with the bytes per sample frame and the
    // bits per sample.
    EXPECT_EQ(u32(20), 0x00010001u) << "PCM, mono";
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u32(32), 0x00080001u) << "1 byte a frame, 8 bits";
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(u32(40), 10u * 882);

    // A square wave of about 1000 cycles a half: some 44 samples at 44100 Hz.
    int changes = 0;
    // Skips the first and last frames and keeps the 8 between them. It starts one sample late so
    // that w[i - 1] belongs to the same stretch and never to the header.
    for (size_t i = 45 + 882; i < w.size() - 882; ++i) {
        const int s = static_cast<uint8_t>(w[i]);
        ASSERT_TRUE(s == 0 || s == 128) << i << ": " << s;
        changes += w[i] != w[i - 1];
    }
    // 8 * 882 = 7056 samples with a change about every 44 make some 160 changes. The bounds work
    // out at 117 and 235, which leaves room for rounding but not for a tone of half or double the
    // pitch.
    EXPECT_GT(changes, 8 * 882 / 60);
    EXPECT_LT(changes, 8 * 882 / 30);
}

TEST(Runner, TraceHasOneLinePerInstruction) {
    scratch tmp;
    const std::string trace = (tmp.path / "t.txt").string();
    const run_result o = run({"--dir", video, "--frames", "1", "--trace", trace});
    ASSERT_EQ(o.status, 0) << o.err;
    std::ifstream in(trace);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // Each line shows the registers before its instruction runs: S is still 0000 on the LDS line
    // and 7F00 on the next. The last number goes from 0 to 4 in between. regex_match needs the
    // whole line to fit, so nothing may follow that number.
    const std::regex lds("E800 .*LDS .*7F00 .* S=0000 .* 0");
    const std::regex lda("E804 .*LDA .* S=7F00 .* 4");
    EXPECT_TRUE(std::regex_match(first, lds)) << first;
    EXPECT_TRUE(std::regex_match(second, lda)) << second;
    // The two lines read above are already counted. The bound below works out at 998.
    int lines = 2;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_GT(lines, 19968 / 20) << "a frame holds thousands of instructions";
}

TEST(Runner, BenchReportsSpeed) {
    const run_result o = run({"--dir", video, "--frames", "30", "--bench"});
    ASSERT_EQ(o.status, 0) << o.err;
    // A search and not a full match, because this ROM folder also makes the runner print its
    // notice about the missing controller ROM.
    EXPECT_TRUE(std::regex_search(o.out, std::regex("30 frames in [0-9.]+ s: [0-9.]+ frames/s, [0-9.]+ times real "
                                                    "speed, [0-9]+ emulated cycles")))
        << o.out;
}

// --help lists every option on a line of its own, with what it does.
TEST(Runner, HelpListsEachOptionOnALine) {
    const run_result o = run({"--help"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* option : {"--dir", "--cart", "--k7", "--k7-writable", "--sap", "--sap1", "--frames", "--key",
                               "--type", "--png", "--wav", "--dump", "--trace", "--bench", "--save-state",
                               "--load-state", "--debug", "--debug-script", "--symbols", "--help"}) {
        // The line must begin with two spaces and the option, then perhaps an argument in
        // capitals, then a description that starts with a small letter and has at least six
        // characters. A space has to follow the option, so the line of --k7-writable cannot pass
        // for that of --k7.
        const std::regex line(std::string("\n  ") + option + "( [A-Z@:.\\[\\]+]+)? +[a-z][^\n]{5,}\n");
        EXPECT_TRUE(std::regex_search(o.out, line)) << option << "\n" << o.out;
    }
    size_t longest = 0;
    // Measures from one line feed to the next, leaving the line feed out. Text after the last one
    // is not measured.
    for (size_t at = 0, end; (end = o.out.find('\n', at)) != std::string::npos; at = end + 1)
        longest = std::max(longest, end - at);
    EXPECT_LE(longest, 120u) << o.out;
}

TEST(Runner, ExitStatuses) {
    scratch empty;
    // Status 1 is for files that are missing or unfit, and status 2, further down, is for a
    // command line that makes no sense.
    const run_result no_rom = run({"--dir", empty.path.string(), "--frames", "1"});
    EXPECT_EQ(no_rom.status, 1);
    EXPECT_EQ(no_rom.err, "Erreur: impossible de trouver to770.rom\n");

    const run_result missing_cart = run({"--dir", video, "--cart", (empty.path / "none.m7").string()});
    EXPECT_EQ(missing_cart.status, 1);
    EXPECT_NE(missing_cart.err.find("none.m7"), std::string::npos);
    // The cartridge file exists but is no disk image, so the message is about the format, unlike
    // the missing cartridge above, which is reported by name.
    const run_result bad_sap = run({"--dir", video, "--sap", CART_FILE});
    EXPECT_EQ(bad_sap.status, 1);
    EXPECT_NE(bad_sap.err.find("Erreur: mauvais format de fichier."), std::string::npos);

    // The refusal comes from the arguments alone: a.sap and b.sap are not created here, yet the
    // status is 2 and not the 1 of a file that cannot be read. The cases cover a missing value, a
    // bad number, a hold of 0, an address above $FFFF and an option given twice.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"},
          {"--key", "NOKEY@1"}, {"--key", "A"}, {"--key", "A@1+0"}, {"--type", "RUN"}, {"--dump", "6100"},
          {"--dump", "10000:1"}, {"stray"}, {"--symbols", "x.sym"}, {"--sap", "a.sap", "--sap", "b.sap"},
          {"--sap1", "a.sap", "--sap1", "b.sap"}}) {
        const run_result o = run(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_NE(o.err.find("usage: to7-headless"), std::string::npos) << args[0];
        EXPECT_EQ(o.out, "");
    }
}

// What the run would never do is an error, not a silent success.
TEST(Runner, FramesOutsideTheRunAreErrors) {
    scratch tmp;
    const std::string state = (tmp.path / "s.sta").string(), later = (tmp.path / "later.sta").string();
    // The cases that load a state need this one, saved at frame 10, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(run({"--dir", keys, "--bench", "--frames", "10", "--save-state", state + "@10"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // A run of 5 frames has frames 0 to 4, so a key at frame 5 is already too late. A state may be
    // saved at the end of the run, after the last frame, so there the first refused number is 6.
    const Case cases[] = {
        {{"--key", "A@2147483647+1"}, "--key: the frame lies past the run's last frame: 2147483647"},
        {{"--key", "A@5", "--frames", "5"}, "--key: the frame lies past the run's last frame: 5"},
        {{"--type", "A@7", "--frames", "5"}, "--type: the frame lies past the run's last frame: 7"},
        {{"--save-state", later + "@6", "--frames", "5"}, "--save-state: the frame lies past the run's end"},
        {{"--load-state", state, "--frames", "9"}, "--frames 9 lies before the loaded state's frame 10"},
        {{"--load-state", state, "--frames", "20", "--save-state", later + "@9"},
         "--save-state frame 9 lies before the loaded state's frame 10"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--dir", keys, "--bench"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result o = run(args);
        EXPECT_EQ(o.status, 2) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("usage: to7-headless"), std::string::npos) << o.err;
        // The refusal has to come before anything is saved. The name is shared by several cases,
        // and the last run of this test is the first that may create it.
        EXPECT_FALSE(fs::exists(later)) << c.says;
    }
    // At the state's own frame, a run of no frames saves it again.
    const run_result same = run({"--dir", keys, "--load-state", state, "--frames", "10", "--save-state", later + "@10"});
    EXPECT_EQ(same.status, 0) << same.err;
    // The same bytes after a load and a save show that neither step loses or alters any part of
    // what the file holds.
    EXPECT_EQ(slurp(later), slurp(state));
}

// A text is typed whole, however long: the 129th character too.
TEST(Runner, LongTextIsTypedWhole) {
    // Each character takes 12 frames: the 129th goes down before frame 1536.
    std::string text(128, 'A');
    // The suffix belongs to the option and is not typed. By the rhythm of six frames down and six
    // up, B is held from frame 128 * 12 = 1536 to 1541, so a run of 1540 frames ends while it is
    // down.
    text.append("B@0");
    const run_result o = run({"--dir", keys, "--bench", "--frames", "1540", "--type", text, "--dump", "6100:8"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dump_line(o.out, "6100"), "6100: FF FF FF FF FB FF FF FF") << "B held";
}

TEST(Runner, TextWithCharactersWithoutAKeyIsRefused) {
    // The message names the first character without a key, so run gives 'r'. A byte that cannot be
    // printed appears as its hexadecimal code.
    for (const auto& [text, named] : {std::pair<std::string, std::string>{"run@0", "'r'"}, {"RUN{@3", "'{'"},
                                      {"A\xff@0", "\\xFF"}}) {
        const run_result o = run({"--type", text, "--frames", "1"});
        EXPECT_EQ(o.status, 2) << text;
        EXPECT_NE(o.err.find("no key for the character " + named), std::string::npos) << o.err;
    }
    const run_result ok = run({"--dir", keys, "--type", "RUN\\n@0", "--frames", "1"});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST(Runner, GoneWorkingDirectoryIsReportedNotACrash) {
    scratch gone;
    const fs::path cwd = gone.path / "here";
    fs::create_directory(cwd);
    // The shell enters the folder, removes it and only then starts the runner, which so begins in
    // a folder that no longer exists. The && stops the chain if either step fails, and the error
    // file lies one level up, where it can still be created.
    const std::string cmd = "cd " + quoted(cwd.string()) + " && rmdir " + quoted(cwd.string()) + " && " +
                            quoted(RUNNER) + " --frames 1 --png shot.png 2>" + quoted((gone.path / "err").string());
    // system returns a wait status and not an exit status, so it has to be taken apart first. A
    // runner ended by a signal would fail one of the two checks below.
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(slurp(gone.path / "err").find("the working directory cannot be found"), std::string::npos);
}

// Two options that fill one drive would drop an image without a word: a
// two-face .fd fills both drives, so it stands alone.
TEST(Runner, ATwoFaceImageWithASecondDiskIsAUsageError) {
    scratch tmp;
    const std::string two = (tmp.path / "two.fd").string(), one = (tmp.path / "one.sap").string();
    const auto put = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    put(two, std::vector<uint8_t>(2 * 163840, 0xE5));
    put(one, media_test::full_image());
    // Both orders are tried, since the two-face image clashes with the other disk whichever of the
    // two options names it.
    for (const auto& args : {std::vector<std::string>{"--sap", one, "--sap1", two},
                             std::vector<std::string>{"--sap", two, "--sap1", one}}) {
        std::vector<std::string> all = {"--dir", DISK_DIR, "--frames", "1"};
        all.insert(all.end(), args.begin(), args.end());
        const run_result o = run(all);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_NE(o.err.find("holds both faces and fills both drives"), std::string::npos) << o.err;
    }
    // The same image alone is accepted, which shows that the refusals above come from the second
    // disk and not from the image.
    EXPECT_EQ(run({"--dir", DISK_DIR, "--frames", "1", "--sap", two}).status, 0);
}

// --wav and --png are written beside their name and take it whole: a write
// cut short (here by a file-size limit) leaves the previous file as it was.
TEST(Runner, ACutWriteLeavesThePreviousSoundAndPicture) {
    scratch tmp;
    const std::string wav = (tmp.path / "s.wav").string(), png = (tmp.path / "p.png").string();
    for (const auto& [output, name] : {std::pair{"--wav", wav}, {"--png", png}}) {
        // A complete file is made first, to be the one that must survive. The second run asks for
        // 30 frames instead of 20, so a sound written over it would differ.
        ASSERT_EQ(run({"--dir", SOUND_DIR, "--bench", "--frames", "20", output, name}).status, 0);
        const std::string good = slurp(name);
        // The limit is 512 or 1024 bytes depending on the shell, so a file of no more than 1024
        // might be written whole and the test would prove nothing.
        ASSERT_GT(good.size(), 1024u);
        // Under 1 KB, whatever the shell's unit.
        const run_result o = run_program("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", RUNNER, "--dir",
                                                     SOUND_DIR, "--bench", "--frames", "30", output, name});
        EXPECT_EQ(o.status, 1) << output << o.err;
        EXPECT_EQ(slurp(name), good) << output;
        // Whatever the cut write had begun beside the name must be gone too. On the second pass
        // the sound from the first is still in the folder, so both names are allowed.
        for (const auto& entry : fs::directory_iterator(tmp.path))
            EXPECT_TRUE(entry.path() == wav || entry.path() == png) << "left beside: " << entry.path();
    }
}

// An output that is a FIFO or a device is refused before the run: it would
// block the runner or lose what it writes.
TEST(Runner, OutputsThatAreNoRegularFilesAreRefusedAtOnce) {
    scratch tmp;
    const std::string fifo = (tmp.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string output : {"--trace", "--wav", "--png"}) {
        for (const std::string& name : {fifo, std::string("/dev/null")}) {
            const run_result o = run({"--dir", video, "--frames", "1", output, name});
            EXPECT_EQ(o.status, 1) << output << " " << name;
            EXPECT_NE(o.err.find(name + ": not a regular file"), std::string::npos) << o.err;
        }
    }
    // --save-state takes a frame after its name, so it is tried apart from the others. Frame 1 is
    // within a run of 1 frame, and the status is therefore 1 for the file and not 2 for the usage.
    const run_result state = run({"--dir", video, "--frames", "1", "--save-state", fifo + "@1"});
    EXPECT_EQ(state.status, 1);
    EXPECT_NE(state.err.find("not a regular file"), std::string::npos) << state.err;
}
