// Conditional assembly.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

// Each directive is tried with -1, 0 and 2, and the byte that comes out tells which branch was
// read: 1 for the IF side, 2 for the ELSE side. For example IFLE 2 is false and gives 2, while
// IFLE 0 gives 1.
TEST(Conditions, EachTestOnEachSign) {
    struct { const char* test; bool neg, zero, pos; } cases[] = {
        {"IF", true, false, true},    {"IFNE", true, false, true},  {"IFEQ", false, true, false},
        {"IFGT", false, false, true}, {"IFGE", false, true, true},  {"IFLT", true, false, false},
        {"IFLE", true, true, false},
    };
    for (const auto& c : cases) {
        const std::pair<const char*, bool> values[] = {{"-1", c.neg}, {"0", c.zero}, {"2", c.pos}};
        for (const auto& [value, taken] : values) {
            std::string src = std::string("        ") + c.test + " " + value + "\n        FCB 1\n        ELSE\n"
                              "        FCB 2\n        ENDIF\n";
            EXPECT_EQ(assemble_ok(src), bytes{static_cast<uint8_t>(taken ? 1 : 2)}) << src;
        }
    }
}

// The skipped ELSE part holds a line that would not assemble and an inner IF with its own ENDIF.
// That inner pair must still be counted, or its ENDIF would close the outer IFDEF too early.
TEST(Conditions, NestedDefinedAndSkippedLines) {
    asm_options opt;
    opt.org = 0x1000;
    opt.defines = {{"DEBUG", ""}};
    asm_result r = asm_AssembleText("t.asm",
                                    "        IFDEF DEBUG\n"
                                    "          IFNDEF QUIET\n"
                                    "        FCB 1\n"
                                    "          ELSE\n"
                                    "        FCB 2\n"
                                    "          ENDC\n"
                                    "        ELSE\n"
                                    "skipped BOGUS lines are not read\n"
                                    "          IF 1\n"
                                    "        FCB 3\n"
                                    "          ENDIF\n"
                                    "        ENDIF\n"
                                    "        IFDEF later\n"     // defined after this line: no
                                    "        FCB 4\n"
                                    "        ENDIF\n"
                                    "later   FCB 5\n"
                                    "        IFDEF later\n"
                                    "        FCB 6\n"
                                    "        ENDIF\n",
                                    opt);
    ASSERT_TRUE(r.ok) << r.errors.front();
    // 1 comes from DEBUG being defined and QUIET not, 5 from the label's own line, and 6 from the
    // second IFDEF later, which stands after the definition. The first IFDEF later sees no such
    // name yet, so 4 is left out.
    EXPECT_EQ(r.image, (bytes{1, 5, 6}));
}

// Just the first message of each source is compared. An IF left open is reported at the line that
// opened it, with no column, and an IF on a label defined further down is refused rather than
// settled by a later pass.
TEST(Conditions, Errors) {
    struct { const char* source; const char* error; } cases[] = {
        {"        IF 1\n        NOP\n", "test.asm:1: IF without ENDIF"},
        {"        ENDIF\n", "test.asm:1: ENDIF without IF (column 9: ENDIF)"},
        {"        ELSE\n", "test.asm:1: ELSE without IF (column 9: ELSE)"},
        {"        IF 0\n        ELSE\n        ELSE\n        ENDIF\n", "test.asm:3: second ELSE (column 9: ELSE)"},
        {"        IF later\n        ENDIF\nlater   EQU 1\n", "test.asm:1: value must be defined before this line (column 12: later)"},
    };
    for (const auto& c : cases) {
        auto errors = assemble_errors(c.source);
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_EQ(errors.front(), c.error) << c.source;
    }
}

}  // namespace
