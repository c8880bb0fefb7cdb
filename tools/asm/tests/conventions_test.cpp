// --syntax: each convention's own reading, on a source of its kind, and the
// lines two conventions read to two right answers, side by side.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

using enum asm_syntax;

// The tests that must hold in all conventions loop over this list. It is kept by hand, so a new
// convention has to be added here to be covered by them.
constexpr asm_syntax every[] = {ours, motorola, lwasm, a09, a09_flex, as09, asm6809, c6809};

TEST(Conventions, NamesOfTheSyntaxOption) {
    asm_syntax s{};
    for (const auto& [name, syntax] : {std::pair{"motorola", motorola}, {"lwasm", lwasm}, {"a09", a09},
                                       {"a09-flex", a09_flex}, {"as09", as09}, {"asm6809", asm6809},
                                       {"c6809", c6809}}) {
        EXPECT_TRUE(asm_SyntaxByName(name, s)) << name;
        EXPECT_EQ(s, syntax) << name;
    }
    // Names are matched with their case, and an empty name is no convention.
    EXPECT_FALSE(asm_SyntaxByName("Motorola", s));
    EXPECT_FALSE(asm_SyntaxByName("", s));
}

// TABLE is $0410 and TABEND $0414, so reading left to right gives 4/2+1 = 3 for the LDB and 4*2 =
// 8 for the last byte. The JMP can reach .DONE at $040C because a dotted name is an ordinary label
// here. The two FCC lines use different delimiters, taken from the first character of each
// operand.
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
    // The -1 goes with sources that set their address with an ORG of their own.
    EXPECT_EQ(as_ok(motorola, src, -1),
              (bytes{0x8E, 0x04, 0x10, 0xC6, 0x03, 0x96, 0x10, 0x8C, 0x04, 0x14, 0x26, 0xF9, 0x39, 0x7E, 0x04, 0x0C,
                     0x41, 0x42, 0x43, 0x44, 0x08}));
}

// With no convention given, a value that the operators' precedence decides
// is refused where a guess would be wrong; C's reading stays where it fits.
TEST(Conventions, PrecedenceSideBySide) {
    // The four bytes put the LDB at $0414, so * minus TABLE is 4. Left to right that is 4/2+1 = 3;
    // with division first it is $414-$208+1 = $20D, which does not fit in a byte.
    const std::string table = "        ORG $0410\nTABLE   FCC \"ABCD\"\n";
    const std::string scaled = table + "        LDB #*-TABLE/2+1\n";
    EXPECT_EQ(as_ok(motorola, scaled, -1), (bytes{'A', 'B', 'C', 'D', 0xC6, 0x03}));
    EXPECT_EQ(first_error(ours, scaled),
              "test.asm:3: the value depends on the operators' precedence: $20D as in C, $3 left to right "
              "(--syntax motorola); add parentheses, or give the source's --syntax (column 14: *-TABLE/2+1)");
    // The known C reading of another convention: cut, with its warning.
    asm_result lw = run_as(lwasm, scaled);
    ASSERT_TRUE(lw.ok);
    // $20D loses its high byte and leaves $0D. One warning must go with it, so the cut is not
    // silent.
    EXPECT_EQ(lw.image.back(), 0x0D);
    EXPECT_EQ(lw.warnings.size(), 1u);

    // Constants: C's value fits and stays; a value that must be cut is refused.
    EXPECT_EQ(as_ok(ours, line("FDB $C0+7*8+4")), (bytes{0x00, 0xFC}));
    // Left to right, $C0+7 is $C7, times 8 is $638, plus 4 is $63C. With multiplication first the
    // same line is $FC.
    EXPECT_EQ(as_ok(motorola, line("FDB $C0+7*8+4")), (bytes{0x06, 0x3C}));
    // Left to right, $110/2 is $88 and fits. With division first the sum is $100, one more than a
    // byte holds, and that is what the refusal below reports.
    EXPECT_EQ(as_ok(motorola, line("LDB #$F0+$20/2")), (bytes{0xC6, 0x88}));
    EXPECT_EQ(first_error(ours, line("LDB #$F0+$20/2")),
              "test.asm:1: value $100 does not fit in 8 bits; read left to right it is $88: the operators' "
              "precedence decides (--syntax motorola reads left to right); add parentheses, or give the "
              "source's --syntax (column 14: $F0+$20/2)");
    // A constant that C's reading kept carries the other reading into its uses.
    const std::string constant = "K       EQU 300-200/2\n        LDB #K+100\n";
    // K is 200 with division first and 50 left to right. K+100 is therefore $12C or $96, and the
    // message needs both, so the symbol has to keep its second value beyond the line that defines
    // it.
    EXPECT_EQ(first_error(ours, constant),
              "test.asm:2: value $12C does not fit in 8 bits; read left to right it is $96: the operators' "
              "precedence decides (--syntax motorola reads left to right); add parentheses, or give the "
              "source's --syntax (column 14: K+100)");
    EXPECT_EQ(as_ok(motorola, constant), (bytes{0xC6, 0x96}));
    // Here K-100 is 200-100 = 100, which fits in a byte, so the line passes although left to right
    // K would be 50.
    EXPECT_EQ(as_ok(ours, "K       EQU 300-200/2\n        LDB #K-100\n"), (bytes{0xC6, 100}));
    // A symbol whose definition was refused refuses every use: nothing silent.
    EXPECT_NE(first_error(ours, table + "TOK     EQU *-TABLE/2+$7F\n        LDD #$3A00+TOK\n")
                  .find("test.asm:3: the value depends on the operators' precedence"),
              std::string::npos);
    // At $0414 the definition reads 4/2+$7F = $81 left to right, which makes the operand $3A81.
    EXPECT_EQ(as_ok(motorola, table + "TOK     EQU *-TABLE/2+$7F\n        LDD #$3A00+TOK\n", -1),
              (bytes{'A', 'B', 'C', 'D', 0xCC, 0x3A, 0x81}));
    // Parentheses decide for every convention.
    for (asm_syntax s : {ours, motorola, lwasm})
        EXPECT_EQ(as_ok(s, line("FDB $C0+(7*8)+4") + line("FDB (($C0+7)*8)+4")),
                  (bytes{0x00, 0xFC, 0x06, 0x3C}));
}

