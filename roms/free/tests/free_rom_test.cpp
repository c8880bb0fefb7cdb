// The free system ROM, disk controller ROM and demos on the whole machine:
// to7-headless runs them, and the tests read the screen back as text with the
// ROM's own font, the memory the programs mark, and the sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "media/tests/sap_fixture.h"
#include "media/tests/tape_writer.h"
#include "roms/free/tests/free_rom_support.h"

namespace {

using namespace free_rom_test;

// A cassette read by the test's own reader of the machine's block format:
// the machine-code files' names, load records and start addresses.
struct tape_file {
    // The eleven name bytes of the header block as they stand on the tape: eight for the name and
    // three for the extension, padded with blanks and without a dot.
    std::string name;
    int type = -1;
    // -1 means not met yet. `first` comes from the first load record, `last` is the final address
    // of the latest one, inclusive, and `exec` comes from the end record.
    int first = -1, last = -1, exec = -1;
    bytes data;  // the bytes loaded, from `first` on
};

// Scans byte by byte for the sync pair $01 $3C, so leaders of any length are stepped over. A
// header block opens a file, data blocks are joined into one stream, and the end block has that
// stream cut into records. The cutting waits until then because a record may run across several
// blocks.
std::vector<tape_file> read_tape(const bytes& t) {
    std::vector<tape_file> files;
    bytes stream;
    size_t i = 0;
    while (i + 1 < t.size()) {
        if (!(t[i] == 0x01 && t[i + 1] == 0x3C)) {
            ++i;
            continue;
        }
        const int type = t[i + 2];
        const int count = t[i + 3];
        const bytes block(t.begin() + static_cast<long>(i + 4), t.begin() + static_cast<long>(i + 4 + count));
        // The checksum covers type, count and data, modulo 256, so an end block, type $FF with a
        // count of 0, carries $FF.
        int sum = type + count;
        for (uint8_t b : block)
            sum += b;
        EXPECT_EQ(sum & 0xFF, t[i + 4 + count]) << "block at " << i;
        // Two sync bytes, type, count and checksum make the 5. Jumping over the data also keeps a
        // $01 $3C inside it from being taken for a new block.
        i += 5 + count;
        if (type == 0x00) {
            tape_file f;
            f.name.assign(block.begin(), block.begin() + 11);
            f.type = block[11];
            files.push_back(f);
            // Records belong to one file, so bytes of the file before must not run into this one.
            stream.clear();
        } else if (type == 0x01) {
            stream.insert(stream.end(), block.begin(), block.end());
        } else if (type == 0xFF && !files.empty()) {
            tape_file& f = files.back();
            // A record is a flag, a 16-bit length and a 16-bit address, high bytes first, then the
            // data. 00 00 17 80 00 announces 23 bytes for $8000, which makes `last` $8016.
            for (size_t at = 0; at + 5 <= stream.size();) {
                const int len = stream[at + 1] << 8 | stream[at + 2];
                const int addr = stream[at + 3] << 8 | stream[at + 4];
                // In the end record the address field is the start address, and the stream is not
                // read past it.
                if (stream[at] == 0xFF) {
                    f.exec = addr;
                    break;
                }
                if (f.first < 0)
                    f.first = addr;
                f.last = addr + len - 1;
                // Data of successive records is joined without the gaps between their addresses,
                // so an offset in `data` matches a distance from `first` within the first record.
                f.data.insert(f.data.end(), stream.begin() + static_cast<long>(at + 5),
                              stream.begin() + static_cast<long>(at + 5 + len));
                at += 5 + static_cast<size_t>(len);
            }
        }
    }
    return files;
}

// Writes an address as the monitor's Zone line does, so 0x912B gives $912B. The buffer has room
// for the five characters of a 16-bit address and the terminator.
std::string hex4(int v) {
    char s[8];
    std::snprintf(s, sizeof s, "$%04X", v);
    return s;
}

constexpr int DEMO_MARK = 0x9F00;  // the cassette demo: $5A, ball column, line, fire presses
constexpr int DISK_MARK = 0x9F10;  // the disk demo: $D1
// In a raw string the \n stays a backslash and an n, the same two characters as "\\n" in an
// ordinary one.
const std::string loadm_run = R"(LOADM"CASS:",,R\n)";

}  // namespace

