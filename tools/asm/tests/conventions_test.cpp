// --syntax: each convention's own reading, on a source of its kind, and the
// lines two conventions read to two right answers, side by side.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

asm_result run_as(asm_syntax syntax, const std::string& src, int org = -1) {
    asm_options opt;
    opt.syntax = syntax;
    opt.org = org;
    return asm_AssembleText("test.asm", src, opt);
}

bytes as_ok(asm_syntax syntax, const std::string& src, int org = 0x1000) {
    asm_result r = run_as(syntax, src, org);
    EXPECT_TRUE(r.ok) << src << "\n" << (r.errors.empty() ? "" : r.errors.front());
    return r.image;
}

std::string first_error(asm_syntax syntax, const std::string& src) {
    asm_result r = run_as(syntax, src);
    EXPECT_FALSE(r.ok) << src;
    return r.errors.empty() ? "" : r.errors.front();
}

using enum asm_syntax;

TEST(Conventions, NamesOfTheSyntaxOption) {
    asm_syntax s{};
    for (const auto& [name, syntax] : {std::pair{"motorola", motorola}, {"lwasm", lwasm}, {"a09", a09},
                                       {"a09-flex", a09_flex}, {"as09", as09}, {"asm6809", asm6809}}) {
        EXPECT_TRUE(asm_SyntaxByName(name, s)) << name;
        EXPECT_EQ(s, syntax) << name;
    }
    EXPECT_FALSE(asm_SyntaxByName("Motorola", s));
    EXPECT_FALSE(asm_SyntaxByName("", s));
}

TEST(Conventions, MotorolaSource) {
    const std::string src =
        "* keyword scan, in the freeware assemblers' way\n"
        "VAR     EQU   $2010\n"
        "        ORG   $0400\n"
        "START   LDX   #TABLE\n"
        "        LDB   #TABEND-TABLE/2+1    entries, plus one\n"
        "LOOP    LDA   <VAR                 the low byte: direct $10\n"
        "        CPX   #TABEND\n"
        "        BNE   LOOP\n"
        ".DONE   RTS\n"
        "        JMP   .DONE\n"
        "TABLE   FCC   ;AB;\n"
        "        FCC   /CD/\n"
        "TABEND  EQU   *\n"
        "        FCB   TABEND-TABLE*2\n";
    EXPECT_EQ(as_ok(motorola, src, -1),
              (bytes{0x8E, 0x04, 0x10, 0xC6, 0x03, 0x96, 0x10, 0x8C, 0x04, 0x14, 0x26, 0xF9, 0x39, 0x7E, 0x04, 0x0C,
                     0x41, 0x42, 0x43, 0x44, 0x08}));
}