// Every reading that motorola accepts is paired with what our own convention does on the same
// line, so a change to one cannot slip into the other.
TEST(Conventions, MotorolaReadingsSideBySide) {
    // <addr: the low byte of any address, or a value out of range.
    EXPECT_EQ(as_ok(motorola, line("LDA <$2010")), (bytes{0x96, 0x10}));
    EXPECT_EQ(first_error(ours, line("LDA <$2010")), "test.asm:1: value out of range (column 13: <$2010)");
    // .name: one global name, or a name local to the last label.
    const std::string dots = "one     NOP\n.x      NOP\ntwo     BRA .x\n";
    // The branch at 2 goes back 3 from the address after it, to the .x at 1. In our own convention
    // that .x belongs to the label one, so it is out of reach once two has been defined.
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
    // Only the two operands that point ahead grow: LDA takes a 16-bit address and LEAX a 16-bit
    // distance. LDB 1,X has the same two bytes in both conventions, since its offset is known at
    // once.
    EXPECT_EQ(as_ok(lwasm, forward), (bytes{0xB6, 0x00, 0x10, 0xE6, 0x01, 0x30, 0x8D, 0x00, 0x01, 0x12, 0x12}));
    EXPECT_EQ(as_ok(ours, forward), (bytes{0x96, 0x10, 0xE6, 0x01, 0x30, 0x8C, 0x01, 0x12, 0x12}));
    // An @name block: ended by a blank line only, or by a global label too.
    const std::string block = "first   BRA @x\nsecond  NOP\n@x      RTS\n";
    // The branch skips the NOP to reach @x at 3. In our own convention the label second closes the
    // block that holds the BRA, so @x lies in another one.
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

// Three habits meet here: a trailing h on a number that already has its $ ($0Dh), the h alone
// (01h), and a blank between # and the value. LDB 0,X also keeps its written offset, so its
// postbyte is $00 and not $84.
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

// The blanks around the slash belong to the expression, so the first operand is $C700/256 = $C7,
// and the text after the wider gap is still a comment. MSG,PC counts as a target: the LEAX ends at
// $F005 and MSG is $F009, hence the offset 4.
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
    // MSG follows the instruction directly, so the distance to it is 0. lwasm instead takes the
    // address $1004 itself as the offset, and so needs the 16-bit form.
    EXPECT_EQ(as_ok(a09_flex, pc), (bytes{0x30, 0x8C, 0x00, 0x12}));
    EXPECT_EQ(as_ok(lwasm, pc), (bytes{0x30, 0x8D, 0x10, 0x04, 0x12}));
    EXPECT_EQ(first_error(ours, pc),
              "test.asm:1: bad operand: an address before ,PC is an offset here and the target in some "
              "conventions (--syntax a09-flex); write ,PCR for the target, or give the source's --syntax "
              "(column 14: MSG)");
    // A plain number before ,PC can only be an offset, so it is not refused.
    EXPECT_EQ(as_ok(ours, line("LEAX 4,PC")), (bytes{0x30, 0x8C, 0x04}));
    // A blank, then an operator: part of the operand, or the comment.
    EXPECT_EQ(as_ok(a09_flex, line("LDA #$C700 / 256")), (bytes{0x86, 0xC7}));
    EXPECT_EQ(as_ok(ours, line("LDA #2 * 3 items")), (bytes{0x86, 0x02}));
    // The same line gives 2*3 = 6 here and 2 in our own convention, where everything after the
    // blank is a comment. Ours passes it without complaint since 2 fits in a byte; only a value
    // that does not fit, as in the next check, brings up the blank.
    EXPECT_EQ(as_ok(a09_flex, line("LDA #2 * 3 items")), (bytes{0x86, 0x06}));
    EXPECT_EQ(first_error(ours, line("LDA #$C700 / 256")),
              "test.asm:1: value $C700 does not fit in 8 bits, and an operator follows after a blank: the "
              "comment here, part of the operand in some conventions (--syntax a09-flex); remove the blank, or "
              "give the source's --syntax (column 14: $C700)");
}

