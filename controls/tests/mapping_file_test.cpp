// .kbd files: which lines set which slots, and saving without ever losing
// the mapping already on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "controls/kbd.h"
#include "controls/mapping.h"
#include "machine/tests/folder.h"

namespace {

// Writes small .kbd files into a temporary folder, loads them and compares the three live mapping
// tables with what the lines and the defaults call for, then saves mappings and reads them back.
// Loading and saving return 0 for success and 1 for failure. The tables and the two layer flags
// are globals, so SetUp resets the tables before each test, and tests that depend on the flags set
// them first. Layers are numbered 0 plain, 1 L and 2 R throughout, and live() and default_value()
// keep that order. The last two tests need no folder: they check number parsing and the defaults
// alone.
class KbdFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "to7kbd.XXXXXX").string();
        // mkdtemp writes the final name over the X's in the string, so dir can only be taken from
        // it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        psp_kbd_reset_mapping();
    }
    void TearDown() override { test_folder::remove_tree(dir); }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is handed out. Binary mode keeps carriage returns as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

struct slot_value {
    int layer;  // 0 plain, 1 L, 2 R
    // Slots used below: 0 UP, 4 Y, 5 B, 6 X, 7 A, 8 SELECT, 9 START, 12 JOY_FIRE, 16 JOY_LEFT.
    int slot;
    int value;
};

int live(int layer, int slot) {
    const int* tables[] = {psp_kbd_mapping, psp_kbd_mapping_L, psp_kbd_mapping_R};
    return tables[layer][slot];
}

int default_value(int layer, int slot) {
    const kbd_table* tables[] = {&loc_default_mapping, &loc_default_mapping_L, &loc_default_mapping_R};
    return (*tables[layer])[slot];
}

TEST_F(KbdFile, LinesSetTheSlotsTheyNameAndEveryOtherSlotTakesItsDefault) {
    // Placed before "A=7", it pushes that text just past the 511th character. A reader that took
    // the rest of a long line for a new line would set slot 7.
    const std::string long_piece(511, 'x');
    const struct {
        const char* what;
        std::string text;
        std::vector<slot_value> set;
    } cases[] = {
        {"one line", "A=67\n", {{0, 7, 67}}},
        {"blanks around the equals sign name nothing", "a = 67\n", {}},
        {"names ignore case", "l_y=69\nr_JoY_LeFt=5\n", {{1, 4, 69}, {2, 16, 5}}},
        {"the later line wins", "B=1\nB=2\n", {{0, 5, 2}}},
        {"comments", "#A=1\n", {}},
        {"carriage return", "X=12\r\n", {{0, 6, 12}}},
        {"no final line feed", "UP=3", {{0, 0, 3}}},
        {"blanks, sign and trailing text", "Y=  -2xyz\nL_A=+14;\n", {{0, 4, -2}, {1, 7, 14}}},
        {"no digits", "B=\nL_B=zz\n", {{0, 5, 0}, {1, 5, 0}}},
        {"out of range accepted", "JOY_FIRE=200\nR_X=-77\n", {{0, 12, 200}, {2, 6, -77}}},
        {"too large for an int", "A=99999999999999999999\nB=-99999999999999999999\n", {{0, 7, INT_MAX}, {0, 5, INT_MIN}}},
        {"no equals sign", "A 67\n", {}},
        {"unknown names", "AA=1\nL_=2\nQ_A=3\n=4\n", {}},
        {"selects and starts are stored too", "SELECT=3\nR_START=4\n", {{0, 8, 3}, {2, 9, 4}}},
        {"the tail of a line past 511 characters is skipped", long_piece + "A=7\nB=8\n", {{0, 5, 8}}},
        {"a long comment never ends in a mapping", "#" + std::string(510, 'x') + "A=7\n", {}},
    };
    for (const auto& c : cases) {
        // Whatever the live mappings held before, the file and the defaults decide.
        for (int s = 0; s < KBD_ALL_BUTTONS; s++) psp_kbd_mapping[s] = psp_kbd_mapping_L[s] = psp_kbd_mapping_R[s] = 33;
        // Every slot holds 33 by now, so one that the load left alone would show up as neither a
        // default nor a value of the file.
        ASSERT_EQ(psp_kbd_load_mapping(write("case.kbd", c.text).c_str()), 0) << c.what;
        for (int layer = 0; layer < 3; layer++)
            for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++) {
                // Slots not listed in the case must have their default. A named slot without
                // digits is different: "B=" sets 0.
                int expected = default_value(layer, slot);
                for (const auto& s : c.set)
                    if (s.layer == layer && s.slot == slot) expected = s.value;
                EXPECT_EQ(live(layer, slot), expected) << c.what << ": layer " << layer << " slot " << slot;
            }
    }
}

TEST_F(KbdFile, BinaryJunkIsReadPastAndALaterLineStillCounts) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string junk(8192, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    // The line feed ends whatever line the junk left open, so the mapping starts on a line of its
    // own. Only its slot is checked, as the junk promises nothing about the others.
    ASSERT_EQ(psp_kbd_load_mapping(write("junk.kbd", junk + "\nA=67\n").c_str()), 0);
    EXPECT_EQ(live(0, 7), 67);
}

