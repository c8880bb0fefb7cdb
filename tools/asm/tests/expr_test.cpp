// Operator precedence as in C, the warning where one level for | ^ & would
// read otherwise, and the << force of a 5-bit offset.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

asm_result assemble(const std::string& src) {
    asm_options opt;
    opt.org = 0x1000;
    return asm_AssembleText("test.asm", src, opt);
}

TEST(Expressions, PrecedenceAsInC) {
    struct { const char* expr; int value; bool warns; } cases[] = {
        {"1+2*3", 7, false},
        {"1<<2+1", 8, false},      // shifts are looser than + and -
        {"8>>1-1", 8, false},
        {"1==1&1", 1, false},      // & is looser than ==
        {"2<3==1", 1, false},
        {"10-4-3", 3, false},      // left to right
        {"1|2&0", 1, true},        // one level: (1|2)&0 = 0
        {"2|1^3", 2, true},        // one level: (2|1)^3 = 0
        {"6&3^1", 3, false},       // one level gives 3 as well
        {"(1|2)&0", 0, false},
        {"1|(2&0)", 1, false},
        {"3&1|4", 5, false},       // the same either way
        {"1||0&&0", 1, false},     // the logical operators are not | and &
    };
    for (const auto& c : cases) {
        asm_result r = assemble(std::string("        FDB ") + c.expr + "\n");
        ASSERT_TRUE(r.ok) << c.expr;
        EXPECT_EQ(r.image, (bytes{static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)})) << c.expr;
        EXPECT_EQ(r.warnings.size(), c.warns ? 1u : 0u) << c.expr;
    }
    asm_result r = assemble("        FDB 1|2&0\n");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "test.asm:1: warning: | ^ & mixed without parentheses: here $1 (C precedence), "
                             "$0 where they share one level (column 13: 1|2&0)");
}

TEST(Expressions, DoubleLessForcesTheFiveBitOffset) {
    struct { const char* source; bytes expected; } cases[] = {
        {"        LDA <<5,X\n", {0xA6, 0x05}},
        {"        LDA <<-16,Y\n", {0xA6, 0x30}},
        {"        LDA <<0,U\n", {0xA6, 0x40}},  // not the no-offset form $C4
        {"        STB <<k,S\nk       EQU 15\n", {0xE7, 0x6F}},  // forward, yet two bytes
        {"        LEAX <<-1,X\n", {0x30, 0x1F}},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_ok(c.source), c.expected) << c.source;

    struct { const char* source; const char* error; } errors[] = {
        {"        LDA <<16,X\n", "test.asm:1: value out of range (column 13: <<16,X)"},
        {"        LDA [<<1,X]\n", "test.asm:1: bad operand: no 5-bit offset in an indirect form (column 13: [<<1,X])"},
        {"        LDA <<1,PCR\n", "test.asm:1: bad operand: no 5-bit offset from PC (column 13: <<1,PCR)"},
        {"        LDA <<5\n", "test.asm:1: bad operand: << forces a 5-bit offset: only n,X n,Y n,U n,S (column 13: <<5)"},
    };
    for (const auto& c : errors) {
        auto e = assemble_errors(c.source);
        ASSERT_FALSE(e.empty()) << c.source;
        EXPECT_EQ(e.front(), c.error) << c.source;
    }
}

// The language's values are 64-bit: one that leaves them is an error, not
// a wrapped value cut to 16 bits with only a warning.
TEST(Expressions, ArithmeticPast64BitsIsAnOverflow) {
    const std::string big = "A       EQU $7FFFFFFF\nB       EQU A*A*2\nC       EQU -$80000000*$80000000*2\n";
    for (const char* line : {"        FDB A*A*A*A\n", "        FDB B+B\n", "        FDB 0-B-B\n",
                                    "        FDB -C\n", "        FDB C-1\n"}) {
        const std::string source = big + line;
        const auto e = assemble_errors(source);
        ASSERT_FALSE(e.empty()) << source;
        EXPECT_NE(e.front().find("overflow"), std::string::npos) << e.front();
    }
    // Up to the edge, the values hold.
    EXPECT_EQ(assemble_ok(big + "        FDB B+1-A*A*2,C/$80000000/$80000000\n"), (bytes{0x00, 0x01, 0xFF, 0xFE}));
}

}  // namespace