TEST(FreeRom, RomsHaveTheirSizesAndLeaveThePlantedBytesToTheMachine) {
    const bytes rom = slurp_bytes(free_dir / "to770.rom");
    const bytes ctrl = slurp_bytes(free_dir / "cd90-640.rom");
    ASSERT_EQ(rom.size(), 6144u);
    ASSERT_EQ(ctrl.size(), 2048u);
    // The ROM fills $E800 to $FFFF, so the offset in the file is the address less $E800: $FFFE is
    // at $17FE.
    const auto at = [&](int address) { return rom[static_cast<size_t>(address - 0xE800)]; };
    EXPECT_EQ(rom[0], 0x7E) << "the cold start entry is a jump";
    // $FFFE holds the 6809's reset vector, high byte first. It must equal the operand of the jump
    // at $E800, so that both ways in reach the same code.
    EXPECT_EQ(at(0xFFFE) << 8 | at(0xFFFF), rom[1] << 8 | rom[2]) << "to where the reset goes";
    // Entries are three bytes apart, the size of an extended JMP, but four after $E83C. The walk
    // goes $E83C, $E840, then by threes up to $E852, which is left out of the check.
    for (int slot = 0xE800; slot < 0xE855; slot += slot == 0xE83C ? 4 : 3)
        if (slot != 0xE852) {
            EXPECT_EQ(at(slot), 0x7E) << std::hex << slot << ": the entry points are jumps";
        }
    EXPECT_EQ(at(0xF1F2), 0x2A) << "the shift service executes the branch it replaces";
    for (int a = 0xFD10; a < 0xFD30; ++a)
        EXPECT_EQ(at(a), 0xFF) << std::hex << a << ": the machine's key codes land here";
    EXPECT_EQ((std::string{static_cast<char>(ctrl[0]), static_cast<char>(ctrl[1])}), "DK");
    // $39 is the 6809's RTS. Offset $36B is $E36B because the controller's ROM begins at $E000.
    EXPECT_EQ(ctrl[0x36B], 0x39) << "the format service branches to $E36B, which returns";
}

TEST(FreeRom, TitleScreenSaysWhatTheMachineHas) {
    const outcome o = run(TYPE_AT, dumps({"6035:2"}));
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(o.pic.width, 320);
    EXPECT_EQ(o.line(1), " Moniteur libre TO7-70       version 1.0");
    EXPECT_EQ(o.line(4), "Memoire  : 128 Ko");
    EXPECT_EQ(o.line(5), "Cartouche: aucune");
    EXPECT_EQ(o.line(6), "Disque   : controleur 1.0");
    EXPECT_EQ(o.line(7), "Lecteurs : vides");
    EXPECT_EQ(o.line(9), "Tapez HELP pour la liste des commandes.");
    EXPECT_EQ(o.line(10), ">");
    // The size shown in Ko is also kept in memory as a 16-bit value, high byte first.
    EXPECT_EQ(o.dump(0x6035, 2), (bytes{0, 128}));
    // Bands of the eight colours above and below the title, which is yellow on red.
    for (int k = 0; k < 8; ++k) {
        // One point stands for each band: x runs 3, 35 and so on up to 227.
        EXPECT_EQ(o.pic.at(32 * k + 3, 2), colours[static_cast<size_t>(k)]) << "band " << k;
        EXPECT_EQ(o.pic.at(32 * k + 3, 21), colours[static_cast<size_t>(k)]) << "band " << k;
    }
    EXPECT_EQ(o.pic.at(0, 12), colours[RED]);
    // The title starts with a blank, so its M takes pixels 8 to 15 of the text row that begins at
    // y = 8.
    EXPECT_EQ(o.pic.at(9, 8), colours[YELLOW]) << "the top of the M";
    EXPECT_EQ(o.pic.at(0, 100), colours[BLUE]);
    // A WAV header of 44 bytes, then one byte a sample: 44100 samples a second at 50 frames a
    // second make 882 for a frame.
    EXPECT_EQ(o.wav.size(), 44u + TYPE_AT * 882);
    for (size_t i = 44; i < o.wav.size(); ++i)
        ASSERT_EQ(o.wav[i], 0) << "silent until a key is typed";
}

