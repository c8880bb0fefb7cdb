// The cassette setting: read-only by default, recording onto the loaded
// image at the tape's position when writable, never onto an archive's copy,
// and kept in the program's settings file only while it is used.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/tests/support.h"
#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/state_files.h"
#include "frontend/thom.h"
#include "host/notice.h"
#include "machine/crc32.h"
#include "machine/error.h"
#include "machine/memory.h"
#include "media/k7.h"

namespace controls_test {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name part the kept copy of an archive's tape gets from its contents.
std::string crc_text(const std::string& tape) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(to7_Crc32(reinterpret_cast<const uint8_t*>(tape.data()), tape.size())));
    return text;
}

class Cassette : public with_machine {
protected:
    void SetUp() override {
        with_machine::SetUp();
        for (const char* d : {"k7", "kbd", "set"})
            fs::create_directory(d);
        thom_default_settings();
        THOM.thom_basic_128 = 1;
        std::ofstream("k7/tape.k7", std::ios::binary) << "ABCDEF";
    }
    void TearDown() override {
        thom_set_k7_writable(0);
        with_machine::TearDown();
    }
    // One call of the cassette service as the ROM makes it; true on success.
    static bool service(int op, int& b) {
        mempager.segment[6][0x029] = static_cast<uint8_t>(op);
        int cc = 0;
        DoK7Stuff(&b, &cc);
        return (cc & 1) == 0;
    }
    static bool write_byte(int value) { return service(8, value); }
    static int read_byte() {
        int b = -1;
        return service(2, b) ? b : -1;
    }
};

TEST_F(Cassette, ReadOnlyByDefault) {
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    EXPECT_FALSE(write_byte('x'));
    EXPECT_EQ(contents("k7/tape.k7"), "ABCDEF");
}

TEST_F(Cassette, WritableRecordsAtTheTapePositionAndRewindReadsItBack) {
    thom_set_k7_writable(1);
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ_WRITE);
    EXPECT_EQ(read_byte(), 'A');
    EXPECT_EQ(read_byte(), 'B');
    ASSERT_TRUE(write_byte('x'));
    ASSERT_TRUE(write_byte('y'));
    // On the disk at once, not only when the program ends.
    EXPECT_EQ(contents("k7/tape.k7"), "ABxyEF");
    EXPECT_EQ(read_byte(), 'E') << "the tape goes on after what was recorded";
    thom_rewind_k7();
    std::string back;
    for (int i = 0; i < 6; ++i)
        back += static_cast<char>(read_byte());
    EXPECT_EQ(back, "ABxyEF");
}

TEST_F(Cassette, TurningTheSettingOnAndOffKeepsTheTapesPlace) {
    thom_set_k7_writable(1);
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(read_byte(), 'A');
    thom_set_k7_writable(0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    EXPECT_FALSE(write_byte('x')) << "recording stops at once";
    EXPECT_EQ(read_byte(), 'B') << "the tape did not rewind";
    thom_set_k7_writable(1);
    ASSERT_TRUE(write_byte('y'));
    EXPECT_EQ(contents("k7/tape.k7"), "AByDEF");
}

TEST_F(Cassette, LoadedStateRecordsOnlyAsTheSettingSays) {
    thom_set_k7_writable(1);
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(read_byte(), 'A');
    thom_state_slot = 1;
    ASSERT_EQ(thom_save_state(), 0) << to7_error_msg;
    thom_set_k7_writable(0);
    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    EXPECT_FALSE(write_byte('x')) << "saved writable, loaded under a read-only setting";
    EXPECT_EQ(read_byte(), 'B') << "at the state's place";
    thom_set_k7_writable(1);
    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    ASSERT_TRUE(write_byte('z'));
    EXPECT_EQ(contents("k7/tape.k7"), "AzCDEF");
}

// States are named after the file with its extension, so that tape.k7 and
// a tape.sap keep apart; one saved under the old name still loads.
TEST_F(Cassette, StatesTakeTheFilesNameWithItsExtension) {
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    thom_state_slot = 2;
    thom_save_state_noticed();
    EXPECT_TRUE(fs::is_regular_file("save/tape.k7_2.sta"));
    EXPECT_FALSE(fs::exists("save/tape_2.sta"));
    EXPECT_EQ(psp_notice_text(0), "State 2 saved");

    fs::rename("save/tape.k7_2.sta", "save/tape_2.sta");
    read_byte();
    thom_load_state_noticed();
    EXPECT_EQ(psp_notice_text(0), "State 2 loaded") << "from the old name";
    EXPECT_EQ(read_byte(), 'A') << "at the state's place";

    thom_state_slot = 3;
    thom_load_state_noticed();
    EXPECT_EQ(psp_notice_text(0), "No state in slot 3");
    std::ofstream("save/tape.k7_3.sta", std::ios::binary) << "not a state";
    thom_load_state_noticed();
    EXPECT_EQ(psp_notice_text(0), to7_error_msg) << "the refusal's reason";
    EXPECT_NE(std::string(to7_error_msg), "");
    thom_state_slot = 0;
}

TEST_F(Cassette, TapeFromAnArchiveStaysReadOnly) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    ASSERT_EQ(std::system("cd k7 && zip -q game.zip tape.k7"), 0);
    thom_set_k7_writable(1);
    ASSERT_EQ(thom_load_k7("k7/game.zip", 1), 0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    EXPECT_FALSE(thom_apply_k7_mode()) << "asked to record, it could not";
    EXPECT_EQ(read_byte(), 'A');
    EXPECT_FALSE(write_byte('x'));
    // The next plain image records again.
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ_WRITE);
}