// The BSS part reserves score at $C880 and lives at $C882 but adds no bytes, so the image starts
// with the text at 0. With SETDP $C8 the store to lives is direct; after SETDP with no operand it
// is extended again. The two calls of delay each need a loop label of their own, which LOCAL
// provides.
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
    // Both expansions hold a branch to its own l, offset -2. Were the name shared, the second call
    // would define it twice.
    EXPECT_EQ(as_ok(as09, twice), (bytes{0x20, 0xFE, 0x20, 0xFE}));
    EXPECT_EQ(first_error(lwasm, twice), "test.asm:5: unknown mnemonic LOCAL (column 9: LOCAL)");
    struct { const char* source; const char* error; } errors[] = {
        {"        bss\n        fcb 1\n", "test.asm:2: BSS holds no bytes: reserve them with DS or RMB (column 13: 1)"},
        {"        local x\n", "test.asm:1: LOCAL outside a macro (column 15: x)"},
    };
    for (const auto& e : errors) EXPECT_EQ(first_error(as09, e.source), e.error);
}

// The directive adds no bytes, and its name is accepted in lower case too. Another processor is
// refused at its operand rather than ignored, whichever convention is in use.
TEST(Conventions, CpuIsThe6809InEveryConvention) {
    for (asm_syntax s : every) {
        EXPECT_EQ(as_ok(s, line("CPU 6809") + line("NOP")), bytes{0x12});
        EXPECT_EQ(first_error(s, line("cpu 6309")), "test.asm:1: cpu 6309 is not supported: only the 6809 (column 13: 6309)");
    }
}

// count ends up at $0410, after the 16 bytes of buffer, but RAM only reserves space, so the base
// is $C000. DATA has no ORG and starts at $C017, right after the RTS. 1f means the next label 1
// ahead. This test works on files because the include, written between slashes, needs one.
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
    // Default options mean our own convention, which stops at the first section line.
    EXPECT_EQ(asm_AssembleFile(dir + "/cart.s", {}).errors.front(),
              dir + "/cart.s:2: unknown mnemonic section (column 9: section)");
}

