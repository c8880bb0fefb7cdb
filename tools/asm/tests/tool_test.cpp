// The command-line tool and the build-time assembly of fixtures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/asm/tests/helpers.h"
#include "machine/tests/folder.h"

namespace {

// Returns the tool's exit status, or -1 when the shell did not end normally, a value no exit
// status can have. The arguments go to the shell as they are, so callers must quote their paths.
// Each run replaces the error file, so it has to be read before the next one.
int run(const std::string& args, const std::string& err_file) {
    std::string cmd = std::string("\"") + TO7_ASM + "\" " + args + " 2>\"" + err_file + "\"";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, not an error, so a test that expects some
// text also fails when the file is missing.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Tool, RomImageOfExactSize) {
    std::string dir = scratch_dir("tool_rom");
    write_text(dir + "/monitor.asm",
               "        ORG $E800\n"
               "reset   LDS #$6100\n"
               "        BRA reset\n"
               "        ORG $FFFE\n"
               "        FDB reset\n");
    // 6144 is $1800, so an image from $E800 ends exactly at $10000 and the word at $FFFE lands at
    // offset 6142. The define is there to be accepted and changes nothing in the source.
    int rc = run("\"" + dir + "/monitor.asm\" -o \"" + dir + "/to770.rom\" --org E800 --size 6144 --list \"" +
                     dir + "/monitor.lst\" -D UNUSED=1",
                 dir + "/err.txt");
    EXPECT_EQ(rc, 0) << read_text(dir + "/err.txt");
    bytes rom = read_file(dir + "/to770.rom");
    // Asserted, because the fixed offsets below would read outside a shorter image.
    ASSERT_EQ(rom.size(), 6144u);
    EXPECT_EQ((bytes(rom.begin(), rom.begin() + 6)), (bytes{0x10, 0xCE, 0x61, 0x00, 0x20, 0xFA}));
    // The first byte of the gap between the two ORG blocks, filled with $FF.
    EXPECT_EQ(rom[6], 0xFF);
    EXPECT_EQ(rom[6142], 0xE8);
    EXPECT_EQ(rom[6143], 0x00);
    EXPECT_NE(read_text(dir + "/monitor.lst").find("E800  10 CE 61 00     4    reset   LDS #$6100"), std::string::npos);
}

TEST(Tool, ErrorsGiveStatusOneAndNoImage) {
    std::string dir = scratch_dir("tool_err");
    // Two separate errors, so that one run must report both. The 200 reserved bytes put far beyond
    // the 127 that a short branch can reach forward, and $100 does not fit a direct address.
    write_text(dir + "/bad.asm", "        NOP\n        BRA far\n        RMB 200\nfar     NOP\n        LDA <$100\n");
    // An image from an earlier run must not survive a failed assembly, or a build could take it
    // for the new one.
    write_text(dir + "/out.bin", "stale");
    int rc = run("\"" + dir + "/bad.asm\" -o \"" + dir + "/out.bin\"", dir + "/err.txt");
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin.tmp"));
    // The whole error output is compared: both messages, in source order, and nothing else.
    EXPECT_EQ(read_text(dir + "/err.txt"),
              dir + "/bad.asm:2: branch out of range (column 13: far)\n" + dir +
                  "/bad.asm:5: value out of range (column 13: <$100)\n");
}

TEST(Tool, BadCommandLines) {
    std::string dir = scratch_dir("tool_usage");
    write_text(dir + "/ok.asm", "        NOP\n");
    std::string src = "\"" + dir + "/ok.asm\"";
    // Status 2 is for a command line that is wrong in itself: no output, a bad number, a size
    // above 65536, a fill above 255, an unknown option or no source. A source that fails to
    // assemble gives 1 instead.
    for (const std::string& args : {src, src + " -o x --org XYZ", src + " -o x --size 70000",
                                    src + " -o x --fill 256", src + " -o x --bogus", std::string("-o x")}) {
        EXPECT_EQ(run(args, dir + "/err.txt"), 2) << args;
    }
    // An image that cannot fit below $10000.
    EXPECT_EQ(run(src + " -o \"" + dir + "/x\" --org F000 --size 8192", dir + "/err.txt"), 1);
}

// A .ass file is read by the Thomson convention unless --syntax says otherwise.
TEST(Tool, AssFilesTakeTheThomsonConvention) {
    std::string dir = scratch_dir("tool_ass");
    // The lines end in a carriage return alone, and the first one is a (main) line. In this
    // convention <+ shifts left, so 1<+2 is 1 << 2 = 4.
    write_text(dir + "/demo.ass", "(main)DEMO\r        FCB 1<+2\r");
    const std::string src = "\"" + dir + "/demo.ass\" -o \"" + dir + "/demo.bin\"";
    EXPECT_EQ(run(src, dir + "/err.txt"), 0) << read_text(dir + "/err.txt");
    EXPECT_EQ(read_file(dir + "/demo.bin"), bytes{0x04});
    write_text(dir + "/demo.asm", "        FCB 1<+2\n");
    // The same expression in an .asm file gives 4 as well once the option names the convention, so
    // the option counts for more than the extension.
    EXPECT_EQ(run("\"" + dir + "/demo.asm\" -o \"" + dir + "/demo.bin\" --syntax c6809", dir + "/err.txt"), 0);
    EXPECT_EQ(read_file(dir + "/demo.bin"), bytes{0x04});
    // Without the option, <+ is a less-than before a signed 2. That is true and gives 1, with a
    // warning that leaves the status at 0.
    EXPECT_EQ(run("\"" + dir + "/demo.asm\" -o \"" + dir + "/demo.bin\"", dir + "/err.txt"), 0);
    EXPECT_EQ(read_file(dir + "/demo.bin"), bytes{0x01});  // 1 < +2
    EXPECT_NE(read_text(dir + "/err.txt").find("demo.asm:1: warning: <+ is a comparison here"), std::string::npos);
}

TEST(Tool, FixtureAssembledByTheBuild) {
    // Reads files that must exist before the test runs, since nothing here creates them.
    bytes img = read_file(FIXTURE_DIR "/asm_fixture.bin");
    ASSERT_EQ(img.size(), 64u);
    // The third instruction loads X with $E00C. With the image starting at $E000 that is offset
    // 12, where the text checked next begins.
    EXPECT_EQ((bytes(img.begin(), img.begin() + 9)),
              (bytes{0x86, 0x21, 0xC6, 0x03, 0x8E, 0xE0, 0x0C, 0x20, 0xFE}));
    EXPECT_EQ((bytes(img.begin() + 12, img.begin() + 16)), (bytes{'O', 'K', 0x0D, 0x00}));
    EXPECT_EQ(img[63], 0x00);  // FILL 0
    EXPECT_NE(read_text(FIXTURE_DIR "/asm_fixture.lst").find("E000  86 21"), std::string::npos);
}

// The folder's entries, to see that a run leaves no temporary file behind.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const std::string& name : test_folder::entries(dir)) names.push_back(name);
    // A directory is read in no fixed order, so the names are sorted before they are compared with
    // a list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Tool, NoFixedTemporaryNameIsWrittenThrough) {
    std::string dir = scratch_dir("tool_tmpname");
    write_text(dir + "/ok.asm", "        NOP\n");
    write_text(dir + "/victim", "precious");
    write_text(dir + "/own.bin.tmp", "the user's own file");
    // The obvious temporary name is a link to another file. A tool that opened that name for
    // writing would overwrite victim through it.
    std::filesystem::create_symlink(dir + "/victim", dir + "/out.bin.tmp");
    int rc = run("\"" + dir + "/ok.asm\" -o \"" + dir + "/out.bin\"", dir + "/err.txt");
    EXPECT_EQ(rc, 0) << read_text(dir + "/err.txt");
    rc = run("\"" + dir + "/ok.asm\" -o \"" + dir + "/own.bin\"", dir + "/err.txt");
    EXPECT_EQ(rc, 0) << read_text(dir + "/err.txt");
    EXPECT_EQ(read_file(dir + "/out.bin"), bytes{0x12});
    EXPECT_EQ(read_text(dir + "/victim"), "precious");
    // The link must still be a link, neither replaced by a file nor moved onto the output.
    EXPECT_EQ(test_folder::type_of(dir + "/out.bin.tmp"), std::filesystem::file_type::symlink);
    EXPECT_EQ(read_text(dir + "/own.bin.tmp"), "the user's own file");
    // The full list of names also shows any temporary file left under some other name. err.txt is
    // in it because the shell creates it for the redirection.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"err.txt", "ok.asm", "out.bin", "out.bin.tmp", "own.bin",
                                                      "own.bin.tmp", "victim"}));
}

