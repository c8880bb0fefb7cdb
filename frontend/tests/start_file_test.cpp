// A file named on the command line: loaded as the browser loads it, and the
// command that starts it, by the kind of file and what its tape holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/tests/support.h"
#include "frontend/commands.h"
#include "frontend/fmgr.h"
#include "frontend/programs.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "frontend/start_file.h"
#include "frontend/thom.h"
#include "machine/memory.h"
#include "machine/to7.h"
#include "media/disk.h"
#include "media/k7.h"
#include "media/sap.h"
#include "media/tests/tape_writer.h"

namespace controls_test {
namespace {

namespace fs = std::filesystem;

// A tape whose first file is of `type` (0 BASIC, 2 machine code), in the
// machine's block format or in our ROM's older one.
void write_tape(const fs::path& path, int type, tape_writer::format format = tape_writer::format::machine) {
    const tape_writer::bytes t = tape_writer::file(format, "GAME    BIN", static_cast<uint8_t>(type), {0xFF, 0, 0, 0, 0});
    // Written by length, because the tape holds zero bytes that would end a C string. The
    // temporary stream closes here, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(t.data()), static_cast<long>(t.size()));
}

class StartFile : public with_machine {
protected:
    void SetUp() override {
        with_machine::SetUp();
        // These names are relative to the current directory, as are the paths the tests load, so
        // both must run in the same one.
        for (const char* d : {"k7", "disk", "kbd", "set", "memo7"})
            fs::create_directory(d);
        thom_default_settings();
        THOM.thom_basic_128 = 1;
        // The command lines read from a file are kept outside the fixture. They are cleared before
        // and after each test, or one test's "code=" line would answer for a tape of that name in
        // another.
        psp_run_clear();
    }
    void TearDown() override {
        psp_run_clear();
        with_machine::TearDown();
    }
    // The load has to come first, because the command depends on the BASIC it leaves in place. A
    // failed load is recorded but does not stop the test.
    static std::string started(const char* path) {
        EXPECT_EQ(thom_load_start_file(path), 0) << path;
        return thom_start_command(path);
    }
};

// Only the last extension counts, in either case: "a.k7.txt" is no cassette, and "m7" without a
// dot has no extension at all. The files need not exist, since the name alone decides.
TEST_F(StartFile, KindsByExtension) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"a.k7", FMGR_FORMAT_K7},  {"A.K7", FMGR_FORMAT_K7},   {"a.zip", FMGR_FORMAT_ZIP},
                 {"a.sap", FMGR_FORMAT_SAP}, {"a.M7", THOM_START_M7},    {"a.kbd", FMGR_FORMAT_NONE},
                 {"a.set", FMGR_FORMAT_NONE}, {"m7", FMGR_FORMAT_NONE}, {"a.k7.txt", FMGR_FORMAT_NONE}};
    for (const Case& c : cases)
        EXPECT_EQ(thom_start_file_kind(c.name), c.kind) << c.name;
}

TEST_F(StartFile, CassetteStartsByWhatItsFirstFileIs) {
    write_tape("k7/code.k7", 2);
    write_tape("k7/prog.k7", 0);
    write_tape("k7/older.k7", 2, tape_writer::format::older);
    write_tape("k7/older_prog.k7", 0, tape_writer::format::older);
    // With no header to tell the type, the command falls back to the one for a BASIC program.
    std::ofstream("k7/noise.k7", std::ios::binary) << "no header here";
    // A cassette brings BASIC 1.0 in, which names no cassette.
    EXPECT_EQ(started("k7/code.k7"), "LOADM\"\",,R\n");
    EXPECT_EQ(THOM.thom_basic_128, 0);
    EXPECT_STREQ(THOM.save_name, "code");
    EXPECT_STREQ(to7_GetK7Filename(), "k7/code.k7");
    EXPECT_EQ(started("k7/prog.k7"), "RUN\"\"\n");
    EXPECT_EQ(started("k7/noise.k7"), "RUN\"\"\n") << "any BASIC takes RUN";
    EXPECT_EQ(started("k7/older.k7"), "LOADM\"\",,R\n") << "the free ROM's older tapes";
    EXPECT_EQ(started("k7/older_prog.k7"), "RUN\"\"\n");
    // A program's settings may keep BASIC 128, which does.
    THOM.thom_basic_128 = 1;
    // The tape is not loaded again: the BASIC is looked up when the command is asked for, so the
    // same file now gets the form that names the cassette.
    EXPECT_EQ(thom_start_command("k7/code.k7"), "LOADM\"CASS:\",,R\n");
}