// With no convention given, a value that the operators' precedence decides
// is refused where a guess would be wrong; C's reading stays where it fits.
TEST(Conventions, PrecedenceSideBySide) {
    const std::string table = "        ORG $0410\nTABLE   FCC \"ABCD\"\n";
    const std::string scaled = table + "        LDB #*-TABLE/2+1\n";
    EXPECT_EQ(as_ok(motorola, scaled, -1), (bytes{'A', 'B', 'C', 'D', 0xC6, 0x03}));
    EXPECT_EQ(first_error(ours, scaled),
              "test.asm:3: the value depends on the operators' precedence: $20D as in C, $3 left to right "
              "(--syntax motorola); add parentheses, or give the source's --syntax (column 14: *-TABLE/2+1)");
    // The known C reading of another convention: cut, with its warning.
    asm_result lw = run_as(lwasm, scaled);
    ASSERT_TRUE(lw.ok);
    EXPECT_EQ(lw.image.back(), 0x0D);
    EXPECT_EQ(lw.warnings.size(), 1u);

    // Constants: C's value fits and stays; a value that must be cut is refused.
    EXPECT_EQ(as_ok(ours, line("FDB $C0+7*8+4")), (bytes{0x00, 0xFC}));
    EXPECT_EQ(as_ok(motorola, line("FDB $C0+7*8+4")), (bytes{0x06, 0x3C}));
    EXPECT_EQ(as_ok(motorola, line("LDB #$F0+$20/2")), (bytes{0xC6, 0x88}));
    EXPECT_EQ(first_error(ours, line("LDB #$F0+$20/2")),
              "test.asm:1: value $100 does not fit in 8 bits; read left to right it is $88: the operators' "
              "precedence decides (--syntax motorola reads left to right); add parentheses, or give the "
              "source's --syntax (column 14: $F0+$20/2)");
    // A constant that C's reading kept carries the other reading into its uses.
    const std::string constant = "K       EQU 300-200/2\n        LDB #K+100\n";
    EXPECT_EQ(first_error(ours, constant),
              "test.asm:2: value $12C does not fit in 8 bits; read left to right it is $96: the operators' "
              "precedence decides (--syntax motorola reads left to right); add parentheses, or give the "
              "source's --syntax (column 14: K+100)");
    EXPECT_EQ(as_ok(motorola, constant), (bytes{0xC6, 0x96}));
    EXPECT_EQ(as_ok(ours, "K       EQU 300-200/2\n        LDB #K-100\n"), (bytes{0xC6, 100}));
    // A symbol whose definition was refused refuses every use: nothing silent.
    EXPECT_NE(first_error(ours, table + "TOK     EQU *-TABLE/2+$7F\n        LDD #$3A00+TOK\n")
                  .find("test.asm:3: the value depends on the operators' precedence"),
              std::string::npos);
    EXPECT_EQ(as_ok(motorola, table + "TOK     EQU *-TABLE/2+$7F\n        LDD #$3A00+TOK\n", -1),
              (bytes{'A', 'B', 'C', 'D', 0xCC, 0x3A, 0x81}));
    // Parentheses decide for every convention.
    for (asm_syntax s : {ours, motorola, lwasm})
        EXPECT_EQ(as_ok(s, line("FDB $C0+(7*8)+4") + line("FDB (($C0+7)*8)+4")),
                  (bytes{0x00, 0xFC, 0x06, 0x3C}));
}

TEST(Conventions, MotorolaReadingsSideBySide) {
    // <addr: the low byte of any address, or a value out of range.
    EXPECT_EQ(as_ok(motorola, line("LDA <$2010")), (bytes{0x96, 0x10}));
    EXPECT_EQ(first_error(ours, line("LDA <$2010")), "test.asm:1: value out of range (column 13: <$2010)");
    // .name: one global name, or a name local to the last label.
    const std::string dots = "one     NOP\n.x      NOP\ntwo     BRA .x\n";
    EXPECT_EQ(as_ok(motorola, dots), (bytes{0x12, 0x12, 0x20, 0xFD}));
    EXPECT_EQ(first_error(ours, dots), "test.asm:3: undefined label .x (column 13: .x)");
    // CPX, FCC ;text;.
    EXPECT_EQ(as_ok(motorola, line("CPX #1") + line("FCC ;a;")), (bytes{0x8C, 0x00, 0x01, 'a'}));
    EXPECT_EQ(first_error(ours, line("CPX #1")), "test.asm:1: unknown mnemonic CPX (column 9: CPX)");
}

TEST(Conventions, LwasmSource) {
    const std::string src =
        "        pragma 6809,cescapes\n"
        "        org $2000\n"
        "start   ldx #msg\n"
        "        bsr print\n"
        "        rol 0,s\n"
        "        lda dpvar        forward: extended\n"
        "        rts\n"
        "print   lda ,x+\n"
        "        beq @done\n"
        "        jsr [$A002]\n"
        "        bra print\n"
        "@done   rts\n"
        "wait    macro\n"
        "        ldb #{1}\n"
        "@loop   decb\n"
        "        bne @loop\n"
        "        endm\n"
        "        wait 5\n"
        "msg     fcn \"hi\\,\\n\"\n"
        "dpvar   equ $10\n";
    EXPECT_EQ(as_ok(lwasm, src, -1),
              (bytes{0x8E, 0x20, 0x1B, 0x8D, 0x06, 0x69, 0x60, 0xB6, 0x00, 0x10, 0x39, 0xA6, 0x80, 0x27, 0x06, 0xAD,
                     0x9F, 0xA0, 0x02, 0x20, 0xF6, 0x39, 0xC6, 0x05, 0x5A, 0x26, 0xFD, 'h', 'i', ',', 0x0A, 0x00}));
    EXPECT_EQ(first_error(ours, src), "test.asm:1: pragma cescapes is not supported (column 21: cescapes)");
}

