// Warnings: reported with their place, never failing the run unless -Werror.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/asm/tests/helpers.h"

namespace {

// The name test.asm is not a file on disk: it only gives the messages their prefix, which the
// expected texts below repeat.
asm_result assemble(const std::string& src, bool werror = false) {
    asm_options opt;
    opt.org = 0x1000;
    opt.werror = werror;
    return asm_AssembleText("test.asm", src, opt);
}

TEST(Warnings, EachKindAssemblesAndSaysWhere) {
    // The image keeps the low bits of a value that is too wide: 300 is $12C and leaves $2C, while
    // -129 ends in $7F in two's complement. Columns count from 1 and point at the operand, so
    // after eight spaces and "LDA #" the value stands in column 14; without an operand the column
    // is that of the mnemonic, 9.
    struct { const char* source; bytes expected; const char* warning; } cases[] = {
        {"        LDA #256\n", {0x86, 0x00}, "test.asm:1: warning: value 256 cut to 8 bits ($00) (column 14: 256)"},
        {"        LDA #-129\n", {0x86, 0x7F}, "test.asm:1: warning: value -129 cut to 8 bits ($7F) (column 14: -129)"},
        {"        ANDA #~$80\n", {0x84, 0x7F}, "test.asm:1: warning: value -129 cut to 8 bits ($7F) (column 15: ~$80)"},
        {"        LDD #$10000\n", {0xCC, 0x00, 0x00},
         "test.asm:1: warning: value 65536 cut to 16 bits ($0000) (column 14: $10000)"},
        {"        FCB 1,300\n", {0x01, 0x2C}, "test.asm:1: warning: value 300 cut to 8 bits ($2C) (column 15: 300)"},
        {"        FDB $12345\n", {0x23, 0x45}, "test.asm:1: warning: value 74565 cut to 16 bits ($2345) (column 13: $12345)"},
        {"        PSHS #$1FF\n", {0x34, 0xFF}, "test.asm:1: warning: value 511 cut to 8 bits ($FF) (column 15: $1FF)"},
        {"        TFR A,X\n", {0x1F, 0x81},
         "test.asm:1: warning: TFR between registers of different sizes: A and X (column 13: A,X)"},
        {"        EXG D,DP\n", {0x1E, 0x0B},
         "test.asm:1: warning: EXG between registers of different sizes: D and DP (column 13: D,DP)"},
        {"        PSHS\n", {0x34, 0x00}, "test.asm:1: warning: PSHS without registers does nothing (column 9: PSHS)"},
        {"        PULU ; nothing\n", {0x37, 0x00},
         "test.asm:1: warning: PULU without registers does nothing (column 9: PULU)"},
        {"SYNC    NOP\n", {0x12}, "test.asm:1: warning: label SYNC is spelt like the instruction SYNC (column 1: SYNC)"},
        {"fill    BRA fill\n", {0x20, 0xFE},
         "test.asm:1: warning: label fill is spelt like the directive FILL (column 1: fill)"},
    };
    for (const auto& c : cases) {
        asm_result r = assemble(c.source);
        EXPECT_TRUE(r.ok) << c.source;
        EXPECT_EQ(r.image, c.expected) << c.source;
        // Comparing the whole vector also catches a second, unwanted warning on the same line.
        EXPECT_EQ(r.warnings, std::vector<std::string>{c.warning}) << c.source;
    }
}

// A value fits if either its signed or its unsigned reading does: -128 to 255 for a byte, -32768
// to 65535 for a word. The labels fill_1 and .sync only contain a reserved word, which is not
// enough for a warning.
TEST(Warnings, NoneForValuesAndRegistersThatFit) {
    for (const char* source : {"        LDA #-128\n        LDB #255\n        FCB -1,$FF\n        FDB -32768,65535\n",
                               "        TFR A,B\n        EXG X,Y\n        TFR CC,DP\n        TFR #$89\n",
                               "        PSHS A\n        PULS D,PC\n",
                               "fill_1  NOP\n.sync   NOP\nloop    BRA loop\n"}) {
        asm_result r = assemble(source);
        EXPECT_TRUE(r.ok) << source;
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(r.warnings.empty()) << source << r.warnings.front();
    }
}

TEST(Warnings, WerrorMakesThemErrors) {
    asm_result r = assemble("        LDA #1\n        TFR A,X\n        FCB 999\n", true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.image.empty());
    EXPECT_TRUE(r.warnings.empty());
    // The messages move from one list to the other unchanged, still with the word "warning".
    EXPECT_EQ(r.errors, (std::vector<std::string>{
                            "test.asm:2: warning: TFR between registers of different sizes: A and X (column 13: A,X)",
                            "test.asm:3: warning: value 999 cut to 8 bits ($E7) (column 13: 999)"}));
}

TEST(Warnings, TheToolPrintsThemAndStillWritesTheImage) {
    std::string dir = scratch_dir("tool_warn");
    write_text(dir + "/w.asm", "        ORG $8000\n        PSHS\n        RTS\n");
    const std::string base = std::string("\"") + TO7_ASM + "\" \"" + dir + "/w.asm\" -o \"" + dir + "/w.bin\"";
    const auto run = [&](const std::string& extra) {
        int status = std::system((base + extra + " 2>\"" + dir + "/err.txt\"").c_str());
        // std::system returns a wait status, not the exit code; -1 stands for a run that did not
        // exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(read_file(dir + "/w.bin"), (bytes{0x34, 0x00, 0x39}));
    // The messages are read before the second run, whose redirection empties err.txt.
    std::ifstream in(dir + "/err.txt");
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_EQ(err.str(), dir + "/w.asm:2: warning: PSHS without registers does nothing (column 9: PSHS)\n");
    EXPECT_EQ(run(" -Werror"), 1);
    // The first run left a w.bin behind, so this shows that a failed run removes the old image as
    // well as writing none.
    EXPECT_FALSE(std::filesystem::exists(dir + "/w.bin"));
}

}  // namespace