TEST(Tool, AnOutputThatFailsLeavesEveryOldFile) {
    std::string dir = scratch_dir("tool_allornone");
    write_text(dir + "/ok.asm", "start   NOP\n");
    write_text(dir + "/out.bin", "old image");
    write_text(dir + "/out.lst", "old listing");
    // A folder under the name of an output file exists but cannot be written as one, which makes
    // the second case fail at the symbols.
    std::filesystem::create_directory(dir + "/folder");
    // The listing, then the symbols, go where nothing can be written.
    for (const std::string& bad : {"--list \"" + dir + "/missing/out.lst\" --symbols \"" + dir + "/out.sym\"",
                                   "--list \"" + dir + "/out.lst\" --symbols \"" + dir + "/folder\""}) {
        // The image, and in the second case the listing, could be written, yet neither may replace
        // its old file once a later output fails.
        int rc = run("\"" + dir + "/ok.asm\" -o \"" + dir + "/out.bin\" " + bad, dir + "/err.txt");
        EXPECT_EQ(rc, 1) << bad;
        EXPECT_NE(read_text(dir + "/err.txt").find("to7-asm: cannot write "), std::string::npos) << bad;
        EXPECT_EQ(read_text(dir + "/out.bin"), "old image") << bad;
        EXPECT_EQ(read_text(dir + "/out.lst"), "old listing") << bad;
        // The list has no out.sym: in the first case the symbols could be written, but they must
        // not appear when the listing fails.
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"err.txt", "folder", "ok.asm", "out.bin", "out.lst"}));
        EXPECT_TRUE(test_folder::entries(dir + "/folder").empty());
    }
}

