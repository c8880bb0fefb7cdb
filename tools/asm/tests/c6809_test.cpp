// --syntax c6809: the Thomson machines' own sources, container files and all,
// and the lines it reads otherwise than our own convention, side by side.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

using enum asm_syntax;

// Lines joined with CR, the line end of the machines' own editors.
std::string cr_lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r";
    return text;
}

TEST(C6809, TheConventionOfFilesEndingAss) {
    for (const char* name : {"intro.ass", "DEMO.ASS", "/sources/a.b/x.Ass"}) EXPECT_EQ(asm_SyntaxOfFile(name), c6809);
    for (const char* name : {"intro.asm", "ass", ".ass.asm", "intro.as"}) EXPECT_EQ(asm_SyntaxOfFile(name), ours);
    asm_syntax s{};
    EXPECT_TRUE(asm_SyntaxByName("c6809", s));
    EXPECT_EQ(s, c6809);
}

// A container holding the program and two parts it includes, with CR line
// ends and Latin-1 text; beside it a binary file, a source the container has
// no part for, and a file named like a part, which the part hides.
TEST(C6809, ContainerSource) {
    const std::string dir = scratch_dir("c6809");
    write_text(dir + "/FONT.BIN", "\x18\x3C\x66");
    write_text(dir + "/SPRITE.ASM", "SPRITE  FCB     $81,$42\n");
    write_text(dir + "/MACROS", "        FCB     $EE\n");
    write_text(dir + "/intro.ass",
               cr_lines({"(main)INTRO",
                         "* Intro TO7-70 : un d\xE9grad\xE9 qui d\xE9""file",
                         "        INCLUD  EQUATES",
                         "        INCLUDE MACROS",
                         "        ORG     $9000",
                         "        SETDP   $90",
                         "/",
                         "Bloc de commentaire : rien ici n'est lu,",
                         "        LDA     #pas une instruction",
                         "/",
                         "START   ORCC    #$50",
                         "        LDA     PRC",
                         "        ORA     #1           ; page forme",
                         "        STA     PRC",
                         "        LDX     #VRAM",
                         "        LDD     #478<+PITCH",
                         "        LDB     #COLORS<-4",
                         "        PIXEL   40,$FF",
                         "        INC     COUNT",
                         "        LDU     #TABLE",
                         "        JMP     FIN",
                         "COUNT   SET     *",
                         "        FCB     0,0,0",
                         "        ALIGN   8,$AA",
                         "TABLE   SET     *",
                         "        INCDAT  FONT.BIN",
                         "        INCLUD  SPRITE.ASM",
                         "        FCC     \"D\xE9mo\"",
                         "FIN     SET     *",
                         "        GOTO    2",
                         "        END     START",
                         "(include)EQUATES",
                         "* Adresses du TO7-70",
                         "VRAM    EQU     $4000",
                         "PRC     EQU     $E7C3",
                         "PITCH   EQU     2",
                         "COLORS  EQU     $F0",
                         "(include)MACROS.ASM",
                         "PIXEL   MACRO",
                         "        LDA     #\\1",
                         "        STA     \\0,X",
                         "        ENDM",
                         "ALIGN   MACRO",
                         "        FILL    \\1,(\\0-(*&(\\0-1)))&(\\0-1)",
                         "        ENDM"}));
    asm_options opt;
    opt.syntax = c6809;
    asm_result r = asm_AssembleFile(dir + "/intro.ass", opt);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    EXPECT_EQ(r.base, 0x9000);
    EXPECT_EQ(r.start, 0x9000);
    EXPECT_EQ(r.image, (bytes{0x1A, 0x50, 0xB6, 0xE7, 0xC3, 0x8A, 0x01, 0xB7, 0xE7, 0xC3, 0x8E, 0x40, 0x00, 0xCC,
                              0x07, 0x78, 0xC6, 0x0F, 0x86, 0xFF, 0xA7, 0x88, 0x28, 0x0C, 0x1E, 0xCE, 0x90, 0x28,
                              0x0E, 0x31, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x18, 0x3C,
                              0x66, 0x81, 0x42, 'D', 0xE9, 'm', 'o', 0x3F, 0x02}));
    // A fault in a part is reported at its line of the container.
    write_text(dir + "/bad.ass", cr_lines({"(main)BAD", "        INCLUD DEFS", "(include)DEFS", "        LDA #NONE"}));
    EXPECT_EQ(asm_AssembleFile(dir + "/bad.ass", opt).errors,
              std::vector<std::string>{dir + "/bad.ass:4: undefined label NONE (column 14: NONE)"});
}

