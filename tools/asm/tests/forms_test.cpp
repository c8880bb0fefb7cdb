// Source forms of the wider 6809 world that every source may use: local
// labels in macros, lwasm's local forms and pragmas, `$` in names, file noise.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

// Both expansions must give the same bytes: BNE ends at offset 5 and @loop is at 2, hence $FD
// (-3). The @loop written after them is a third label, and its BRA to itself gives $FE. If the
// three shared one scope, they would be duplicates.
TEST(Forms, EachMacroExpansionHasItsOwnLocalLabels) {
    bytes img = assemble_ok(
        "wait    MACRO\n"
        "        LDB #\\1\n"
        "@loop   DECB\n"
        "        BNE @loop\n"
        "        ENDM\n"
        "start   wait 3\n"
        "        wait 5\n"
        "@loop   BRA @loop\n");
    EXPECT_EQ(img, (bytes{0xC6, 0x03, 0x5A, 0x26, 0xFD, 0xC6, 0x05, 0x5A, 0x26, 0xFD, 0x20, 0xFE}));
}

// An ordinary label opens a new block, so ?skip and loop@ can be defined again after second, and
// each branch reaches the definition in its own block.
TEST(Forms, QuestionMarkAndTrailingAtNamesAreBlockLocal) {
    bytes img = assemble_ok(
        "first   LDA #1\n"
        "?skip   BRA ?skip\n"
        "loop@   DECA\n"
        "        BNE loop@\n"
        "second  NOP\n"
        "?skip   BRA ?skip\n"
        "loop@   BRA loop@\n");
    EXPECT_EQ(img, (bytes{0x86, 0x01, 0x20, 0xFE, 0x4A, 0x26, 0xFD, 0x12, 0x20, 0xFE, 0x20, 0xFE}));
    // Out of their block they are unknown.
    auto errors = assemble_errors("first   NOP\n?x      NOP\nsecond  BRA ?x\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "test.asm:3: undefined label ?x (column 13: ?x)");
}

TEST(Forms, PragmasWeFollowPassTheOthersAreRefusedByName) {
    EXPECT_EQ(assemble_ok(line("PRAGMA 6809,index0tonone") + line("pragma nolist") + line("OPT l,nol") +
                          line("NOP")),
              bytes{0x12});
    struct { const char* source; const char* error; } cases[] = {
        {"        PRAGMA 6309\n", "test.asm:1: pragma 6309 is not supported (column 16: 6309)"},
        {"        PRAGMA 6809,pcaspcr\n", "test.asm:1: pragma pcaspcr is not supported (column 21: pcaspcr)"},
        {"        OPT cescapes\n", "test.asm:1: pragma cescapes is not supported (column 13: cescapes)"},
        {"        PRAGMA bogus\n", "test.asm:1: unknown pragma bogus (column 16: bogus)"},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_errors(c.source), std::vector<std::string>{c.error});
}

// A blank normally ends the operand, but directly after the quote it is the character itself, $20,
// even as the last thing on the line. FDB widens it to $00 $20.
TEST(Forms, TheBlankCharacterConstantInDataLists) {
    struct { const char* source; bytes expected; } cases[] = {
        {"        FCB ' ,0\n", {0x20, 0x00}},
        {"        FCB 'A,' ,'B\n", {0x41, 0x20, 0x42}},
        {"        FCB ' \n", {0x20}},
        {"        FDB ' ,1\n", {0x00, 0x20, 0x00, 0x01}},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_ok(c.source), c.expected) << c.source;
}

// ZMD and ZMQ emit zeros, while the space of RMD and RMQ shows as $FF in the image. The first two
// take 8 bytes, so words is $1008 and quads $100C. The * in the list is the address where the FDB
// starts, $1010, not that of its own third word.
TEST(Forms, ReservedAndZeroedWordsAndQuads) {
    bytes img = assemble_ok(
        "        ZMD 2\n"
        "        ZMQ 1\n"
        "words   RMD 2\n"
        "quads   RMQ 1\n"
        "        FDB words,quads,*\n");
    EXPECT_EQ(img, (bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0x10, 0x08, 0x10, 0x0C, 0x10, 0x10}));
}

// A $ within a name belongs to the name, while one at the start of a term marks hexadecimal:
// I$Read+$1F is $08 + $1F = $27.
TEST(Forms, DollarInsideNames) {
    bytes img = assemble_ok(
        "F$Exit  EQU $06\n"
        "I$Read  EQU $08\n"
        "        SWI2\n"
        "        FCB F$Exit\n"
        "        LDA #I$Read+$1F\n");
    EXPECT_EQ(img, (bytes{0x10, 0x3F, 0x06, 0x86, 0x27}));
}

// The mark must be dropped before columns are counted, or start would not begin its line. In the
// literal, the s of start ends the \xBF escape; a label starting with a hex digit would be read
// into it.
TEST(Forms, ByteOrderMarkCtrlZAndCcr) {
    EXPECT_EQ(assemble_ok("\xEF\xBB\xBFstart   NOP\r\n        BRA start\r\n\x1A"), (bytes{0x12, 0x20, 0xFD}));
    EXPECT_EQ(assemble_ok("        NOP\n\x1A\x1A\r\n"), bytes{0x12});
    EXPECT_EQ(assemble_ok(line("TFR A,CCR") + line("PSHS CCR,A") + line("EXG ccr,DP")),
              (bytes{0x1F, 0x8A, 0x34, 0x03, 0x1E, 0xAB}));
}

}  // namespace