TEST(Conventions, LwasmReadingsSideBySide) {
    // 0,R: the 5-bit offset 0 as written, or the no-offset form.
    EXPECT_EQ(as_ok(lwasm, line("ROL 0,S") + line("LDA [0,X]")), (bytes{0x69, 0x60, 0xA6, 0x98, 0x00}));
    EXPECT_EQ(as_ok(ours, line("ROL 0,S") + line("LDA [0,X]")), (bytes{0x69, 0xE4, 0xA6, 0x94}));
    EXPECT_EQ(as_ok(lwasm, line("PRAGMA index0tonone") + line("ROL 0,S")), (bytes{0x69, 0xE4}));
    // A forward reference: long, or the shortest form.
    const std::string forward = line("LDA dp") + line("LDB 1,X") + line("LEAX later,PCR") + line("NOP") +
                                "later   NOP\ndp      EQU $10\n";
    EXPECT_EQ(as_ok(lwasm, forward), (bytes{0xB6, 0x00, 0x10, 0xE6, 0x01, 0x30, 0x8D, 0x00, 0x01, 0x12, 0x12}));
    EXPECT_EQ(as_ok(ours, forward), (bytes{0x96, 0x10, 0xE6, 0x01, 0x30, 0x8C, 0x01, 0x12, 0x12}));
    // An @name block: ended by a blank line only, or by a global label too.
    const std::string block = "first   BRA @x\nsecond  NOP\n@x      RTS\n";
    EXPECT_EQ(as_ok(lwasm, block), (bytes{0x20, 0x01, 0x12, 0x39}));
    EXPECT_EQ(first_error(ours, block), "test.asm:1: undefined label @x (column 13: @x)");
    // Escapes only under the pragma; without it a backslash is a byte.
    EXPECT_EQ(as_ok(lwasm, line("FCC \"a\\tb\\x41\\\\\"")), (bytes{'a', '\\', 't', 'b', '\\', 'x', '4', '1', '\\', '\\'}));
    EXPECT_EQ(as_ok(lwasm, line("PRAGMA cescapes") + line("FCC \"a\\tb\\x41\\\\\"")), (bytes{'a', 9, 'b', 'A', '\\'}));
    // {1} is a parameter, or the text {1}.
    const std::string braces = "m       MACRO\n        FCB {1},\\1\n        ENDM\n        m 7\n";
    EXPECT_EQ(as_ok(lwasm, braces), (bytes{7, 7}));
    EXPECT_EQ(first_error(ours, braces), "test.asm:4: bad expression (column 13: {1})");
}

TEST(Conventions, A09Source) {
    const std::string src =
        "; serial input of a small board's monitor\n"
        "ACIAS   EQU $A000\n"
        "CR      EQU $0Dh\n"
        "        ORG $F800\n"
        "RESET   LDS #$7F00h\n"
        "INCH    LDA ACIAS\n"
        "        ANDA # 01h\n"
        "        BEQ INCH\n"
        "        LDB 0,X\n"
        "        ADDB # 48\n"
        "        CMPA #CR\n"
        "        PSHS CCR,A\n"
        "        RTS\n";
    EXPECT_EQ(as_ok(a09, src, -1), (bytes{0x10, 0xCE, 0x7F, 0x00, 0xB6, 0xA0, 0x00, 0x84, 0x01, 0x27, 0xF9, 0xE6,
                                          0x00, 0xCB, 0x30, 0x81, 0x0D, 0x34, 0x03, 0x39}));
}

TEST(Conventions, A09ReadingsSideBySide) {
    EXPECT_EQ(as_ok(a09, line("LDA #$80h")), (bytes{0x86, 0x80}));
    EXPECT_EQ(first_error(ours, line("LDA #$80h")), "test.asm:1: bad number (column 14: $80h)");
    EXPECT_EQ(as_ok(a09, line("LDB 0,X")), (bytes{0xE6, 0x00}));
    EXPECT_EQ(as_ok(ours, line("LDB 0,X")), (bytes{0xE6, 0x84}));
}

