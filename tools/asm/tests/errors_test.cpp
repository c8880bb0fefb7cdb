// Error reports: FILE:LINE, every error of a run, and no crash on any text.
#include <gtest/gtest.h>

#include <random>

#include "tools/asm/tests/helpers.h"

namespace {

// Each source is assembled on its own and just its first error is compared, so further errors from
// the same source go unchecked. Columns count from 1: eight blanks put the mnemonic at column 9
// and the operand of a three-letter mnemonic at 13. Where something is missing at the end of a
// line, the column is the one after the last character and no text follows it: (1+2 fills columns
// 13 to 16, so the error says 17.)
TEST(Errors, EachKindIsReportedWithItsLine) {
    // The branch cases sit just outside the reach of a signed byte, counted from the end of the
    // two-byte instruction: *+130 gives 130 - 2 = 128, one above 127, and *-127 gives -127 - 2 =
    // -129, one below -128. Likewise <200,X fails because a one-byte offset is signed, and FDB at
    // $FFFF because its second byte would fall at $10000.
    struct { const char* source; const char* error; } cases[] = {
        {"        NOP\n        LDA nowhere\n", "test.asm:2: undefined label nowhere (column 13: nowhere)"},
        {"x NOP\nx NOP\n", "test.asm:2: duplicate label x (column 1: x)"},
        {"x EQU 1\nx SET 2\n", "test.asm:2: duplicate label x (column 1: x)"},
        {"        FCB n\nn       SET 1\n", "test.asm:1: undefined label n (column 13: n)"},
        {"        FOO 1\n", "test.asm:1: unknown mnemonic FOO (column 9: FOO)"},
        {"label   lda.w 1\n", "test.asm:1: unknown mnemonic lda.w (column 9: lda.w)"},
        {"        LDA <$1234\n", "test.asm:1: value out of range (column 13: <$1234)"},
        {"        LDA <200,X\n", "test.asm:1: value out of range (column 13: <200,X)"},
        {"        BRA *+130\n", "test.asm:1: branch out of range (column 13: *+130)"},
        {"        BEQ *-127\n", "test.asm:1: branch out of range (column 13: *-127)"},
        {"        STA #1\n", "test.asm:1: bad operand: STA has no immediate form (column 13: #1)"},
        {"        LDA [,X+]\n", "test.asm:1: bad operand: no indirect form with a single + or - (column 15: X+)"},
        {"        LDA [,-X]\n", "test.asm:1: bad operand: no indirect form with a single + or - (column 15: -X)"},
        {"        LDA ,Z\n", "test.asm:1: bad operand: Z is not X, Y, U, S, PC or PCR (column 14: Z)"},
        {"        LDA 1,X+\n", "test.asm:1: bad operand: an auto increment takes no offset (column 15: X+)"},
        {"        LDA ,PC+\n", "test.asm:1: bad operand: PC has no auto increment (column 14: PC+)"},
        {"        LEAX $1234\n", "test.asm:1: bad operand: an indexed operand is needed (column 14: $1234)"},
        {"        TFR A\n", "test.asm:1: bad operand: TFR takes two registers (column 13: A)"},
        {"        TFR A,Q\n", "test.asm:1: bad operand: Q is no register (column 15: Q)"},
        {"        PSHS A,Q\n", "test.asm:1: bad operand: Q is not a register PSHS can take (column 16: Q)"},
        {"        LDA\n", "test.asm:1: missing operand (column 9: LDA)"},
        {"        FDB 1/0\n", "test.asm:1: division by zero (column 13: 1/0)"},
        {"        FDB (1+2\n", "test.asm:1: missing ) (column 17)"},
        {"        FDB 1+\n", "test.asm:1: bad expression (column 15)"},
        {"        FDB 12AB\n", "test.asm:1: bad number (column 13: 12AB)"},
        {"        FDB %102\n", "test.asm:1: bad number (column 13: %102)"},
        {"        FCC \"abc\n", "test.asm:1: unterminated string (column 13: \"abc)"},
        {"        RMB later\nlater   NOP\n", "test.asm:1: value must be defined before this line (column 13: later)"},
        {"        ORG $10000\n", "test.asm:1: value out of range (column 13: $10000)"},
        {"        INCLUDE missing.inc\n", "test.asm:1: cannot open missing.inc (column 17: missing.inc)"},
        {"        EQU 3\n", "test.asm:1: missing label (column 9: EQU)"},
        {"1abc    NOP\n", "test.asm:1: bad label 1abc (column 1: 1abc)"},
        {"        ORG $FFFF\n        FDB 1\n", "test.asm:2: address beyond $FFFF (column 13: 1)"},
        {"        FCB 1\n        ORG $1000\n        FCB 2\n", "test.asm:3: code overlaps earlier code at $1000 (column 13: 2)"},
    };
    for (const auto& c : cases) {
        asm_options opt;
        // The overlap case depends on this origin: its first FCB lands at $1000, the address its
        // later ORG $1000 returns to.
        opt.org = 0x1000;
        auto errors = assemble_errors(c.source, opt);
        // front() on an empty vector is undefined, so an empty list has to end the test here; the
        // cases after it are then not run.
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_EQ(errors.front(), c.error) << c.source;
    }
}

// With org $E800 and size 4 the image may hold $E800 to $E803. The errors are placed at the
// statement that emits the byte outside, not at the ORG that moved there.
TEST(Errors, ImageBoundsAreErrors) {
    asm_options opt;
    opt.org = 0xE800;
    opt.size = 4;
    auto below = assemble_errors("        ORG $E000\n        NOP\n", opt);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0], "test.asm:2: code below the image start (column 9: NOP)");
    // Three bytes fill $E800 to $E802, so the FDB would take $E803 and $E804, a fifth byte in an
    // image of four.
    auto beyond = assemble_errors("        FCB 1,2,3\n        FDB 4\n", opt);
    ASSERT_EQ(beyond.size(), 1u);
    EXPECT_EQ(beyond[0], "test.asm:2: image larger than its size (column 13: 4)");
}

