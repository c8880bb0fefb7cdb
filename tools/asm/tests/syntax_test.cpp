// The Motorola line: fields, comments without `;`, labels in column 1.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

TEST(Syntax, TheOperandEndsAtTheFirstBlankOutsideQuotes) {
    // A quote takes the next character whatever it is, so #' followed by two blanks loads $20 and
    // the second blank ends the operand. Once the comment has begun, its own apostrophes and
    // commas count for nothing. In PSHS A,B,X the mask is $02 + $04 + $10 = $16.
    struct { const char* source; bytes expected; } cases[] = {
        {"        LDX #$1234 source address\n", {0x8E, 0x12, 0x34}},
        {"        RTS return to the caller\n", {0x39}},
        {"        PSHS A,B,X save them, all three\n", {0x34, 0x16}},
        {"        LDA #'  a blank, then the comment\n", {0x86, 0x20}},
        {"        LDA #';' a quoted semicolon\n", {0x86, 0x3B}},
        {"        CMPA #'Y yes? it's the answer\n", {0x81, 0x59}},
        {"        FCC \"a b;c\" text with blanks\n", {'a', ' ', 'b', ';', 'c'}},
        {"        FCC 'it is' in single quotes\n", {'i', 't', ' ', 'i', 's'}},
        {"        FCC /x y/ delimited\n", {'x', ' ', 'y'}},
        {"        FCB 'Y,'N open character constants\n", {'Y', 'N'}},
        {"        FCB ',',' ','''\n", {',', ' ', '\''}},
        {"        LDA #1;comment\n", {0x86, 0x01}},
        {"        TFR A,B then a comment\n", {0x1F, 0x89}},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_ok(c.source), c.expected) << c.source;
}

// Column 1 decides before the spelling does, so SYNC, FILL and END become labels at $1000, $1001
// and $1002, as the FDB words show. The branch ends at $1004 and needs -4, or $FC, to reach SYNC.
TEST(Syntax, AColumnOneNameIsAlwaysALabel) {
    // Spelt like an instruction or a directive, and still reachable as a label.
    bytes img = assemble_ok(
        "SYNC    NOP\n"
        "FILL    FCB 1\n"
        "END     BRA SYNC\n"
        "        FDB FILL,END\n");
    EXPECT_EQ(img, (bytes{0x12, 0x01, 0x20, 0xFC, 0x10, 0x01, 0x10, 0x02}));
}

TEST(Syntax, ABlankWhereTheOperandCannotBeCompleteDoesNotEndIt) {
    // After a comma, a binary operator or `#`, inside parentheses or brackets
    // the operand goes on; elsewhere a blank ends it and the rest is a comment.
    struct { const char* source; bytes expected; } cases[] = {
        {"        FDB 1+ 2\n", {0x00, 0x03}},
        {"        FDB 1, 2 and a comment\n", {0x00, 0x01, 0x00, 0x02}},
        {"        FILL $FF, 3\n", {0xFF, 0xFF, 0xFF}},
        {"        PULS A, PC\n", {0x35, 0x82}},
        {"        LDA #(16 / 8 / 2)\n", {0x86, 0x01}},
        {"        FCB -16, +0\n", {0xF0, 0x00}},
        {"        LDA # 48\n", {0x86, 0x30}},
        {"        LDA 5, X\n", {0xA6, 0x05}},
        {"        LDA [ $10 ]\n", {0xA6, 0x9F, 0x00, 0x10}},
        {"        LDA ,X+ next byte\n", {0xA6, 0x80}},
        {"        LDA , X++ two on\n", {0xA6, 0x81}},
        {"        BRA * + forever\n", {0x20, 0xFE}},
        {"        LDA #1 + 2 (a blank, then an operator)\n", {0x86, 0x01}},
        {"        FCC /a b/ + text\n", {'a', ' ', 'b'}},
    };
    for (const auto& c : cases) EXPECT_EQ(assemble_ok(c.source), c.expected) << c.source;
}

}  // namespace

namespace {

// Each expression goes through FDB, which gives two bytes with the high one first, so one
// comparison covers every form.
TEST(Syntax, NumbersInEveryCommonForm) {
    // Prefix and suffix can both seem to fit: 0x1B is hex 27 and not binary, and 0BH is hex 11 and
    // not a 0b number. Two characters pack into a word, so "AB is $4142, and an open constant may
    // go on as an expression: "AB+1 is $4143.
    struct { const char* expr; int value; } cases[] = {
        {"$1F", 31}, {"0x1f", 31}, {"1FH", 31}, {"0FFh", 255}, {"0BH", 11},
        {"%101", 5}, {"0b101", 5}, {"101B", 5}, {"0x1B", 27},
        {"@17", 15}, {"17Q", 15}, {"17o", 15}, {"@17+1", 16},
        {"1_000", 1000}, {"'A", 65}, {"'A'", 65}, {"\"AB", 0x4142}, {"\"AB\"", 0x4142},
        {"\"A\"", 65}, {"'a+1", 0x62}, {"\"AB+1", 0x4143},
    };
    for (const auto& c : cases) {
        bytes img = assemble_ok(line(std::string("FDB ") + c.expr));
        ASSERT_EQ(img.size(), 2u) << c.expr;
        EXPECT_EQ(img[0] << 8 | img[1], c.value) << c.expr;
    }
    // An immediate word takes an open two-character constant too.
    EXPECT_EQ(assemble_ok(line("LDD #\"OK")), (bytes{0xCC, 'O', 'K'}));
}

TEST(Syntax, BadNumbersAndEmptyConstants) {
    // A suffix sets the digits allowed, so 102B and 18Q fail, and 12AB has hex digits without a
    // hex mark. @18 is not octal, so it is looked up as a label that nothing defines; @17 is a
    // number and therefore cannot be a label.
    struct { const char* source; const char* error; } cases[] = {
        {"        FDB 12AB\n", "bad number"},
        {"        FDB 102B\n", "bad number"},
        {"        FDB 18Q\n", "bad number"},
        {"        FDB @18\n", "undefined label"},
        {"        FCB ''\n", "empty string"},
        {"        FCB \"\"\n", "empty string"},
        {"@17     NOP\n", "bad label @17"},
    };
    for (const auto& c : cases) {
        auto errors = assemble_errors(c.source);
        ASSERT_FALSE(errors.empty()) << c.source;
        // Only a part of the first message is looked for, so its place and column may change
        // without breaking this test.
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << c.source << errors.front();
    }
}

}  // namespace