TEST(Conventions, Asm6809ReadingsSideBySide) {
    // A section without ORG follows the one before it, wherever that one ends.
    const std::string sections = "        SECTION CODE\n        ORG $2000\n        BRA data\n"
                                 "        SECTION DATA\ndata    FCB 1\n        SECTION CODE\n        NOP\n";
    // The NOP belongs to CODE although it is written after DATA. CODE therefore ends at $2003,
    // data is placed there, and the BRA skips one byte. Placing DATA where CODE stood when DATA
    // was first seen would put the two on the same address.
    EXPECT_EQ(as_ok(asm6809, sections, -1), (bytes{0x20, 0x01, 0x12, 0x01}));
    // /a,b/: one argument, or (in another convention) a slash and two arguments.
    const std::string slashes = "m       MACRO\n        FCB \\1\n        FCB \\2\n        ENDM\n        m /3,4/,5\n";
    // Between the slashes the comma does not split, so \1 is the text 3,4 and fills two bytes of
    // the first FCB, while \2 is 5.
    EXPECT_EQ(as_ok(asm6809, slashes), (bytes{3, 4, 5}));
    EXPECT_EQ(first_error(lwasm, slashes), "test.asm:5: bad expression (column 13: /3)");
}

// AS9 sizes a forward reference long, as --no-optimise does, and takes a
// memory operand left out as direct $00 and 0,X+ as ,X+.
TEST(Conventions, MotorolaForwardReferencesAndBareOperands) {
    // The source is kept in pieces so that the same program can be built twice: once with 0,X+ and
    // a bare LSR, and once with both written out in full for our own convention.
    const std::string head =
        "* print a message through the monitor, AS9 style\n"
        "OUTCH   EQU   $F80A\n"
        "        ORG   $0100\n"
        "START   LEAX  MSG,PCR       the message, ahead\n";
    const std::string tail =
        "        BEQ   DONE\n"
        "        JSR   OUTCH\n"
        "        BRA   LOOP\n"
        "DONE    LDA   FLAG          a flag on page 0, ahead\n";
    const std::string end =
        "        JMP   EXIT\n"
        "MSG     FCC   /HI/\n"
        "        FCB   0\n"
        "EXIT    SWI\n"
        "FLAG    EQU   $20\n";
    const std::string src = head + "LOOP    LDA   0,X+          one character\n" + tail + "        LSR\n" + end;
    asm_result r = run_as(motorola, src);
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.image, (bytes{0x30, 0x8D, 0x00, 0x11, 0xA6, 0x80, 0x27, 0x05, 0xBD, 0xF8, 0x0A, 0x20, 0xF7, 0xB6,
                              0x00, 0x20, 0x04, 0x00, 0x7E, 0x01, 0x18, 'H', 'I', 0x00, 0x3F}));
    // Both readings are guesses at what was meant, so each one is announced with the line that it
    // changed.
    EXPECT_EQ(r.warnings, (std::vector<std::string>{
                              "test.asm:5: warning: 0,X+ is taken as ,X+: an auto increment or decrement has no "
                              "offset (column 15: 0)",
                              "test.asm:10: warning: LSR without an operand is taken as LSR <0 (direct $00) "
                              "(column 9: LSR)"}));
    EXPECT_EQ(first_error(ours, src), "test.asm:5: bad operand: an auto increment takes no offset (column 17: X+)");
    EXPECT_EQ(first_error(ours, line("LSR")), "test.asm:1: missing operand (column 9: LSR)");
    // Only a zero offset is dropped. Any other one would be lost silently, so it stays an error.
    EXPECT_EQ(first_error(motorola, line("LDA 1,X+")),
              "test.asm:1: bad operand: an auto increment takes no offset (column 15: X+)");
    // Our own rule gives the same bytes with --no-optimise, shorter ones without.
    const std::string plain = head + "LOOP    LDA   ,X+\n" + tail + "        LSR   <0\n" + end;
    // The last argument turns the shortening of operands off, and the bytes then have to equal
    // those of the motorola run.
    EXPECT_EQ(assemble_ok(plain, -1, false), r.image);
    // Two bytes go: LEAX takes an 8-bit distance, and LDA FLAG becomes direct because $20 lies on
    // page 0. JMP EXIT keeps its length, as its target is at $01xx.
    EXPECT_EQ(assemble_ok(plain, -1).size(), r.image.size() - 2);
}