TEST(Errors, AllErrorsOfARunAreReportedInOrder) {
    auto errors = assemble_errors(
        "        LDA <300\n"
        "        NOP\n"
        "        BOGUS\n"
        "        JMP nowhere\n");
    EXPECT_EQ(errors, (std::vector<std::string>{"test.asm:1: value out of range (column 13: <300)",
                                                "test.asm:3: unknown mnemonic BOGUS (column 9: BOGUS)",
                                                "test.asm:4: undefined label nowhere (column 13: nowhere)"}));
}

TEST(Errors, IncludedFilesReportTheirOwnNameAndLine) {
    std::string dir = scratch_dir("errors");
    write_text(dir + "/main.asm", "        NOP\n        INCLUDE part.inc\n        BAD\n");
    write_text(dir + "/part.inc", "\n        LDA <999\n");
    asm_result r = asm_AssembleFile(dir + "/main.asm", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, (std::vector<std::string>{dir + "/part.inc:2: value out of range (column 13: <999)",
                                                  dir + "/main.asm:3: unknown mnemonic BAD (column 9: BAD)"}));
}

TEST(Errors, RecursiveIncludeStops) {
    std::string dir = scratch_dir("recursive");
    // One INCLUDE per level keeps the number of lines small, so it is the nesting depth that stops
    // this run, not the bound on expanded lines.
    write_text(dir + "/self.asm", "        NOP\n        INCLUDE self.asm\n");
    asm_result r = asm_AssembleFile(dir + "/self.asm", {});
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find("INCLUDE nested too deeply"), std::string::npos);
}

// Ten macros, each calling the one before ten times: 10^9 lines.
std::string nested_macros(const std::string& body_line) {
    // The body line must bring its own newline, or ENDM would join it on one line.
    std::string src = "m0      MACRO\n" + body_line + "        ENDM\n";
    for (int k = 1; k < 10; ++k) {
        src += "m" + std::to_string(k) + "      MACRO\n";
        for (int n = 0; n < 10; ++n) src += "        m" + std::to_string(k - 1) + "\n";
        src += "        ENDM\n";
    }
    return src + "start   NOP\n        m9\n";
}