TEST_F(KbdFile, LoadingTurnsBothLayersOffAndAMissingFileChangesNothingElse) {
    psp_kbd_mapping[7] = 12;
    // Both flags are set by hand, because even a load that fails has to turn the layers off, while
    // the table entry 12 must survive it.
    kbd_ltrigger_mapping_active = 1;
    kbd_rtrigger_mapping_active = 1;
    EXPECT_EQ(psp_kbd_load_mapping((dir / "missing.kbd").c_str()), 1);
    // A FIFO would wait for a writer for ever.
    ASSERT_EQ(mkfifo((dir / "pipe.kbd").c_str(), 0600), 0);
    EXPECT_EQ(psp_kbd_load_mapping((dir / "pipe.kbd").c_str()), 1);
    EXPECT_EQ(psp_kbd_mapping[7], 12);
    EXPECT_EQ(kbd_ltrigger_mapping_active, 0);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0);
    kbd_rtrigger_mapping_active = 1;
    EXPECT_EQ(psp_kbd_load_mapping(write("a.kbd", "A=1\n").c_str()), 0);
    EXPECT_EQ(kbd_rtrigger_mapping_active, 0);
}

TEST_F(KbdFile, SavedFileListsAllThreeLayersAndReadsBackTheSame) {
    psp_kbd_mapping[7] = 67;
    psp_kbd_mapping_L[4] = -3;
    psp_kbd_mapping_R[16] = 1000;
    std::string path = (dir / "game.kbd").string();
    ASSERT_EQ(psp_kbd_save_mapping(path.c_str()), 0);
    std::string text = read(path);
    // Three layers of 17 slots each. Slots without a key are written too, as SELECT=-1 shows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
    EXPECT_EQ(text.substr(0, 22), "UP=73\nRIGHT=74\nDOWN=75");
    EXPECT_NE(text.find("\nA=67\n"), std::string::npos);
    EXPECT_NE(text.find("\nSELECT=-1\n"), std::string::npos);
    EXPECT_NE(text.find("\nL_UP=76\n"), std::string::npos);
    EXPECT_NE(text.find("\nL_Y=-3\n"), std::string::npos);
    EXPECT_NE(text.find("\nR_LTRIGGER=-2\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("R_JOY_LEFT=1000\n"));

    // Puts the defaults back, so the three values checked next can only come from the file. They
    // include -3 and 1000, which are no key numbers and still have to survive the round trip.
    psp_kbd_reset_mapping();
    ASSERT_EQ(psp_kbd_load_mapping(path.c_str()), 0);
    EXPECT_EQ(psp_kbd_mapping[7], 67);
    EXPECT_EQ(psp_kbd_mapping_L[4], -3);
    EXPECT_EQ(psp_kbd_mapping_R[16], 1000);
    // Nothing left beside it.
    EXPECT_EQ(test_folder::entries(dir).size(), 1u);
}

TEST_F(KbdFile, SavingIntoAMissingFolderFails) {
    EXPECT_EQ(psp_kbd_save_mapping((dir / "no" / "game.kbd").c_str()), 1);
}

TEST_F(KbdFile, AWriteThatFailsReportsFailureAndKeepsTheOldFile) {
    std::string path = write("game.kbd", "A=67\n");
    // The disk "fills" after 100 bytes: every write beyond fails.
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {}, old_action {};
    ignore.sa_handler = SIG_IGN;
    // Writing past the limit raises SIGXFSZ, which would end the process by default. Ignored, it
    // lets the write return an error that the saving code can see.
    sigaction(SIGXFSZ, &ignore, &old_action);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old one can be put back without special rights. A
    // full mapping of 51 lines is well over 100 bytes, so the save must run into it.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is lifted, since the limit covers the
    // whole process, including test output sent to a file.
    int result = psp_kbd_save_mapping(path.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_EQ(result, 1);
    // The old text is whole, so a save may not truncate or overwrite the existing file before the
    // new one is complete.
    EXPECT_EQ(read(path), "A=67\n");
    EXPECT_EQ(test_folder::entries(dir).size(), 1u) << "the half-written file is removed";
}

TEST(KbdValue, ParsesLikeAtoiWithoutOverflow) {
    // Values beyond the range of int stop at its ends: 2147483648 gives INT_MAX. The size counts,
    // not the number of digits, so 27 digits that are mostly leading zeros still give 12.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},        {"  -3", -3},      {"\t+7x", 7},          {"", 0},         {"-", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
        {"000000000000000000000000012", 12},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(psp_kbd_parse_value(text), value) << text;
}

TEST(DefaultMapping, ResetGivesTheDefaults) {
    psp_kbd_mapping[0] = 5;
    psp_kbd_reset_mapping();
    EXPECT_EQ(psp_kbd_mapping[0], 73);     // UP
    EXPECT_EQ(psp_kbd_mapping[7], 66);     // A: SPACE
    EXPECT_EQ(psp_kbd_mapping_L[7], 35);   // STOP
    // The stick's up slot presses the cursor key here, while the L layer's UP slot holds 76,
    // JOY_UP, as the saved file above shows.
    EXPECT_EQ(psp_kbd_mapping_R[13], 73);  // JOY_UP slot: UP
    EXPECT_EQ(psp_kbd_mapping[10], KBD_LTRIGGER_MAPPING);
    EXPECT_EQ(psp_kbd_mapping_R[11], KBD_RTRIGGER_MAPPING);
}

}  // namespace