// A character constant of an operator character ends the operand where a
// blank follows it, in every convention.
TEST(Conventions, CharacterConstantsOfOperatorCharacters) {
    // After '+ or '- the operator character has already been used up as the constant. A parser
    // that still took it for an operator would read the words of the comment as the next operand.
    // The last line shows the comma still separating two such constants.
    const std::string src =
        "* reads a sign and an operator\n"
        "GETSGN  LDA   ,X+\n"
        "        CMPA  #'+ plus: keep it\n"
        "        BEQ   GETOP\n"
        "        CMPA  #'- minus: negate\n"
        "        BNE   GETOP\n"
        "        NEGB\n"
        "GETOP   LDA   ,X+\n"
        "        CMPA  #'^ power\n"
        "        BEQ   POWER\n"
        "        CMPA  #'* times\n"
        "POWER   RTS\n"
        "SIGNS   FCB   '+,'- the two signs\n";
    // The branch offsets 5, 1 and 2 depend on each CMPA being exactly two bytes long, so an
    // operand that ran on would show in them as well. The number printed on failure tells which
    // convention broke.
    for (asm_syntax s : every)
        EXPECT_EQ(as_ok(s, src, 0), (bytes{0xA6, 0x80, 0x81, 0x2B, 0x27, 0x05, 0x81, 0x2D, 0x26, 0x01, 0x50, 0xA6,
                                           0x80, 0x81, 0x5E, 0x27, 0x02, 0x81, 0x2A, 0x39, 0x2B, 0x2D}))
            << static_cast<int>(s);
}

// asm6809 assumes no direct page before SETDP, and CODE, DATA and RAM
// alone switch sections.
TEST(Conventions, Asm6809DirectPageAndBareSections) {
    // OUT1 is 0 in both jumps, so only the SETDP between them turns the extended JSR, $BD, into
    // the direct JMP, $0E. The bare words switch sections like SECTION does, and the second code
    // carries on where the first one stopped. This puts the BRA before msg, at $C00F.
    const std::string src =
        "; a cartridge's entry, asm6809 style\n"
        "OUT1    equ     0\n"
        "        code\n"
        "        org     $c000\n"
        "start   lds     #$8000\n"
        "        jsr     OUT1            ; no direct page yet: extended\n"
        "        ldx     #msg\n"
        "        inc     flag\n"
        "        setdp   0\n"
        "        jmp     OUT1            ; direct now\n"
        "        data\n"
        "msg     fcc     /ok/\n"
        "        fcb     0\n"
        "        ram\n"
        "        org     $0200\n"
        "flag    rmb     1\n"
        "        code\n"
        "        bra     start\n";
    asm_result r = run_as(asm6809, src);
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.base, 0xC000);
    EXPECT_EQ(r.image, (bytes{0x10, 0xCE, 0x80, 0x00, 0xBD, 0x00, 0x00, 0x8E, 0xC0, 0x11, 0x7C, 0x02, 0x00, 0x0E,
                              0x00, 0x20, 0xEF, 'o', 'k', 0x00}));
    EXPECT_EQ(as_ok(ours, line("JMP OUT1") + "OUT1    EQU 0\n"), (bytes{0x0E, 0x00}));
    // Without SETDP the address 0 is still written in full, while our own convention starts out
    // with page 0 as the direct page.
    EXPECT_EQ(as_ok(asm6809, line("JMP OUT1") + "OUT1    EQU 0\n"), (bytes{0x7E, 0x00, 0x00}));
    EXPECT_EQ(first_error(ours, line("code")), "test.asm:1: unknown mnemonic code (column 9: code)");
}

// OS-9's module CRC, written here apart from the assembler's: 24 bits,
// polynomial $800063, from $FFFFFF, stored complemented.
uint32_t os9_crc(const bytes& data, size_t length) {
    // Bits go in from the highest of each byte. The polynomial is applied when the bit shifted out
    // of the 24 differs from the data bit. The length is separate from the data so that a caller
    // can stop short of its end.
    uint32_t crc = 0xFFFFFF;
    for (size_t n = 0; n < length; ++n) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 23) & 1) != ((data[n] >> bit) & 1);
            crc = (crc << 1) & 0xFFFFFF;
            if (top) crc ^= 0x800063;
        }
    }
    return crc;
}