TEST(Errors, ExpansionIsBoundedInLinesBytesAndTime) {
    // Each run ends with one error naming the bound and the line it was passed at.
    // The clock's bound is set out of reach so that a slow machine meets the one under test.
    asm_options patient;
    patient.max_seconds = 3600;
    asm_result lines = asm_AssembleText("t.asm", nested_macros("        FCB 0\n"), patient);
    EXPECT_FALSE(lines.ok);
    EXPECT_EQ(lines.errors, (std::vector<std::string>{
                                "t.asm:113: macros and includes expand to more than 1000000 lines in a pass "
                                "(10 macro calls and 0 includes deep)"}));

    // Each expanded body line is 4015 bytes long, so 67108864 bytes are passed after about 16,700
    // of them, far below the 1000000 lines that would otherwise stop the run first.
    const std::string wide = "        FCB 0 " + std::string(4000, 'x') + "\n";
    asm_result bytes_run = asm_AssembleText("t.asm", nested_macros(wide), patient);
    ASSERT_EQ(bytes_run.errors.size(), 1u);
    EXPECT_NE(bytes_run.errors[0].find("t.asm:113: macros and includes expand to more than 67108864 bytes of text"),
              std::string::npos) << bytes_run.errors[0];
    // One argument used many times on a line, doubled at each level.
    std::string doubling = "d0      MACRO\n        FCB 0\n        ENDM\n";
    // Sixteen backslashes hold the place of the argument that each macro hands to the one below;
    // the loop after this one swaps them for eight uses of \1.
    for (int k = 1; k <= 15; ++k)
        doubling += "d" + std::to_string(k) + "      MACRO\n        d" + std::to_string(k - 1) + " " +
                    std::string(16, '\\') + "\n        ENDM\n";
    // The replacement is 16 characters long too, so stepping 16 lands just behind it, and the loop
    // ends when no placeholder is left.
    for (size_t at = 0; (at = doubling.find(std::string(16, '\\'), at)) != std::string::npos;)
        doubling.replace(at, 16, "\\1\\1\\1\\1\\1\\1\\1\\1"), at += 16;
    // Each level makes the argument eight times longer: 1000 characters become 8000, then 64000,
    // and 32,768,000 at the fifth level. The sixth would need 262,144,000, over the bound of
    // 67108864 bytes, while only a handful of lines have been expanded. The growth therefore has
    // to be caught in the text of a single line.
    asm_result grown = asm_AssembleText("t.asm", doubling + "        d15 " + std::string(1000, '1') + "\n", patient);
    ASSERT_EQ(grown.errors.size(), 1u);
    EXPECT_NE(grown.errors[0].find("bytes of text in a pass"), std::string::npos) << grown.errors[0];

    asm_options quick;
    quick.max_seconds = 0;
    asm_result timed = asm_AssembleText("t.asm", std::string(5000, '\n'), quick);
    EXPECT_EQ(timed.errors,
              (std::vector<std::string>{"t.asm:1024: macros and includes expand to more than 0 seconds "
                                        "(0 macro calls and 0 includes deep)"}));
}

// Ten includes per level would open some 10^16 files by a depth of 16, so the depth limit alone
// cannot end the run in reasonable time. The bound on lines has to, and its error is the only one
// expected, with none about nesting.
TEST(Errors, AFileIncludingItselfTenTimesAtEachLevelStops) {
    std::string dir = scratch_dir("selfinclude");
    std::string src;
    for (int n = 0; n < 10; ++n) src += "        INCLUDE self.asm\n";
    write_text(dir + "/self.asm", src);
    asm_options patient;
    patient.max_seconds = 3600;
    asm_result r = asm_AssembleFile(dir + "/self.asm", patient);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, (std::vector<std::string>{
                            dir + "/self.asm:1: macros and includes expand to more than 1000000 lines in a pass "
                                  "(0 macro calls and 16 includes deep)"}));
}

TEST(Errors, BadDefinesAndMissingFiles) {
    asm_options opt;
    // The source is empty in both runs, so a failure can come only from the define: first a name
    // that starts with a digit, then a value that is an incomplete expression.
    opt.defines = {{"1X", "2"}};
    EXPECT_FALSE(asm_AssembleText("t.asm", "", opt).ok);
    opt.defines = {{"X", "1+"}};
    EXPECT_FALSE(asm_AssembleText("t.asm", "", opt).ok);
    asm_result r = asm_AssembleFile("/nonexistent/none.asm", {});
    EXPECT_FALSE(r.ok);
    // No line was read, so the error carries the path alone, without a line number.
    EXPECT_EQ(r.errors, (std::vector<std::string>{"/nonexistent/none.asm: cannot open file"}));
}