TEST(Conventions, A09FlexSource) {
    const std::string src =
        "* start of a FLEX machine's monitor\n"
        "FLCPAG  EQU $C700\n"
        "        ORG $F000\n"
        "START   LDA #FLCPAG / 256     the page\n"
        "        LEAX MSG,PC\n"
        "        LDB 0,Y\n"
        "        BRA START\n"
        "MSG     FCC \"OK\"\n";
    EXPECT_EQ(as_ok(a09_flex, src, -1), (bytes{0x86, 0xC7, 0x30, 0x8C, 0x04, 0xE6, 0x20, 0x20, 0xF7, 'O', 'K'}));
}

TEST(Conventions, A09FlexReadingsSideBySide) {
    // label,PC: the target, or (refused with no convention) the offset itself.
    const std::string pc = line("LEAX MSG,PC") + "MSG     NOP\n";
    EXPECT_EQ(as_ok(a09_flex, pc), (bytes{0x30, 0x8C, 0x00, 0x12}));
    EXPECT_EQ(as_ok(lwasm, pc), (bytes{0x30, 0x8D, 0x10, 0x04, 0x12}));
    EXPECT_EQ(first_error(ours, pc),
              "test.asm:1: bad operand: an address before ,PC is an offset here and the target in some "
              "conventions (--syntax a09-flex); write ,PCR for the target, or give the source's --syntax "
              "(column 14: MSG)");
    EXPECT_EQ(as_ok(ours, line("LEAX 4,PC")), (bytes{0x30, 0x8C, 0x04}));
    // A blank, then an operator: part of the operand, or the comment.
    EXPECT_EQ(as_ok(a09_flex, line("LDA #$C700 / 256")), (bytes{0x86, 0xC7}));
    EXPECT_EQ(as_ok(ours, line("LDA #2 * 3 items")), (bytes{0x86, 0x02}));
    EXPECT_EQ(as_ok(a09_flex, line("LDA #2 * 3 items")), (bytes{0x86, 0x06}));
    EXPECT_EQ(first_error(ours, line("LDA #$C700 / 256")),
              "test.asm:1: value $C700 does not fit in 8 bits, and an operator follows after a blank: the "
              "comment here, part of the operand in some conventions (--syntax a09-flex); remove the blank, or "
              "give the source's --syntax (column 14: $C700)");
}

TEST(Conventions, As09Source) {
    const std::string src =
        "; the start of a game for a vector console\n"
        "Intensity_a equ $f2ab\n"
        "        bss\n"
        "        org $c880\n"
        "score   ds 2\n"
        "lives   ds 1\n"
        "        code\n"
        "        org 0\n"
        "        db \"g GCE 2026\",$80\n"
        "        dw 0\n"
        "        fcb -16, +0\n"
        "        setdp $c8\n"
        "start   lda #3\n"
        "        sta lives\n"
        "        ldd #0\n"
        "        std score\n"
        "        jsr Intensity_a\n"
        "        setdp\n"
        "        sta lives\n"
        "delay   macro\n"
        "        local loop\n"
        "        ldb #\\1\n"
        "loop    decb\n"
        "        bne loop\n"
        "        endm\n"
        "        delay 4\n"
        "        delay 2\n"
        "        bra start\n";
    EXPECT_EQ(as_ok(as09, src, -1),
              (bytes{'g', ' ', 'G', 'C', 'E', ' ', '2', '0', '2', '6', 0x80, 0x00, 0x00, 0xF0, 0x00, 0x86, 0x03,
                     0x97, 0x82, 0xCC, 0x00, 0x00, 0xDD, 0x80, 0xBD, 0xF2, 0xAB, 0xB7, 0xC8, 0x82, 0xC6, 0x04,
                     0x5A, 0x26, 0xFD, 0xC6, 0x02, 0x5A, 0x26, 0xFD, 0x20, 0xE5}));
    EXPECT_EQ(first_error(ours, src), "test.asm:3: unknown mnemonic bss (column 9: bss)");
}