// The forward SETs must settle before the header is right: rev, set after its use, makes the
// attributes $80+1 = $81, and edition, set on the last line, gives the byte 3 after the name. RMB
// inside the module counts data space, 1+16 = $11, and adds no bytes to the image. FCS sets the
// top bit of its last letter, so o becomes $EF.
TEST(Conventions, LwasmOs9Module) {
    const std::string src =
        "        nam     hello\n"
        "        ttl     prints a line and exits\n"
        "        pragma  dollarnotlocal,noemuext,nopcaspcr,forwardrefmax\n"
        "I$WritLn equ    $8C\n"
        "F$Exit  equ     $06\n"
        "Prgrm   equ     $10\n"
        "Objct   equ     $01\n"
        "ReEnt   equ     $80\n"
        "tylg    set     Prgrm+Objct\n"
        "atrv    set     ReEnt+rev\n"
        "rev     set     1\n"
        "        mod     eom,name,tylg,atrv,start,size\n"
        "path    rmb     1\n"
        "buffer  rmb     16\n"
        "size    equ     .\n"
        "name    fcs     /Hello/\n"
        "        fcb     edition\n"
        "start   leax    msg,pcr\n"
        "        ldy     #msglen\n"
        "        lda     #1\n"
        "        os9     I$WritLn\n"
        "        bcs     error\n"
        "        clrb\n"
        "error   os9     F$Exit\n"
        "msg     fcc     /hi/\n"
        "        fcb     $0D\n"
        "msglen  equ     *-msg\n"
        "        emod\n"
        "eom     equ     *\n"
        "edition set     3\n";
    asm_result r = run_as(lwasm, src);
    ASSERT_TRUE(r.ok) << r.errors.front();
    EXPECT_EQ(r.base, 0);
    const bytes body{0x87, 0xCD, 0x00, 0x2C, 0x00, 0x0D, 0x11, 0x81, 0x04, 0x00, 0x13, 0x00, 0x11, 'H',
                     'e',  'l',  'l',  0xEF, 0x03, 0x30, 0x8D, 0x00, 0x0F, 0x10, 0x8E, 0x00, 0x03, 0x86,
                     0x01, 0x10, 0x3F, 0x8C, 0x25, 0x01, 0x5F, 0x10, 0x3F, 0x06, 'h',  'i',  0x0D};
    // The three extra bytes are the CRC that EMOD adds. They count in the size held in the header:
    // 41+3 = 44, or $2C.
    ASSERT_EQ(r.image.size(), body.size() + 3);
    EXPECT_EQ(bytes(r.image.begin(), r.image.begin() + static_cast<long>(body.size())), body);
    uint8_t parity = 0;
    // Eight header bytes and the parity byte after them must give $FF together. Here the first
    // eight give $FB, so the parity is $04.
    for (size_t n = 0; n < 9; ++n) parity ^= body[n];
    EXPECT_EQ(parity, 0xFF);
    // The complement also sets the eight bits above the CRC, so they are masked off before the
    // bytes are compared, highest first.
    const uint32_t crc = ~os9_crc(body, body.size()) & 0xFFFFFF;
    EXPECT_EQ(r.image[body.size()], crc >> 16);
    EXPECT_EQ(r.image[body.size() + 1], (crc >> 8) & 0xFF);
    EXPECT_EQ(r.image[body.size() + 2], crc & 0xFF);
    // What OS-9 checks on loading: the CRC of the whole module is this constant.
    EXPECT_EQ(os9_crc(r.image, r.image.size()), 0x800FE3u);
    // A module without exec and data offsets: the header ends at its parity.
    EXPECT_EQ(as_ok(lwasm, line("mod 12,9,$C1,$81") + line("fcs /x/") + line("emod"), 0).size(), 13u);
}