// A file-size limit makes the write fail: status 1, the old image kept and
// no temporary file left, rather than the signal ending the tool mid-write.
TEST(Tool, AFileSizeLimitFailsTheWriteAndKeepsTheOldImage) {
    std::string dir = scratch_dir("tool_fsize");
    // FILL takes the value first and then the count, so this makes an image of 32768 bytes.
    write_text(dir + "/big.asm", "        ORG $0000\n        FILL $AA,32768\n");
    write_text(dir + "/out.bin", "old image");
    // ulimit -f counts blocks of 512 or 1024 bytes: far below 32 KB either way.
    std::string cmd = "ulimit -f 4 && \"" + std::string(TO7_ASM) + "\" \"" + dir + "/big.asm\" -o \"" + dir +
                      "/out.bin\" 2>\"" + dir + "/err.txt\"";
    // The command is built here and not by run, because ulimit must come before the tool in the
    // same shell. The limit ends with that shell and does not touch the test program.
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    // A shell that turns its child's signal into a status gives 128 plus the signal's number, so
    // this check catches that case as well.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(read_text(dir + "/err.txt").find("to7-asm: cannot write "), std::string::npos) << read_text(dir + "/err.txt");
    EXPECT_EQ(read_text(dir + "/out.bin"), "old image");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"big.asm", "err.txt", "out.bin"}));
}

TEST(Tool, FoldersAndLinksAsTheOutput) {
    std::string dir = scratch_dir("tool_outkind");
    write_text(dir + "/ok.asm", "        NOP\n");
    write_text(dir + "/bad.asm", "        BOGUS\n");
    // The same folder is the output in the next three runs: appending to a tape, writing an image
    // and a failed assembly.
    std::filesystem::create_directory(dir + "/tape");
    // --append onto a folder: a clear error, not an uncaught exception.
    int rc = run("\"" + dir + "/ok.asm\" -o \"" + dir + "/tape\" --k7 DEMO --append", dir + "/err.txt");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(read_text(dir + "/err.txt"), "to7-asm: cannot append to " + dir + "/tape: it is a folder\n");
    // Without --append the same folder is refused with another message, so the two paths are
    // checked apart.
    rc = run("\"" + dir + "/ok.asm\" -o \"" + dir + "/tape\"", dir + "/err.txt");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(read_text(dir + "/err.txt"), "to7-asm: cannot write " + dir + "/tape: it is a folder\n");
    // A failed assembly does not remove a folder named as its output.
    EXPECT_EQ(run("\"" + dir + "/bad.asm\" -o \"" + dir + "/tape\"", dir + "/err.txt"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/tape"));
    // A link is followed: its target gets the image and the link stays.
    write_text(dir + "/target.bin", "old");
    // A mode other than the usual default, to show later that the new image keeps the permissions
    // of the file it replaces.
    std::filesystem::permissions(dir + "/target.bin", std::filesystem::perms(0640));
    // The link holds a relative name, which counts from the link's own folder and not from the
    // directory the tool runs in.
    std::filesystem::create_symlink("target.bin", dir + "/link.bin");
    EXPECT_EQ(run("\"" + dir + "/ok.asm\" -o \"" + dir + "/link.bin\"", dir + "/err.txt"), 0);
    // Writing a new file over the link's name would leave a regular file here and the old bytes in
    // the target.
    EXPECT_EQ(test_folder::type_of(dir + "/link.bin"), std::filesystem::file_type::symlink);
    EXPECT_EQ(read_file(dir + "/target.bin"), bytes{0x12});
    EXPECT_EQ(std::filesystem::status(dir + "/target.bin").permissions(), std::filesystem::perms(0640));
}

}  // namespace