TEST_F(Cassette, SettingsFileHoldsTheLineOnlyWhileWritable) {
    ASSERT_EQ(thom_save_settings(), 0);
    EXPECT_EQ(contents("set/default.set").find("thom_k7_writable"), std::string::npos)
        << "unused, the file is as before";

    thom_set_k7_writable(1);
    ASSERT_EQ(thom_save_settings(), 0);
    EXPECT_NE(contents("set/default.set").find("thom_k7_writable=1\n"), std::string::npos);

    // A program's own file without the line was saved read-only.
    std::ofstream("set/tape.set") << "thom_view_fps=0\n";
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(THOM.thom_k7_writable, 0);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);

    std::ofstream("set/tape.set") << "thom_k7_writable=1\n";
    ASSERT_EQ(thom_load_k7("k7/tape.k7", 0), 0);
    EXPECT_EQ(THOM.thom_k7_writable, 1);
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ_WRITE);
    EXPECT_TRUE(write_byte('z'));
    EXPECT_EQ(contents("k7/tape.k7"), "zBCDEF");
}

TEST_F(Cassette, StateMadeOnAnArchiveTapeLoadsAgainLater) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    ASSERT_EQ(std::system("cd k7 && zip -q game.zip tape.k7 && rm tape.k7"), 0);
    ASSERT_EQ(thom_load_k7("k7/game.zip", 1), 0);
    EXPECT_EQ(read_byte(), 'A');
    EXPECT_EQ(read_byte(), 'B');
    thom_state_slot = 0;
    ASSERT_EQ(thom_save_state(), 0) << to7_error_msg;
    // The archive's tape, which was only an open copy, is kept for the state
    // to name, by the archive's name and the tape's CRC-32.
    EXPECT_EQ(contents("save/game_" + crc_text("ABCDEF") + ".k7"), "ABCDEF");
    EXPECT_EQ(read_byte(), 'C') << "the tape went on from the copy at its place";
    EXPECT_FALSE(write_byte('x')) << "still read-only";

    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    EXPECT_EQ(read_byte(), 'C');
    // As in a later session: the archive loaded again, then the state.
    ASSERT_EQ(thom_load_k7("k7/game.zip", 1), 0);
    EXPECT_EQ(read_byte(), 'A');
    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    EXPECT_EQ(read_byte(), 'C');
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("save"), {}).size(), 2u) << "the state and the tape";
}

// Two archives whose cassettes share a member name: each state goes on with
// its own tape, and a state whose kept tape was replaced is refused.
TEST_F(Cassette, ArchivesWhoseTapesShareANameKeepEachItsOwnTape) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    ASSERT_EQ(std::system("cd k7 && zip -q first.zip tape.k7 && printf UVWXYZ >tape.k7 && zip -q second.zip tape.k7"),
              0);
    ASSERT_EQ(thom_load_k7("k7/first.zip", 1), 0);
    EXPECT_EQ(read_byte(), 'A');
    thom_state_slot = 0;
    ASSERT_EQ(thom_save_state(), 0) << to7_error_msg;
    ASSERT_EQ(thom_load_k7("k7/second.zip", 1), 0);
    EXPECT_EQ(read_byte(), 'U');
    thom_state_slot = 1;
    ASSERT_EQ(thom_save_state(), 0) << to7_error_msg;

    thom_state_slot = 0;
    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    EXPECT_EQ(read_byte(), 'B') << "the first archive's tape";
    thom_state_slot = 1;
    ASSERT_EQ(thom_load_state(), 0) << to7_error_msg;
    EXPECT_EQ(read_byte(), 'V') << "the second archive's tape";

    // The kept tape of the first state replaced by another of the same length.
    const std::string kept = "save/first_" + crc_text("ABCDEF") + ".k7";
    ASSERT_TRUE(fs::exists(kept));
    std::ofstream(kept, std::ios::binary) << "UVWXYZ";
    thom_state_slot = 0;
    EXPECT_EQ(thom_load_state(), 1);
    EXPECT_EQ(std::string(to7_error_msg), "Erreur: ce n'est plus la cassette de l'\xE9tat. " +
                                              (fs::current_path() / kept).string());
    EXPECT_EQ(read_byte(), 'W') << "the machine runs on untouched";
}

}  // namespace
}  // namespace controls_test