TEST(Conventions, LwasmReadingsOfModulesAndCounters) {
    // `.`: the location counter, then the data counter inside a module.
    EXPECT_EQ(as_ok(lwasm, line("BRA .") + line("FDB .+2")), (bytes{0x20, 0xFE, 0x10, 0x04}));
    EXPECT_EQ(first_error(ours, line("BRA .")), "test.asm:1: undefined label . (column 13: .)");
    // A forward SET: the passes' value, or undefined.
    EXPECT_EQ(as_ok(lwasm, line("LDB #n") + "n       SET 7\n"), (bytes{0xC6, 0x07}));
    EXPECT_EQ(first_error(ours, line("LDB #n") + "n       SET 7\n"), "test.asm:1: undefined label n (column 14: n)");
    // OS9 n: SWI2 and the call's number; elsewhere no instruction.
    EXPECT_EQ(as_ok(lwasm, line("OS9 $84")), (bytes{0x10, 0x3F, 0x84}));
    EXPECT_EQ(first_error(ours, line("OS9 $84")), "test.asm:1: unknown mnemonic OS9 (column 9: OS9)");
    // Pragmas whose effect is already ours pass in every convention.
    for (asm_syntax s : every)
        EXPECT_EQ(as_ok(s, line("PRAGMA dollarnotlocal,noemuext,noundefextern") + line("NOP")), bytes{0x12});
    EXPECT_EQ(first_error(ours, line("PRAGMA forwardrefmax")),
              "test.asm:1: pragma forwardrefmax is not supported (column 16: forwardrefmax)");
    struct {
        const char* source;
        const char* error;
    } errors[] = {
        {"        emod\n", "test.asm:1: EMOD without MOD (column 9: emod)"},
        {"        mod 1,2,3\n", "test.asm:1: MOD takes size,name,type,attributes and, for a program, exec,data "
                              "(column 13: 1,2,3)"},
        {"        nop\n        mod 1,2,3,4\n        rts\n", "test.asm:2: MOD without EMOD: the module has no CRC"},
    };
    // The lower-case directives come back in upper case in the message but as written in the
    // column note.
    for (const auto& e : errors) EXPECT_EQ(first_error(lwasm, e.source), e.error);
}

// a09's FLEX flavour: `<expr` is direct with the low byte, whatever the high
// one; TSC's listing directives pass.
TEST(Conventions, A09FlexLowByteDirectAndListingDirectives) {
    // NAM, TTL, STTL, PAG and SPC must leave no bytes and not move the address. COUNT is $EF00, so
    // <COUNT keeps just the low byte $00, though the address is far from page 0.
    const std::string src =
        "        NAM     COUNTDN\n"
        "        TTL     A FLEX UTILITY\n"
        "        STTL    THE MAIN LOOP\n"
        "        PAG\n"
        "COUNT   EQU     $EF00\n"
        "WARMS   EQU     $CD03\n"
        "        ORG     $C100\n"
        "START   LDB     <COUNT      THE LOW BYTE: DIRECT $00\n"
        "        SPC     1\n"
        "LOOP    DECB\n"
        "        BNE     LOOP\n"
        "        JMP     WARMS\n"
        "        END     START\n";
    EXPECT_EQ(as_ok(a09_flex, src, -1), (bytes{0xD6, 0x00, 0x5A, 0x26, 0xFD, 0x7E, 0xCD, 0x03}));
    EXPECT_EQ(first_error(ours, src), "test.asm:8: value out of range (column 17: <COUNT)");
    for (asm_syntax s : every)
        EXPECT_EQ(as_ok(s, line("PAG") + line("STTL PART TWO") + line("SPC 2") + line("NOP")), bytes{0x12});
}

// A forced 16-bit offset is taken modulo 65536, as the processor adds it.
TEST(Conventions, ForcedSixteenBitOffsetsWrap) {
    // TABLE is $9000, so the offset is -$9000, which is $7000 modulo 65536. With X at $9000 the
    // sum wraps round to 0, which is what the line wants. Without the > the test would not show
    // the forced form.
    const std::string src =
        "        ORG     $9000\n"
        "TABLE   FCB     1,2,3\n"
        "        LEAY    >0-TABLE,X    the distance back to 0\n";
    for (asm_syntax s : every)
        EXPECT_EQ(as_ok(s, src, -1), (bytes{1, 2, 3, 0x31, 0x89, 0x70, 0x00})) << static_cast<int>(s);
    // The same wrap applies to an offset from PC.
    EXPECT_EQ(as_ok(ours, line("LEAX >-$9000,PC")), (bytes{0x30, 0x8D, 0x70, 0x00}));
    // The wrap has a limit: -$10001 is more than a whole turn of 65536, so it is refused rather
    // than reduced.
    EXPECT_EQ(first_error(ours, line("LEAY >-$10001,X")), "test.asm:1: value out of range (column 14: >-$10001,X)");
}

}  // namespace