TEST(FreeRom, TitleScreenWithDisksWithoutTheControllerAndWithCartridges) {
    scratch tmp;
    spit(tmp.path / "d.sap", media_test::full_image());
    const outcome disks = run(TYPE_AT, {"--sap", (tmp.path / "d.sap").string(), "--sap1", demo_sap.string()});
    EXPECT_EQ(disks.line(7), "Lecteurs : 0 1");

    // With the system ROM alone in its directory the machine still starts. The drives line is then
    // empty, where a controller without disks gives "vides".
    fs::copy_file(free_dir / "to770.rom", tmp.path / "to770.rom");
    const outcome bare = run(TYPE_AT, {}, {}, tmp.path);
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out.substr(0, bare.out.find('\n')), "Erreur: impossible de trouver cd90-640.rom");
    EXPECT_EQ(bare.line(6), "Disque   : pas de controleur");
    EXPECT_EQ(bare.line(7), "");

    // A cartridge with the free header is started; any other is only named.
    const outcome ours = run(TYPE_AT, {"--cart", (here / "free.m7").string()}, dumps({"6200:1"}));
    EXPECT_EQ(ours.line(5), "Cartouche: Cartouche d'essai libre");
    EXPECT_EQ(ours.line(10), "Lancement de la cartouche");
    // The free cartridge's code leaves $C7 here when it runs; with the other one the byte has to
    // stay 0.
    EXPECT_EQ(ours.byte(0x6200), 0xC7);
    const outcome other = run(TYPE_AT, {"--cart", (here / "other.m7").string()}, dumps({"6200:1"}));
    EXPECT_EQ(other.line(5), "Cartouche: Jeu d'essai  autre");
    EXPECT_EQ(other.line(10), ">");
    EXPECT_EQ(other.byte(0x6200), 0x00);
}