TEST(C6809, ReadingsSideBySide) {
    // <+ and <-: shifts, or a comparison with a signed value, which is said.
    const std::string shifts = "PITCH   EQU 2\n" + line("LDD #478<+PITCH") + line("LDB #$F0<-4");
    EXPECT_EQ(as_ok(c6809, shifts), (bytes{0xCC, 0x07, 0x78, 0xC6, 0x0F}));
    asm_result r = run_as(ours, shifts);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image, (bytes{0xCC, 0x00, 0x00, 0xC6, 0x00}));
    EXPECT_EQ(r.warnings,
              (std::vector<std::string>{
                  "test.asm:2: warning: <+ is a comparison here, less than a signed value; it shifts left in "
                  "--syntax c6809: add parentheses around the signed value, or give the source's --syntax "
                  "(column 17: <+)",
                  "test.asm:3: warning: <- is a comparison here, less than a signed value; it shifts right in "
                  "--syntax c6809: add parentheses around the signed value, or give the source's --syntax "
                  "(column 17: <-)"}));
    EXPECT_TRUE(run_as(lwasm, line("LDB #2<(-1)")).warnings.empty());

    // \0 is the first argument, or (elsewhere) no parameter at all.
    const std::string params = "pair    MACRO\n        FCB \\0,\\1\n        ENDM\n        pair 5,6\n";
    EXPECT_EQ(as_ok(c6809, params), (bytes{5, 6}));
    EXPECT_EQ(first_error(ours, params), "test.asm:4: bad expression (column 13: \\0)");

    // A SET label used before its SET: the value the passes settle on, the
    // last one set, where the line before the first SET reads it.
    const std::string forward = line("FCB N") + "N       SET 1\n" + line("FCB N") + "N       SET 2\n";
    EXPECT_EQ(as_ok(c6809, forward), (bytes{2, 1}));
    EXPECT_EQ(first_error(ours, forward), "test.asm:1: undefined label N (column 13: N)");

    // A macro named like another convention's directive; the convention's own stay reserved.
    const std::string align = "ALIGN   MACRO\n        FCB \\0\n        ENDM\n        ALIGN 9\n";
    EXPECT_EQ(as_ok(c6809, align), bytes{9});
    EXPECT_EQ(first_error(ours, align), "test.asm:1: a macro cannot be named ALIGN (column 1: ALIGN)");
    EXPECT_EQ(first_error(c6809, "FCB     MACRO\n        ENDM\n"),
              "test.asm:1: a macro cannot be named FCB (column 1: FCB)");

    // GOTO n: the system call, SWI and its number.
    EXPECT_EQ(as_ok(c6809, line("GOTO $1B")), (bytes{0x3F, 0x1B}));
    EXPECT_EQ(first_error(ours, line("GOTO $1B")), "test.asm:1: unknown mnemonic GOTO (column 9: GOTO)");

    // A / line: a comment to the next one; one left open is said.
    const std::string block = line("NOP") + "/\n        NOP\n /  \n" + line("RTS");
    EXPECT_EQ(as_ok(c6809, block), (bytes{0x12, 0x39}));
    r = run_as(c6809, line("NOP") + "/\n" + line("RTS"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image, bytes{0x12});
    EXPECT_EQ(r.warnings,
              std::vector<std::string>{"test.asm:2: warning: the comment opened by / goes on to the end of the file"});
    // A first line (main) makes a container only where the convention has them.
    EXPECT_EQ(first_error(ours, "(main)X\n"), "test.asm:1: bad label (main)X (column 1: (main)X)");
}

}  // namespace
