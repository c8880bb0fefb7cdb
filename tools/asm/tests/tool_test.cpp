// The command-line tool and the build-time assembly of fixtures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/asm/tests/helpers.h"

namespace {

int run(const std::string& args, const std::string& err_file) {
    std::string cmd = std::string("\"") + TO7_ASM + "\" " + args + " 2>\"" + err_file + "\"";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    int rc = run("\"" + dir + "/monitor.asm\" -o \"" + dir + "/to770.rom\" --org E800 --size 6144 --list \"" +
                     dir + "/monitor.lst\" -D UNUSED=1",
                 dir + "/err.txt");
    EXPECT_EQ(rc, 0) << read_text(dir + "/err.txt");
    bytes rom = read_file(dir + "/to770.rom");
    ASSERT_EQ(rom.size(), 6144u);
    EXPECT_EQ((bytes(rom.begin(), rom.begin() + 6)), (bytes{0x10, 0xCE, 0x61, 0x00, 0x20, 0xFA}));
    EXPECT_EQ(rom[6], 0xFF);
    EXPECT_EQ(rom[6142], 0xE8);
    EXPECT_EQ(rom[6143], 0x00);
    EXPECT_NE(read_text(dir + "/monitor.lst").find("E800  10 CE 61 00     4    reset   LDS #$6100"), std::string::npos);
}

TEST(Tool, ErrorsGiveStatusOneAndNoImage) {
    std::string dir = scratch_dir("tool_err");
    write_text(dir + "/bad.asm", "        NOP\n        BRA far\n        RMB 200\nfar     NOP\n        LDA <$100\n");
    write_text(dir + "/out.bin", "stale");
    int rc = run("\"" + dir + "/bad.asm\" -o \"" + dir + "/out.bin\"", dir + "/err.txt");
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin.tmp"));
    EXPECT_EQ(read_text(dir + "/err.txt"),
              dir + "/bad.asm:2: branch out of range (column 13: far)\n" + dir +
                  "/bad.asm:5: value out of range (column 13: <$100)\n");
}

TEST(Tool, BadCommandLines) {
    std::string dir = scratch_dir("tool_usage");
    write_text(dir + "/ok.asm", "        NOP\n");
    std::string src = "\"" + dir + "/ok.asm\"";
    for (const std::string& args : {src, src + " -o x --org XYZ", src + " -o x --size 70000",
                                    src + " -o x --fill 256", src + " -o x --bogus", std::string("-o x")}) {
        EXPECT_EQ(run(args, dir + "/err.txt"), 2) << args;
    }
    // An image that cannot fit below $10000.
    EXPECT_EQ(run(src + " -o \"" + dir + "/x\" --org F000 --size 8192", dir + "/err.txt"), 1);
}

TEST(Tool, FixtureAssembledByTheBuild) {
    bytes img = read_file(FIXTURE_DIR "/asm_fixture.bin");
    ASSERT_EQ(img.size(), 64u);
    EXPECT_EQ((bytes(img.begin(), img.begin() + 9)),
              (bytes{0x86, 0x21, 0xC6, 0x03, 0x8E, 0xE0, 0x0C, 0x20, 0xFE}));
    EXPECT_EQ((bytes(img.begin() + 12, img.begin() + 16)), (bytes{'O', 'K', 0x0D, 0x00}));
    EXPECT_EQ(img[63], 0x00);  // FILL 0
    EXPECT_NE(read_text(FIXTURE_DIR "/asm_fixture.lst").find("E000  86 21"), std::string::npos);
}

}  // namespace
