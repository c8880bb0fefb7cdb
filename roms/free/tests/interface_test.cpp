// The machine's own monitor interface on our free ROMs: programs assembled
// from roms/free/tests/ call the entry points of $E800's table, use the
// work area and start as the machine starts them, on the whole machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/tests/sap_fixture.h"
#include "roms/free/tests/free_rom_support.h"

namespace {

using namespace free_rom_test;

// Arguments that put in the test cartridge of that name; callers append their own keys or disks to
// the list.
std::vector<std::string> cart(const char* name) { return {"--cart", (here / (std::string(name) + ".m7")).string()}; }

// Text cell (row, col) shows `ink` on `paper`.
void expect_cell(const outcome& o, int row, int col, int ink, int paper) {
    // cell() gives the background first, the reverse of this function's ink and paper.
    const auto [bg, fg] = o.cell(row, col);
    EXPECT_EQ(bg, colours[static_cast<size_t>(paper)]) << "background of " << row << "," << col;
    EXPECT_EQ(fg, colours[static_cast<size_t>(ink)]) << "foreground of " << row << "," << col;
}

TEST(MonitorInterface, PutcPrintsBAndActsOnTheControlCodes) {
    const outcome o = run(60, cart("putc"), dumps({"7F00:3"}));
    ASSERT_EQ(o.status, 0) << o.err;
    // The cartridge leaves $C3 here after its last character. The checks below need the whole
    // text, so the test stops if it is absent.
    ASSERT_EQ(o.byte(0x7F02), 0xC3) << "the text was not all sent\n" << o.screen();
    EXPECT_EQ(o.byte(0x7F00), 0) << "calls after which a register or the carry had changed";

    // Every sequence not served was taken whole: nothing else is drawn.
    std::vector<std::string> lines(25);
    lines[0] = "ROUGE";
    lines[5] = "    X Y   ICI";
    lines[6] = "ABCD";
    std::string want;
    for (const std::string& l : lines)
        want += l + "\n";
    EXPECT_EQ(o.screen(), want);

    expect_cell(o, 0, 0, WHITE, RED);
    expect_cell(o, 0, 4, WHITE, RED);
    EXPECT_EQ(o.cell(0, 5).first, colours[BLUE]) << "cleared in the colour of the time";
    expect_cell(o, 5, 10, GREEN, MAGENTA);
    expect_cell(o, 5, 4, GREEN, MAGENTA);
    EXPECT_EQ(o.cell(5, 5).first, colours[BLUE]) << "$09 moves over a cell without drawing";
    expect_cell(o, 6, 3, GREEN, MAGENTA);
    EXPECT_EQ(o.cell(6, 4).first, colours[MAGENTA]) << "$18 blanks to the end of the line";
    EXPECT_EQ(o.cell(6, 39).first, colours[MAGENTA]);
    EXPECT_EQ(o.cell(7, 0).first, colours[BLUE]);

    const int prc = o.byte(0x7F01);
    // The border colour is in bits 4 to 6, so $64 would give 6.
    EXPECT_EQ(prc >> 4 & 7, CYAN) << "the border";
    EXPECT_EQ(prc & 0x04, 0x04) << "not the half-tone";
    EXPECT_EQ(prc & 0x01, 0) << "the page the program saw is kept";

    // The bell: tens of milliseconds of tone, where a key's click has a dozen periods.
    int turns = 0;
    for (size_t i = 45; i < o.wav.size(); ++i)
        turns += (o.wav[i] == 0) != (o.wav[i - 1] == 0);
    EXPECT_GT(turns, 80) << "a beep";
}

TEST(MonitorInterface, KeyboardEntriesAnswerAtOnceWithAndWithoutAKey) {
    struct Case {
        std::vector<const char*> keys;
        int held, character;
    };
    // A letter alone comes out as a capital and with SHIFT as a small one. LEFT shows why two
    // results are kept: a key is down, yet there is no character.
    const Case cases[] = {
        {{}, 0, 0},
        {{"A"}, 1, 'A'},
        {{"RETURN"}, 1, 0x0D},
        {{"SHIFT_L", "A"}, 1, 'a'},
        {{"LEFT"}, 1, 0},  // a key that types nothing on this ROM
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = cart("keys");
        for (const char* k : c.keys) {
            args.push_back("--key");
            // Pressed at frame 40 for 40 frames, the keys are still down when the run ends at 70.
            args.push_back(std::string(k) + "@40+40");
        }
        const outcome o = run(70, args, dumps({"7F00:8"}));
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string what = c.keys.empty() ? "no key" : c.keys.back();
        EXPECT_EQ(o.byte(0x7F00), c.held) << what;
        EXPECT_EQ(o.byte(0x7F01), c.character) << what;
        const int calls = o.byte(0x7F02) << 8 | o.byte(0x7F03);
        // Ten calls or more show that the entries return at once and do not wait for a key.
        EXPECT_GE(calls, 10) << what << ": calls of both in a frame";
        EXPECT_EQ(o.byte(0x7F06), 1) << "RSCO: no printer";
        EXPECT_EQ(o.byte(0x7F07), 0) << "KBIN: no key";
    }
}

TEST(MonitorInterface, TimerHookCountsAtTheProgramsPeriodAndRtsComesBackToThePrompt) {
    const std::string help = "HELP\\n";
    const int type_at = 100;
    // Starting to type at frame 100 leaves the program time to count its 50 frames and return.
    const outcome o = run(type_at + 12 * 5 + 40, cart("timer") + std::vector<std::string>{"--type", help + "@" + std::to_string(type_at)},
                          dumps({"7F00:5", "6019:1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    // 50 frames of 19968 cycles at one interrupt each 500 cycles and the few
    // an interrupt waits for the instruction under way.
    const int ticks = o.byte(0x7F03) << 8 | o.byte(0x7F04);
    // 50 x 19968 / 500 is 1996.8, hence the upper limit. The lower one allows an average of 512
    // cycles between interrupts, 12 more than the period.
    EXPECT_GE(ticks, 1950);
    EXPECT_LE(ticks, 2000);
    EXPECT_EQ(o.byte(0x7F02) & 0x20, 0x20) << "the hook is entered with A = STATUS";
    EXPECT_EQ(o.byte(0x6019) & 0x20, 0) << "the monitor took the timer back";

    // The screen as the program left it, the command line below its text, and
    // the keyboard read again.
    EXPECT_EQ(o.line(0), "RETOUR");
    EXPECT_EQ(o.line(1), "> HELP");
    EXPECT_EQ(o.line(2), R"(LOADM"CASS:",,R  charge et lance)");
}

TEST(MonitorInterface, DkcomReadsSectorsAndRefusesWhatItDoesNotServe) {
    scratch tmp;
    spit(tmp.path / "d.sap", media_test::full_image());
    const std::vector<std::string> disk = {"--sap", (tmp.path / "d.sap").string()};
    const outcome o = run(40, cart("disk") + disk, dumps({"7F00:9", "7000:256", "7100:256", "7200:1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    // Carry and status alternate: 0, $00 for a read that worked, 1, $10 for a refusal. The final
    // $D0 shows that the program got through its four calls.
    EXPECT_EQ(o.dump(0x7F00, 9), (bytes{0, 0x00, 0, 0x00, 1, 0x10, 1, 0x10, 0xD0}))
        << "carry and status: two reads, a write, a drive without a disk";
    // Two sectors far apart, on tracks 0 and 39, to catch a wrong track or sector number.
    const sap_sector first = media_test::sector_data(0, 3), last = media_test::sector_data(39, 16);
    EXPECT_EQ(o.dump(0x7000, 256), bytes(first.begin(), first.end()));
    EXPECT_EQ(o.dump(0x7100, 256), bytes(last.begin(), last.end()));
    EXPECT_EQ(o.byte(0x7200), 0) << "nothing written by a refused command";

    // Without the controller's ROM there are no disks.
    fs::create_directory(tmp.path / "bare");
    fs::copy_file(free_dir / "to770.rom", tmp.path / "bare" / "to770.rom");
    const outcome bare = run(40, cart("disk") + disk, dumps({"7F00:9", "7000:1"}), tmp.path / "bare");
    // The entry still returns without a controller: each of the four calls sets the carry and
    // gives status $10.
    EXPECT_EQ(bare.dump(0x7F00, 9), (bytes{1, 0x10, 1, 0x10, 1, 0x10, 1, 0x10, 0xD0}));
    EXPECT_EQ(bare.byte(0x7000), 0);
}

// Track 0, sector 1 in the machine's boot form, written here by the rule:
// 127 code bytes stored negated, then their sum plus $55.
sap_sector boot_form(const bytes& code) {
    // Code shorter than 127 bytes leaves zeros, which are their own negation and add nothing to
    // the sum. Longer code would run into byte 127, where the sum goes.
    sap_sector s{};
    // Starting from $55 makes the 128 stored bytes add up to $55 modulo 256. For the single byte
    // $86, $7A is stored and the sum byte is $DB: $7A + $DB = $155.
    int sum = 0x55;
    for (size_t i = 0; i < code.size(); ++i) {
        s[i] = static_cast<uint8_t>(-code[i]);
        sum += code[i];
    }
    s[127] = static_cast<uint8_t>(sum);
    return s;
}

// The record is made anew around the given bytes, so a boot sector spoilt by a test still reads as
// a good sector, and it is the monitor's own sum that has to refuse it.
bytes disk_with_boot(const sap_sector& boot) {
    bytes image = media_test::full_image();
    const sap_record r = sap_make_record(0, 1, boot);
    std::copy(r.begin(), r.end(), image.begin() + static_cast<long>(media_test::at(0, 1)));
    return image;
}

TEST(MonitorInterface, BootRunsTheMachinesBootSectorAsASubroutine) {
    const bytes code = slurp_bytes(here / "boot_code.bin");
    ASSERT_GT(code.size(), 4u);
    // The code must be long enough for its byte 2 to be damaged below, and fit the 127 bytes
    // before the sum.
    ASSERT_LE(code.size(), 127u);
    const bytes marked = slurp_bytes(here / "boot_marked.bin");
    sap_sector plain{};
    std::copy(marked.begin(), marked.end(), plain.begin());
    sap_sector damaged = boot_form(code);
    damaged[2] ^= 0x01;
    sap_sector bad_sum = boot_form(code);
    // The sum is broken from either side: once by a changed code byte, once by the sum byte
    // itself.
    ++bad_sum[127];

    struct Case {
        const char* what;
        sap_sector boot;
        bool runs;
    };
    const Case cases[] = {
        {"the machine's form", boot_form(code), true},
        {"our older marked sector", plain, true},
        {"a code byte changed", damaged, false},
        {"the sum byte changed", bad_sum, false},
    };
    scratch tmp;
    const std::string cmd = "BOOT\\n";
    for (const Case& c : cases) {
        spit(tmp.path / "b.sap", disk_with_boot(c.boot));
        const outcome o = run(frames_to_type(cmd) + 20, {"--sap", (tmp.path / "b.sap").string(), "--type", typed(cmd)},
                              dumps({"7F00:2", "600D:1"}));
        ASSERT_EQ(o.status, 0) << o.err;
        if (c.runs) {
            // The boot code leaves its direct page register, $60, and then $B0 as a sign that it
            // ran.
            EXPECT_EQ(o.dump(0x7F00, 2), (bytes{0x60, 0xB0})) << c.what << ": run with DP = $60";
            EXPECT_EQ(o.line(12), "OK") << c.what;
            EXPECT_EQ(o.line(13), ">") << c.what << ": its RTS comes back to the command line";
            EXPECT_EQ(o.byte(ERRCODE), 0) << c.what;
        } else {
            EXPECT_EQ(o.dump(0x7F00, 2), (bytes{0, 0})) << c.what << ": not run";
            EXPECT_EQ(o.line(12), "Disquette non amorcable") << c.what;
            EXPECT_EQ(o.byte(ERRCODE), 7) << c.what;
        }
    }
}

TEST(MonitorInterface, TheDemoDiskHasTheMachinesBootSector) {
    const bytes image = slurp_bytes(demo_sap);
    // An image that reaches the start of sector 2 holds the whole record of sector 1, which is
    // copied next.
    ASSERT_GE(image.size(), media_test::at(0, 2));
    sap_record r{};
    std::copy_n(image.begin() + static_cast<long>(media_test::at(0, 1)), r.size(), r.begin());
    const sap_sector s = sap_decode(r);
    int sum = 0;
    for (int i = 0; i < 128; ++i)
        sum += s[static_cast<size_t>(i)];
    EXPECT_EQ(sum & 0xFF, 0x55) << "the stored bytes and the sum byte add up to $55";
    // $86 is the 6809's LDA immediate, stored on the disk as $7A.
    EXPECT_EQ(static_cast<uint8_t>(-s[0]), 0x86) << "restored, the code starts with LDA #";
}

}  // namespace