TEST(Conventions, As09ReadingsSideBySide) {
    // No SETDP: no direct page, or page 0.
    EXPECT_EQ(as_ok(as09, line("LDA $10")), (bytes{0xB6, 0x00, 0x10}));
    EXPECT_EQ(as_ok(ours, line("LDA $10")), (bytes{0x96, 0x10}));
    // LOCAL: a name of each expansion, or one name defined twice.
    const std::string twice = "m       MACRO\n        LOCAL l\nl       BRA l\n        ENDM\n        m\n        m\n";
    EXPECT_EQ(as_ok(as09, twice), (bytes{0x20, 0xFE, 0x20, 0xFE}));
    EXPECT_EQ(first_error(lwasm, twice), "test.asm:5: unknown mnemonic LOCAL (column 9: LOCAL)");
    struct { const char* source; const char* error; } errors[] = {
        {"        bss\n        fcb 1\n", "test.asm:2: BSS holds no bytes: reserve them with DS or RMB (column 13: 1)"},
        {"        local x\n", "test.asm:1: LOCAL outside a macro (column 15: x)"},
    };
    for (const auto& e : errors) EXPECT_EQ(first_error(as09, e.source), e.error);
}

TEST(Conventions, CpuIsThe6809InEveryConvention) {
    for (asm_syntax s : {ours, motorola, lwasm, a09, a09_flex, as09, asm6809}) {
        EXPECT_EQ(as_ok(s, line("CPU 6809") + line("NOP")), bytes{0x12});
        EXPECT_EQ(first_error(s, line("cpu 6309")), "test.asm:1: cpu 6309 is not supported: only the 6809 (column 13: 6309)");
    }
}

TEST(Conventions, Asm6809Source) {
    const std::string dir = scratch_dir("asm6809");
    write_text(dir + "/defs.inc", "limit   equ 5\n");
    write_text(dir + "/cart.s",
               "; a cartridge program laid out in sections\n"
               "        section RAM\n"
               "        org $0400\n"
               "buffer  rmb 16\n"
               "count   rmb 1\n"
               "        section CODE\n"
               "        org $c000\n"
               "start   lds #$8000\n"
               "        ldx #message\n"
               "        bsr print\n"
               "        inc count\n"
               "        bra start\n"
               "print   lda ,x+\n"
               "        beq 1f\n"
               "        sta ,u+\n"
               "        bra print\n"
               "1       rts\n"
               "        section DATA\n"
               "message fcc /hello/\n"
               "        fcb 0\n"
               "pair    macro\n"
               "        fcb \\1\n"
               "        endm\n"
               "        pair /1, 2/\n"
               "        export start,print\n"
               "        include /defs.inc/\n"
               "        fcb limit\n");
    asm_options opt;
    opt.syntax = asm6809;
    asm_result r = asm_AssembleFile(dir + "/cart.s", opt);
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(r.base, 0xC000);
    EXPECT_EQ(r.image, (bytes{0x10, 0xCE, 0x80, 0x00, 0x8E, 0xC0, 0x17, 0x8D, 0x05, 0x7C, 0x04, 0x10, 0x20, 0xF2,
                              0xA6, 0x80, 0x27, 0x04, 0xA7, 0xC0, 0x20, 0xF8, 0x39, 'h', 'e', 'l', 'l', 'o', 0x00,
                              0x01, 0x02, 0x05}));
    EXPECT_EQ(asm_AssembleFile(dir + "/cart.s", {}).errors.front(),
              dir + "/cart.s:2: unknown mnemonic section (column 9: section)");
}

TEST(Conventions, Asm6809ReadingsSideBySide) {
    // A section without ORG follows the one before it, wherever that one ends.
    const std::string sections = "        SECTION CODE\n        ORG $2000\n        BRA data\n"
                                 "        SECTION DATA\ndata    FCB 1\n        SECTION CODE\n        NOP\n";
    EXPECT_EQ(as_ok(asm6809, sections, -1), (bytes{0x20, 0x01, 0x12, 0x01}));
    // /a,b/: one argument, or (in another convention) a slash and two arguments.
    const std::string slashes = "m       MACRO\n        FCB \\1\n        FCB \\2\n        ENDM\n        m /3,4/,5\n";
    EXPECT_EQ(as_ok(asm6809, slashes), (bytes{3, 4, 5}));
    EXPECT_EQ(first_error(lwasm, slashes), "test.asm:5: bad expression (column 13: /3)");
}

}  // namespace