TEST_F(StartFile, ArchiveIsLookedInto) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the zip tool is not installed";
    write_tape("k7/code.k7", 2);
    // The loose tape is deleted, so its type can only be found by looking inside the archive.
    ASSERT_EQ(std::system("cd k7 && zip -q pack.zip code.k7 && rm code.k7"), 0);
    EXPECT_EQ(started("k7/pack.zip"), "LOADM\"\",,R\n");
    // The one entry left is pack.zip itself.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("k7"), {}).size(), 1u) << "no extracted copy left behind";
}

TEST_F(StartFile, TheCommandFileNamesTheProgramsOwnCommand) {
    write_tape("k7/code.k7", 2);
    // The line's name is matched with the program's save name, "code". Without this line the same
    // tape would start with LOADM, as its first file is machine code.
    std::ofstream("cmd.txt") << "code=EXEC&H6000\n";
    psp_run_load_path("cmd.txt");
    EXPECT_EQ(started("k7/code.k7"), "EXEC&H6000\n");
}

TEST_F(StartFile, DiskBootsOnOurFreeRomElseRuns) {
    {
        // The inner block closes the stream, so the whole image is on disk before it is loaded.
        std::ofstream sap("disk/game.sap", std::ios::binary);
        sap.write(reinterpret_cast<const char*>(sap_header.data()), static_cast<long>(sap_header.size()));
        // Zeros fill the image up to its full size after the header.
        sap << std::string(static_cast<size_t>(SAP_IMAGE_SIZE - SAP_HEADER_SIZE), '\0');
    }
    EXPECT_EQ(started("disk/game.sap"), "RUN\"\"\n");
    EXPECT_EQ(THOM.thom_media, 1);
    EXPECT_STREQ(to7_GetDiskFilename(0), "disk/game.sap");
    // The free ROM shows its title from its own text.
    const char title[] = "Moniteur libre TO7-70";
    // The title is put straight into the monitor ROM in memory, without its closing zero. The next
    // call looks at the ROM afresh, so the disk need not be loaded again for the command to
    // change.
    std::memcpy(mem.mon.bank[0].data() + 0x1000, title, sizeof title - 1);
    EXPECT_EQ(thom_start_command("disk/game.sap"), "BOOT\n");
}

TEST_F(StartFile, CartridgeTakesTheBasicsPlaceAndStartsOnItsOwn) {
    std::string image = "GAME ";
    // "GAME " fills bytes 0 to 4 and the rest is 0x12, so byte 5 is the first filler byte. Finding
    // it in segment 0 below shows that the cartridge is mapped there.
    image.resize(4096, '\x12');
    std::ofstream("memo7/game.m7", std::ios::binary) << image;
    // An empty command means that nothing is typed.
    EXPECT_EQ(started("memo7/game.m7"), "");
    EXPECT_STREQ(THOM.save_name, "game");
    EXPECT_STREQ(to7_GetMemo7Filename(), "memo7/game.m7");
    EXPECT_EQ(mem.cart.nbank, 1);
    EXPECT_EQ(mempager.segment[0][5], 0x12) << "mapped by the cold reset";
    EXPECT_NE(thom_load_start_file("memo7/missing.m7"), 0);
}

}  // namespace
}  // namespace controls_test