// A file over the bound says so, rather than that it does not open.
TEST(Errors, AFileOverTheSizeBoundSaysTheBound) {
    std::string dir = scratch_dir("big");
    // 1048577 is 1024 * 1024 + 1, the smallest size over the bound.
    write_text(dir + "/big.asm", std::string(1048577, '*'));
    write_text(dir + "/main.asm", "        INCLUDE big.asm\n");
    const std::string said = ": larger than 1048576 bytes, the bound of a source file";
    EXPECT_EQ(asm_AssembleFile(dir + "/big.asm", {}).errors, (std::vector<std::string>{dir + "/big.asm" + said}));
    // Reached through an INCLUDE, the same words are looked for anywhere in the error, since they
    // may be surrounded by the place of the INCLUDE.
    const asm_result r = asm_AssembleFile(dir + "/main.asm", {});
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find(dir + "/big.asm" + said), std::string::npos) << r.errors.front();
}

// Random text, random tokens of the language and deep nesting: the assembler
// must answer, ok or not, without crashing or hanging.
TEST(Errors, GarbageNeverCrashes) {
    // The fixed seed gives the same 3000 sources on each execution, so a failing run can be
    // repeated.
    std::mt19937 rng(6809);
    // The number and order of these tokens decide what the generator picks, so a change here
    // alters the sources that follow. The NUL is built as a string of length one because a literal
    // "\0" would convert to an empty string.
    const std::vector<std::string> tokens = {
        "LDA", "STA", "PSHS", "TFR", "LBRA", "BRA", "FCB", "FDB", "FCC", "ORG", "RMB", "FILL", "EQU",
        "SET", "SETDP", "END", "INCLUDE", "INCLUDEBIN", ",", "[", "]", "(", ")", "#", "<", ">", "'",
        "\"", "*", "-", "+", "~", "/", "%", "$", "<<", ">>", "X", "PCR", "A", "D", ",--S", "$FFFF",
        "65535", "0", "lbl", ".l", "@x", ":", ";", " ", "\t", "\n", "\r", std::string(1, '\0'), "\xFF",
        "SECTION", "BSS", "CODE", "DS", "LOCAL", "PRAGMA", "cescapes", "MACRO", "ENDM", "\\1", "{1}", "/", "?x",
        "x@", "F$X", "\\",
    };
    for (int run = 0; run < 3000; ++run) {
        std::string src;
        int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) {
            // About one piece in four is a raw byte of any value; the others are whole tokens,
            // which get past the reading of names into the handling of statements.
            if (rng() % 4 == 0)
                src += static_cast<char>(rng() % 256);
            else
                src += tokens[rng() % tokens.size()];
        }
        asm_options opt;
        // Odd runs draw an origin from the whole 16-bit range and even runs keep the default. This
        // draw also advances the generator, so removing it would change the later sources.
        if (run % 2) opt.org = static_cast<int>(rng() % 0x10000);
        opt.syntax = static_cast<asm_syntax>(run / 2 % 7);  // every convention reads the same junk
        asm_result r = asm_AssembleText("fuzz.asm", src, opt);
        // Either outcome is accepted, but a failure must give at least one error.
        if (!r.ok) {
            EXPECT_FALSE(r.errors.empty());
        }
    }
    // The parentheses balance and the value would be 1, so the refusal can come only from the
    // depth. A parser that recursed without a limit could exhaust the stack here.
    std::string deep = "        FDB " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
    EXPECT_FALSE(asm_AssembleText("deep.asm", deep, {}).ok);
    // The same for a chain of unary minus signs, which nests without any parentheses.
    std::string minus = "        FDB " + std::string(100000, '-') + "1\n";
    EXPECT_FALSE(asm_AssembleText("deep.asm", minus, {}).ok);
}

}  // namespace