TEST(FreeRom, TypedKeysEchoAndClick) {
    const outcome o = run(frames_to_type("HELLO, \"$:*\"") + 20, {"--type", typed("HELLO, \"$:*\"")}, dumps({"6060:16"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.line(10), R"(> HELLO, "$:*")") << "shifted signs through the monitor's shift branch";
    // The echo on the screen and the line kept in memory are separate results, so the twelve
    // characters are checked in both.
    const bytes line = o.dump(LINEBUF, 12);
    EXPECT_EQ(std::string(line.begin(), line.end()), R"(HELLO, "$:*")");
    // Counts the steps from another level to 128, one for each period of the buzzer; 12 keys at 5
    // periods ask for 60. The first sample is at 44, so starting at 45 leaves one to compare with.
    int clicks = 0;
    for (size_t i = 45; i < o.wav.size(); ++i)
        clicks += o.wav[i] == 128 && o.wav[i - 1] != 128;
    EXPECT_GE(clicks, 12 * 5) << "a few buzzer periods for each key";

    // DELETE rubs out the last character, and stops at the start of the line.
    const outcome rub = run(140, {"--type", typed("HELPX"), "--key", "DELETE@120+2", "--key", "DELETE@124+2"},
                                     dumps({"6042:1"}));
    EXPECT_EQ(rub.line(10), "> HEL");
    EXPECT_EQ(rub.byte(0x6042), 3);
    const outcome empty = run(60, {"--key", "DELETE@50+2", "--key", "DELETE@54+2"});
    EXPECT_EQ(empty.line(10), ">");
}

TEST(FreeRom, ReturnAndCntEndTheLineAndCommandsAnswer) {
    struct Case {
        std::string text;
        const char* key;      // pressed after the text, or null
        std::string answer;   // line 11 of the screen
        int code;             // ERRCODE afterwards
    };
    // The codes tell the failures apart: 10 for an unknown word, 11 for a BASIC command, 9 for bad
    // arguments, 12 for a device LOADM does not take. HELPME gives 10 but HELP X gives 9, so a
    // command word must match whole, and what follows it is judged separately.
    const Case cases[] = {
        {"HELP\\n", nullptr, R"(LOADM"CASS:",,R  charge et lance)", 0},
        {"HELP", "RETURN", R"(LOADM"CASS:",,R  charge et lance)", 0},
        {"  HELP  \\n", nullptr, R"(LOADM"CASS:",,R  charge et lance)", 0},
        {"HELPME\\n", nullptr, "Commande inconnue (HELP)", 10},
        {"PRINT\\n", nullptr, "Commande inconnue (HELP)", 10},
        {"RUN\\n", nullptr, "Le BASIC demande sa cartouche MEMO7", 11},
        {"LOAD\"JEU\"\\n", nullptr, "Le BASIC demande sa cartouche MEMO7", 11},
        {"RUN\"CASS:JEU\"\\n", nullptr, "Le BASIC demande sa cartouche MEMO7", 11},
        {"LOADM CASS\\n", nullptr, "Erreur de syntaxe", 9},
        {"LOADM\"\",X\\n", nullptr, "Erreur de syntaxe", 9},
        {"LOADM\"NOMTROPLONG\"\\n", nullptr, "Erreur de syntaxe", 9},
        {"LOADM\"0:JEU\",,R\\n", nullptr, "Peripherique inconnu", 12},
        {"HELP X\\n", nullptr, "Erreur de syntaxe", 9},
    };
    for (const Case& c : cases) {
        const std::string length = c.text;  // "\n" counts as one key
        // Counts key presses, not characters. The backslash takes the letter after it along, so
        // "HELP\\n" has 6 characters but 5 keys.
        int keys = 0;
        for (size_t i = 0; i < length.size(); ++i, ++keys)
            if (length[i] == '\\')
                ++i;
        std::vector<std::string> args = {"--type", typed(c.text)};
        if (c.key) {
            args.push_back("--key");
            // Keys are typed 12 frames apart, so after the 4 keys of HELP this one goes down at
            // TYPE_AT + 54, and is held for 6 frames.
            args.push_back(std::string(c.key) + "@" + std::to_string(TYPE_AT + 12 * keys + 6) + "+6");
        }
        const outcome o = run(TYPE_AT + 12 * keys + 60, args + dumps({"600D:1"}));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.line(11), c.answer) << c.text;
        EXPECT_EQ(o.byte(ERRCODE), c.code) << c.text;
        EXPECT_EQ(o.line(o.line(16) == "HELP             cette liste" ? 17 : 12), ">") << c.text << "\n" << o.screen();
    }
}

TEST(FreeRom, LoadmRunsTheDemoCassette) {
    // The test reads the tape first, so that the bytes expected in memory come from the file and
    // not from the monitor under test.
    const std::vector<tape_file> files = read_tape(slurp_bytes(demo_k7));
    ASSERT_EQ(files.size(), 1u);
    const tape_file& f = files[0];
    EXPECT_EQ(f.name, "DEMO    BIN");
    EXPECT_EQ(f.type, 2);

    // The time to type the command, then 40 frames for the load and the start of the demo.
    const int ready = frames_to_type(loadm_run) + 40;
    const outcome o = run(ready, {"--k7", demo_k7.string(), "--type", typed(loadm_run)}, dumps({"9F00:4", "8000:8"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.dump(DEMO_MARK, 3), (bytes{0x5A, 20, 150})) << "running, ball at its start";
    EXPECT_EQ(o.dump(0x8000, 8), bytes(f.data.begin(), f.data.begin() + 8));
    EXPECT_EQ(o.line(12), "  Demo cassette : manette 0 et bouton");
    // Bands of colour at the top, and the ball in yellow on black.
    std::map<int, int> top;
    // Each colour is packed into one integer to count the different ones, sampling every fourth
    // pixel of the top 96 lines.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 320; x += 4)
            ++top[o.pic.at(x, y).r << 16 | o.pic.at(x, y).g << 8 | o.pic.at(x, y).b];
    EXPECT_EQ(top.size(), 8u);
    EXPECT_EQ(o.pic.at(20 * 8 + 4, 154), colours[YELLOW]);
    EXPECT_EQ(o.pic.at(20 * 8 + 4, 140), colours[BLACK]);

    // The bands move.
    const outcome later = run(ready + 7, {"--k7", demo_k7.string(), "--type", typed(loadm_run)});
    // One point on each of the 96 lines is compared with the picture of seven frames before; more
    // than 20 must have changed colour.
    int moved = 0;
    for (int y = 0; y < 96; ++y)
        moved += !(later.pic.at(2, y) == o.pic.at(2, y));
    EXPECT_GT(moved, 20);

    // LOADM"" is the same file when the tape has one; the other commands load.
    const outcome plain = run(ready, {"--k7", demo_k7.string(), "--type", typed("LOADM\"\",,R\\n")}, dumps({"9F00:1"}));
    EXPECT_EQ(plain.byte(DEMO_MARK), 0x5A);
}

TEST(FreeRom, LoadmWithoutRunReportsTheRangeAndNames) {
    const std::vector<tape_file> files = read_tape(slurp_bytes(here / "two.k7"));
    ASSERT_EQ(files.size(), 2u);
    // The expected line is built from what read_tape found for DISQUE.BIN, the second file, so it
    // follows the program when its size or addresses change.
    const std::string zone = [&](const tape_file& f) {
        return "Zone " + hex4(f.first) + "-" + hex4(f.last) + ", depart " + hex4(f.exec);
    }(files[1]);

    // By name: the first file is passed over.
    const std::string cmd = R"(LOADM"CASS:DISQUE.BIN"\n)";
    const outcome o = run(frames_to_type(cmd) + 30, {"--k7", (here / "two.k7").string(), "--type", typed(cmd)},
                                                        dumps({"600D:1", "8000:8", "9F10:1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.line(11), "Chargement de DISQUE.BIN");
    EXPECT_EQ(o.line(12), zone);
    EXPECT_EQ(o.line(13), ">");
    EXPECT_EQ(o.byte(ERRCODE), 0);
    EXPECT_EQ(o.dump(0x8000, 8), bytes(files[1].data.begin(), files[1].data.begin() + 8));
    EXPECT_EQ(o.byte(DISK_MARK), 0) << "loaded, not run";

    // A name without its extension matches any; a name not on the tape is not found.
    const std::string short_name = R"(LOADM"DISQUE"\n)";
    const outcome by_name = run(frames_to_type(short_name) + 30, {"--k7", (here / "two.k7").string(), "--type", typed(short_name)});
    EXPECT_EQ(by_name.line(12), zone);
    const std::string missing = R"(LOADM"AUTRE",,R\n)";
    const outcome none = run(frames_to_type(missing) + 30, {"--k7", (here / "two.k7").string(), "--type", typed(missing)},
                                                                dumps({"600D:1"}));
    // The whole tape was searched without a match, which is code 1; code 2 is kept for a file that
    // breaks off.
    EXPECT_EQ(none.line(11), "Fichier introuvable");
    EXPECT_EQ(none.byte(ERRCODE), 1);
}

TEST(FreeRom, DemoAnswersTheJoystickAndPlaysMusic) {
    const int ready = frames_to_type(loadm_run) + 40;
    // Each run loads the demo afresh, and the joystick is first touched at `ready`, when the demo
    // is known to be running.
    const std::vector<std::string> load = {"--k7", demo_k7.string(), "--type", typed(loadm_run)};
    struct Case {
        std::vector<std::string> keys;
        bytes mark;  // ball column, line, fire presses
    };
    const Case cases[] = {
        {{"JOY_RIGHT@" + std::to_string(ready) + "+20"}, {30, 150, 0}},
        {{"JOY_LEFT@" + std::to_string(ready) + "+60"}, {0, 150, 0}},
        {{"JOY_UP@" + std::to_string(ready) + "+10"}, {20, 130, 0}},
        {{"JOY_DOWN@" + std::to_string(ready) + "+40"}, {20, 192, 0}},
        {{"JOY_FIRE@" + std::to_string(ready) + "+3", "JOY_FIRE@" + std::to_string(ready + 10) + "+3"}, {20, 150, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = load;
        for (const std::string& k : c.keys) {
            args.push_back("--key");
            args.push_back(k);
        }
        // 70 frames outlast the longest hold, 60, so the ball is at rest when the marks are read.
        const outcome o = run(ready + 70, args + dumps({"9F00:8"}));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.dump(DEMO_MARK + 1, 3), c.mark) << c.keys[0];
        const int colour = o.byte(DEMO_MARK + 6);
        // The colour starts at 3, the yellow seen after loading, and two presses bring it to 5.
        EXPECT_EQ(colour, c.mark[2] == 2 ? 5 : 3) << "each press moves the colour on";
        const int x = c.mark[0] * 8 + 4, y = c.mark[1] + 4;
        EXPECT_EQ(o.pic.at(x, y), colours[static_cast<size_t>(colour)]) << c.keys[0];
    }

    // The tune: a square wave whose level and pitch change from note to note.
    const outcome o = run(ready + 150, load);
    ASSERT_GT(o.wav.size(), 44u + 882u * (ready + 10));
    std::map<int, int> levels;
    int changes = 0;
    // Starts with the first sample of frame `ready`, well after the last key's click, so that the
    // counts are of the tune.
    for (size_t i = 44 + 882u * ready; i < o.wav.size(); ++i) {
        ++levels[o.wav[i]];
        changes += o.wav[i] != o.wav[i - 1];
    }
    EXPECT_GT(levels.size(), 5u) << "notes fade";
    // 150 frames of 882 samples divided by 100 is 1323 changes in three seconds, or 441 a second.
    EXPECT_GT(changes, 150 * 882 / 100) << "hundreds of turns a second";
}

TEST(FreeRom, DamagedCassettesAreReportedAndNeverRun) {
    const bytes good = slurp_bytes(demo_k7);
    ASSERT_GT(good.size(), 300u);
    // The header block takes 35 bytes; the first data block's data starts 14
    // bytes further, after its leader, sync, type and length.
    const size_t header = 10 + 4, data = 35 + 10 + 4;
    struct Case {
        const char* what;
        bytes tape;
        std::string message;
        int code;
    };
    bytes flipped = good;
    // The stored checksum is left as it was, so the sum must give the change away.
    flipped[data + 40] ^= 0x10;
    bytes bad_header = good;
    bad_header[header + 2] ^= 0x01;
    // This is the name's third letter: DEMO becomes DELO under an unchanged checksum.
    bytes no_end = good;
    no_end.resize(good.size() - 4);  // the end block cut after its first sync byte
    bytes half(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    bytes bad_record = good;
    bad_record[data] = 0x7E;  // neither a load record nor the end record,
    // What one byte gains the next one loses, so the checksum still passes and the load gets as
    // far as the record's flag. That is why code 4 is expected and not 3.
    bad_record[data + 1] = static_cast<uint8_t>(bad_record[data + 1] - 0x7E);  // and the sum kept
    // The older format's own faults: its checksum, and a length byte of 1.
    namespace tw = tape_writer;
    const bytes older = tw::file(tw::format::older, "DEMO    BIN", 2, tw::records({{0x8000, {0x20, 0xFE}}}, 0x8000));
    bytes older_flipped = older;
    // Counting back from the end: 21 bytes of end block, the checksum, then the address, low byte
    // first. This is its high byte, so $8000 becomes $8100.
    older_flipped[older.size() - 21 - 3] ^= 0x01;  // the start address, before the data block's checksum and the end block
    bytes older_length = older;
    // 35 bytes of header block, 16 of leader, two of sync and the type put the length at offset
    // 54.
    older_length[35 + 16 + 3] = 1;  // the data block's, after the header block and a leader
    // A file that begins and breaks off is code 2, while a tape on which no file begins is code 1.
    const Case cases[] = {
        {"an older block's byte changed", older_flipped, "Erreur de somme de controle", 3},
        {"an older block of length 1", older_length, "Format de cassette incorrect", 4},
        {"a data byte changed", flipped, "Erreur de somme de controle", 3},
        {"a header byte changed", bad_header, "Erreur de somme de controle", 3},
        {"cut in the middle", half, "Fichier tronque", 2},
        {"no end block", no_end, "Fichier tronque", 2},
        {"a bad record", bad_record, "Format de cassette incorrect", 4},
        {"an empty tape", {}, "Fichier introuvable", 1},
    };
    scratch tmp;
    for (const Case& c : cases) {
        spit(tmp.path / "t.k7", c.tape);
        const outcome o = run(frames_to_type(loadm_run) + 40, {"--k7", (tmp.path / "t.k7").string(), "--type",
                                                                typed(loadm_run)}, dumps({"9F00:1", "600D:1"}));
        ASSERT_EQ(o.status, 0) << o.err;
        // The command ends in ,,R, so a mark here would mean that the damaged program had been
        // started.
        EXPECT_EQ(o.byte(DEMO_MARK), 0) << c.what;
        EXPECT_EQ(o.byte(ERRCODE), c.code) << c.what;
        EXPECT_TRUE(o.shows(c.message)) << c.what << "\n" << o.screen();
    }

    // A record over the monitor's own work area is refused before it is loaded.
    const outcome low = run(frames_to_type(loadm_run) + 40, {"--k7", (here / "low.k7").string(), "--type",
                                                              typed(loadm_run)}, dumps({"600D:1", "6100:1"}));
    EXPECT_EQ(low.byte(ERRCODE), 5);
    EXPECT_TRUE(low.shows("Adresse interdite $6100")) << low.screen();
}

// A program of the test's own, run by LOADM"...",,R: it paints the top pixel
// line of the screen red, notes its condition codes and a mark, and returns.
const tape_writer::bytes returning_program = {
    0x8E, 0x40, 0x00,  // LDX #$4000
    0x86, 0xC9,        // LDA #$C9          red on red
    0xA7, 0x80,        // STA ,X+
    0x8C, 0x40, 0x28,  // CMPX #$4028
    0x26, 0xF9,        // BNE  the STA
    0x1F, 0xA8,        // TFR CC,A
    0xB7, 0x9F, 0x21,  // STA $9F21
    0x86, 0xA5,        // LDA #$A5
    0xB7, 0x9F, 0x20,  // STA $9F20
    0x39,              // RTS
};
// The program stores $A5 here just before its RTS, after putting its condition codes in the next
// byte, $9F21.
constexpr int PROGRAM_MARK = 0x9F20;

// Tapes in the machine's format, in our older one, and with both, load and
// list; LOADM's run comes back to the command line when the program returns.
TEST(FreeRom, TapesOfEitherFormatLoadListAndComeBack) {
    namespace tw = tape_writer;
    using tw::operator+;
    bytes table(300);
    // 13 is odd, so no value comes twice within 256 bytes, and a block lost, repeated or shifted
    // shows up. At i = 20, 261 is stored as 5.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 13 + 1);
    // Two load records, the second across several data blocks of either size.
    const bytes contents = tw::records({{0x8000, returning_program}, {0x9000, table}}, 0x8000);
    const auto prog = [&](tw::format f, const char* name) { return tw::file(f, name, 2, contents); };
    const bytes basic = tw::file(tw::format::machine, "TEXTE   BAS", 0, {1, 2, 3});
    scratch tmp;
    spit(tmp.path / "machine.k7", basic + prog(tw::format::machine, "PROG    BIN"));
    spit(tmp.path / "older.k7", prog(tw::format::older, "PROG    BIN"));
    // The older file comes first, so finding PROG here means getting past a file of the other
    // format.
    spit(tmp.path / "both.k7", prog(tw::format::older, "ANCIEN  BIN") + prog(tw::format::machine, "PROG    BIN"));

    struct Case {
        const char* tape;
        std::string command;
        std::string loaded;  // the name LOADM prints
    };
    const Case cases[] = {
        {"machine.k7", R"(LOADM"CASS:",,R\n)", "PROG.BIN"},  // the BASIC file is passed over
        {"older.k7", R"(LOADM"",,R\n)", "PROG.BIN"},
        {"both.k7", R"(LOADM"PROG",,R\n)", "PROG.BIN"},
        {"both.k7", R"(LOADM"ANCIEN.BIN",,R\n)", "ANCIEN.BIN"},
    };
    for (const Case& c : cases) {
        const std::string path = (tmp.path / c.tape).string();
        const outcome o = run(frames_to_type(c.command) + 30, {"--k7", path, "--type", typed(c.command)},
                              dumps({"600D:1", "9F20:2", "9000:300", "8000:23"}));
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.line(11), "Chargement de " + c.loaded) << c.tape << "\n" << o.screen();
        // Two records apart in memory are reported as one range, from the first's start to the
        // second's end: $9000 + 300 - 1 = $912B.
        EXPECT_EQ(o.line(12), "Zone $8000-$912B, depart $8000") << c.tape;
        EXPECT_EQ(o.dump(0x8000, 23), returning_program) << c.tape;
        EXPECT_EQ(o.dump(0x9000, 300), table) << c.tape;
        EXPECT_EQ(o.byte(PROGRAM_MARK), 0xA5) << c.tape << ": the program ran";
        // Bit 4 of the 6809's CC masks the IRQ, so 0 means that interrupts were enabled while the
        // program ran.
        EXPECT_EQ(o.byte(PROGRAM_MARK + 1) & 0x10, 0) << c.tape << ": with the interrupt on";
        EXPECT_EQ(o.line(13), ">") << c.tape << ": back at the command line\n" << o.screen();
        EXPECT_EQ(o.byte(ERRCODE), 0) << c.tape;
        // Steps of 7 fall on a different pixel of the byte each time, so eight samples in a row
        // try all eight positions.
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(o.pic.at(x, 0), colours[RED]) << c.tape << ": what the program drew stays, x " << x;
        EXPECT_EQ(o.pic.at(0, 1), colours[BLACK]) << "the band under it as the title left it";
    }

    // The command line still answers after the program came back.
    const std::string load = R"(LOADM"",,R\n)", help = "HELP\n";
    // HELP is typed 20 frames after the load command, once the program has returned. Its 5 keys
    // take 12 frames each, and 30 more leave time for the answer.
    const int typed_help_at = frames_to_type(load) + 20;
    const outcome again = run(typed_help_at + 12 * 5 + 30, {"--k7", (tmp.path / "machine.k7").string(), "--type",
                                                            typed(load), "--type", help + "@" + std::to_string(typed_help_at)});
    EXPECT_EQ(again.line(13), "> HELP") << again.screen();
    EXPECT_EQ(again.line(14), R"(LOADM"CASS:",,R  charge et lance)") << again.screen();

    // DIR lists the files of both formats, with their types.
    const std::string dir = "DIR\n";
    const outcome listed = run(frames_to_type(dir) + 30, {"--k7", (tmp.path / "machine.k7").string(), "--type", typed(dir)});
    // DIR shows the BASIC file that LOADM passes over on this same tape.
    EXPECT_EQ(listed.line(11), "TEXTE    BAS BASIC");
    EXPECT_EQ(listed.line(12), "PROG     BIN binaire");
    EXPECT_EQ(listed.line(13), "2 fichier(s)");
    const outcome mixed = run(frames_to_type(dir) + 30, {"--k7", (tmp.path / "both.k7").string(), "--type", typed(dir)});
    EXPECT_EQ(mixed.line(11), "ANCIEN   BIN binaire");
    EXPECT_EQ(mixed.line(12), "PROG     BIN binaire");
    EXPECT_EQ(mixed.line(13), "2 fichier(s)");
}

TEST(FreeRom, DirListsEveryFileOfTheTape) {
    const std::string cmd = "DIR\\n";
    const outcome o = run(frames_to_type(cmd) + 30, {"--k7", (here / "two.k7").string(), "--type", typed(cmd)},
                                                        dumps({"6025:1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.line(11), "DEMO     BIN binaire");
    EXPECT_EQ(o.line(12), "DISQUE   BIN binaire");
    EXPECT_EQ(o.line(13), "2 fichier(s)");
    EXPECT_EQ(o.byte(0x6025), 2);

    // With no tape in, DIR gives a count of zero, where LOADM on an empty tape reports an error.
    const outcome none = run(frames_to_type(cmd) + 30, {"--type", typed(cmd)});
    EXPECT_EQ(none.line(11), "0 fichier(s)");
}

TEST(FreeRom, BootRunsTheDemoDisk) {
    const std::string cmd = "BOOT\\n";
    const int frames = frames_to_type(cmd) + 30;
    const outcome o = run(frames, {"--sap", demo_sap.string(), "--type", typed(cmd)}, dumps({"9F10:1"}));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.byte(DISK_MARK), 0xD1);
    EXPECT_EQ(o.line(0), "  Demo disquette : lancee par BOOT");
    // The two points are 8 pixels apart, so a bar one column wide can hide one of them but not
    // both.
    for (int k = 1; k < 8; ++k)  // the sweeping bar covers one column at most
        EXPECT_TRUE(o.pic.at(32 * k + 10, 100) == colours[static_cast<size_t>(k)] ||
                    o.pic.at(32 * k + 18, 100) == colours[static_cast<size_t>(k)])
            << "band " << k;

    scratch tmp;
    spit(tmp.path / "data.sap", media_test::full_image());
    std::vector<uint8_t> damaged = slurp_bytes(demo_sap);
    // One bit changes, 20 bytes into the record of the boot sector. The read itself then fails,
    // which is code 6 with the disk status; a sector that reads well but holds no boot code is 7.
    damaged[static_cast<size_t>(media_test::at(0, 1)) + 20] ^= 0x01;
    spit(tmp.path / "bad.sap", damaged);
    fs::create_directory(tmp.path / "bare");
    fs::copy_file(free_dir / "to770.rom", tmp.path / "bare" / "to770.rom");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // Where the ROMs are taken from; the last case uses the directory without the
        // controller's.
        fs::path dir;
        std::string message;
        int code;
    };
    const Case cases[] = {
        {"no disk", {}, free_dir, "Erreur disque, etat $10", 6},
        {"a damaged boot sector", {"--sap", (tmp.path / "bad.sap").string()}, free_dir, "Erreur disque, etat $08", 6},
        {"a disk without a boot sector", {"--sap", (tmp.path / "data.sap").string()}, free_dir, "Disquette non amorcable", 7},
        {"no controller ROM", {"--sap", demo_sap.string()}, tmp.path / "bare", "Pas de controleur disque", 8},
    };
    for (const Case& c : cases) {
        const outcome f = run(frames, c.args + std::vector<std::string>{"--type", typed(cmd)}, dumps({"9F10:1", "600D:1"}), c.dir);
        EXPECT_EQ(f.byte(DISK_MARK), 0) << c.what;
        EXPECT_EQ(f.byte(ERRCODE), c.code) << c.what;
        EXPECT_TRUE(f.shows(c.message)) << c.what << "\n" << f.screen();
    }
}
