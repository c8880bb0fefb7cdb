// Macros: parameters, unique labels, nesting, the depth limit, the listing.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

TEST(Macros, ParametersAndUniqueLabels) {
    // The 16 bytes of one expansion. The loop starts at offset 9 and the byte after BNE is at 16,
    // so the branch offset is 9 - 16 = -7, or $F9.
    const bytes one = {0x8E, 0x20, 0x00, 0x10, 0x8E, 0x30, 0x00, 0xC6, 0x08,
                       0xA6, 0x80, 0xA7, 0xA0, 0x5A, 0x26, 0xF9};
    // Two calls in one program work only because \@ gives each expansion its own loop label. The
    // words after the first call's arguments are a comment, and start names the first byte that
    // call produces.
    bytes good = assemble_ok(
        "copy    MACRO           from,to,count\n"
        "        LDX #\\1\n"
        "        LDY #\\2\n"
        "        LDB #\\3\n"
        "loop\\@  LDA ,X+\n"
        "        STA ,Y+\n"
        "        DECB\n"
        "        BNE loop\\@\n"
        "        ENDM\n"
        "start   copy $2000,$3000,8 first call\n"
        "        copy $2000,$3000,8\n"
        "        BRA start\n");
    bytes two = one;
    two.insert(two.end(), one.begin(), one.end());
    // BRA start sits at offset 32 and ends at 34, so reaching offset 0 takes -34, or $DE.
    two.insert(two.end(), {0x20, 0xDE});
    EXPECT_EQ(good, two);
}

TEST(Macros, NestedCallsAndDefinitions) {
    // The arguments of outer are put in before inner is called, and the IF is decided anew for
    // each expansion: 20 > 10 adds the $FF, while 4 > 10 adds nothing.
    bytes img = assemble_ok(
        "inner   MACRO\n"
        "        FCB \\1,\\1+1\n"
        "        ENDM\n"
        "outer   MACRO\n"
        "        inner \\1\n"
        "        inner \\2\n"
        "        IF \\2>10\n"
        "        FCB $FF\n"
        "        ENDIF\n"
        "        ENDM\n"
        "        outer 1,20\n"
        "        outer 3,4\n");
    EXPECT_EQ(img, (bytes{1, 2, 20, 21, 0xFF, 3, 4, 4, 5}));
}

TEST(Macros, AQuotedArgumentKeepsItsSemicolon) {
    // The quotes travel with the argument, so FCC receives them as its delimiters. A semicolon
    // inside them is text, while one outside them starts a comment.
    bytes img = assemble_ok(
        "def     MACRO\n"
        "        FCB \\1\n"
        "        FCC \\2\n"
        "        ENDM\n"
        "        def 5,\"NEXT;\" the keyword\n"
        "        def 6,'A;B' ; a comment\n");
    EXPECT_EQ(img, (bytes{5, 'N', 'E', 'X', 'T', ';', 6, 'A', ';', 'B'}));
}

TEST(Macros, Errors) {
    struct { const char* source; const char* error; } cases[] = {
        {"m       MACRO\n        m\n        ENDM\n        m\n", "test.asm:4: macro calls nested more than 16 deep (column 9: m)"},
        {"m       MACRO\n        NOP\n", "test.asm:1: MACRO without ENDM"},
        {"        ENDM\n", "test.asm:1: ENDM without MACRO (column 9: ENDM)"},
        {"        MACRO\n        ENDM\n", "test.asm:1: missing label (column 9: MACRO)"},
        {"m       MACRO\n        ENDM\nm       MACRO\n        ENDM\n", "test.asm:3: duplicate macro m (column 1: m)"},
        {"lda     MACRO\n        ENDM\n", "test.asm:1: a macro cannot be named LDA (column 1: lda)"},
        {"        later\nlater   MACRO\n        ENDM\n", "test.asm:1: unknown mnemonic later (column 9: later)"},
    };
    for (const auto& c : cases) {
        auto errors = assemble_errors(c.source);
        ASSERT_FALSE(errors.empty()) << c.source;
        // Only the first error is compared, but as a whole: file, line, message and column must
        // all match.
        EXPECT_EQ(errors.front(), c.error) << c.source;
    }
}

TEST(Macros, TheListingShowsTheExpansion) {
    asm_options opt;
    opt.org = 0x1000;
    opt.listing = true;
    asm_result r = asm_AssembleText("t.asm",
                                    "two     MACRO\n"
                                    "        FCB \\1,\\1\n"
                                    "        ENDM\n"
                                    "        two 7\n",
                                    opt);
    ASSERT_TRUE(r.ok);
    // Definition lines show no address, the call shows the address where its expansion starts, and
    // the expanded line follows with its parameters filled in. This program defines no symbols, so
    // no symbol table follows.
    EXPECT_EQ(r.listing,
              "                           two     MACRO\n"
              "                                   FCB \\1,\\1\n"
              "                                   ENDM\n"
              "1000                               two 7\n"
              "1000  07 07                        FCB 7,7\n");
}

}  // namespace
