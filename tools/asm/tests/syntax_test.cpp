// The Motorola line: fields, comments without `;`, labels in column 1.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

TEST(Syntax, TheOperandEndsAtTheFirstBlankOutsideQuotes) {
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

TEST(Syntax, AColumnOneNameIsAlwaysALabel) {
    // Spelt like an instruction or a directive, and still reachable as a label.
    bytes img = assemble_ok(
        "SYNC    NOP\n"
        "FILL    FCB 1\n"
        "END     BRA SYNC\n"
        "        FDB FILL,END\n");
    EXPECT_EQ(img, (bytes{0x12, 0x01, 0x20, 0xFC, 0x10, 0x01, 0x10, 0x02}));
}

TEST(Syntax, ABlankInsideAnOperandStartsTheComment) {
    // The one thing the Motorola rule gives up: `1, 2` is the operand `1,`.
    auto errors = assemble_errors(line("FDB 1+ 2"));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("bad expression"), std::string::npos) << errors.front();
}

}  // namespace
