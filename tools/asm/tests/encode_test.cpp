// Instruction encodings against bytes known from the MC6809 datasheet.
#include <gtest/gtest.h>

#include "tools/asm/tests/helpers.h"

namespace {

// Checks the bytes of MC6809 instructions, first one at a time and then in small programs. The
// tables hold pairs of source and bytes that check assembles separately at $1000, so operands
// using the star or PCR depend on that origin. The programs deal with what a single line cannot
// show: operands used before they are defined, and the direct page. Several are assembled with
// optimisation off, where the sizes of the first pass stand, or on, where forward references
// shrink and the labels behind them move.
struct encoding {
    const char* source;  // one instruction, assembled at $1000
    // In memory order: a $10 or $11 prefix if there is one, the opcode, the postbyte if the mode
    // has one, then the operand with its high byte first.
    bytes expected;
};

void check(const std::vector<encoding>& cases) {
    // A mismatch does not stop the loop, so one run reports every wrong row, each with its source.
    for (const encoding& e : cases) EXPECT_EQ(assemble_ok(line(e.source)), e.expected) << e.source;
}

TEST(Encode, InherentImmediateAndPrefixedPages) {
    // The register sets the operand width: LDA #-1 takes one byte, $FF, but SUBD #-2 takes FF FE
    // and LDS #1 takes 00 01. Prefixes carry meaning as well: SUBD, CMPD and CMPU share opcode $83
    // and differ only in having none, $10 or $11.
    check({
        {"NOP", {0x12}}, {"SWI", {0x3F}}, {"SWI2", {0x10, 0x3F}}, {"SWI3", {0x11, 0x3F}},
        {"MUL", {0x3D}}, {"SEX", {0x1D}}, {"SYNC", {0x13}}, {"NEGA", {0x40}}, {"CLRB", {0x5F}},
        {"LDA #$12", {0x86, 0x12}}, {"LDA #-1", {0x86, 0xFF}}, {"LDB #255", {0xC6, 0xFF}},
        {"LDD #$1234", {0xCC, 0x12, 0x34}}, {"SUBD #-2", {0x83, 0xFF, 0xFE}},
        {"LDY #$1234", {0x10, 0x8E, 0x12, 0x34}}, {"LDS #1", {0x10, 0xCE, 0x00, 0x01}},
        {"CMPD #2", {0x10, 0x83, 0x00, 0x02}}, {"CMPU #$FFFF", {0x11, 0x83, 0xFF, 0xFF}},
        {"CMPS #0", {0x11, 0x8C, 0x00, 0x00}},
        {"ANDCC #$AF", {0x1C, 0xAF}}, {"ORCC #$50", {0x1A, 0x50}}, {"CWAI #$EF", {0x3C, 0xEF}},
        {"lda #$12", {0x86, 0x12}}, {"LDA #'A'", {0x86, 0x41}},
        {"XRES", {0x3E}}, {"xres", {0x3E}},  // the undocumented restart, only by its name
    });
}

TEST(Encode, StandardAliases) {
    // Two names for one operation must give identical bytes: BHS and BCC both test for carry
    // clear, BLO and BCS for carry set. A branch to itself goes back over its own length, so the
    // short form holds -2 ($FE) and the prefixed long form -4 ($FFFC).
    check({
        {"ASLA", {0x48}}, {"LSLA", {0x48}}, {"ASLB", {0x58}}, {"LSLB", {0x58}},
        {"LSL $1234", {0x78, 0x12, 0x34}}, {"ANDCC #1", {0x1C, 0x01}}, {"ANDC #1", {0x1C, 0x01}},
        {"BHS *", {0x24, 0xFE}}, {"BCC *", {0x24, 0xFE}}, {"BLO *", {0x25, 0xFE}}, {"BCS *", {0x25, 0xFE}},
        {"LBHS *", {0x10, 0x24, 0xFF, 0xFC}}, {"LBCS *", {0x10, 0x25, 0xFF, 0xFC}},
    });
}

TEST(Encode, DirectAndExtended) {
    // With direct page 0, an address up to $FF takes the one-byte direct form and $100 is the
    // first to need the extended one. A leading > forces extended even for $12, which then gets a
    // zero high byte.
    check({
        {"LDA $12", {0x96, 0x12}}, {"STD <$34", {0xDD, 0x34}}, {"JMP $10", {0x0E, 0x10}},
        {"NEG 0", {0x00, 0x00}}, {"CMPD $20", {0x10, 0x93, 0x20}}, {"STS $FF", {0x10, 0xDF, 0xFF}},
        {"LDA $1234", {0xB6, 0x12, 0x34}}, {"JSR $E800", {0xBD, 0xE8, 0x00}},
        {"CLR $E7C3", {0x7F, 0xE7, 0xC3}}, {"LDA >$12", {0xB6, 0x00, 0x12}},
        {"LDA $100", {0xB6, 0x01, 0x00}}, {"STY $2000", {0x10, 0xBF, 0x20, 0x00}},
        {"CMPS $4000", {0x11, 0xBC, 0x40, 0x00}},
    });
}

TEST(Encode, IndexedRegisterForms) {
    // Bits 5 and 6 of the postbyte select the register, X, Y, U and S adding $00, $20, $40 and
    // $60: ,X is $84 and ,S is $E4. Brackets add $10, turning $84 into $94. A plain address in
    // brackets uses postbyte $9F followed by the address.
    check({
        {"LDA ,X", {0xA6, 0x84}}, {"LDA ,Y", {0xA6, 0xA4}}, {"LDA ,U", {0xA6, 0xC4}},
        {"LDA ,S", {0xA6, 0xE4}}, {"LDA A,X", {0xA6, 0x86}}, {"LDA B,Y", {0xA6, 0xA5}},
        {"LDA D,U", {0xA6, 0xCB}}, {"LDA ,X+", {0xA6, 0x80}}, {"LDA ,X++", {0xA6, 0x81}},
        {"LDA ,-X", {0xA6, 0x82}}, {"STA ,--S", {0xA7, 0xE3}}, {"lda ,x+", {0xA6, 0x80}},
        {"LDA [,X]", {0xA6, 0x94}}, {"LDA [,Y++]", {0xA6, 0xB1}}, {"LDA [,--U]", {0xA6, 0xD3}},
        {"LDA [A,S]", {0xA6, 0xF6}}, {"LDA [D,X]", {0xA6, 0x9B}}, {"JMP [$1234]", {0x6E, 0x9F, 0x12, 0x34}},
        {"LDY [,X]", {0x10, 0xAE, 0x94}},
    });
}

TEST(Encode, ConstantOffsetsTakeTheShortestForm) {
    // A 5-bit offset lives inside the postbyte, below the register bits: -1,Y is $20 + $1F = $3F
    // and -16,S is $60 + $10 = $70. A forced size wins even over a zero offset, so <0,X keeps its
    // offset byte.
    check({
        {"LDA 0,X", {0xA6, 0x84}},                   // no offset at all
        {"LDA 1,X", {0xA6, 0x01}},                   // 5-bit
        {"LDA -1,Y", {0xA6, 0x3F}},
        {"LDA 15,U", {0xA6, 0x4F}},
        {"LDA -16,S", {0xA6, 0x70}},
        {"LDA 16,X", {0xA6, 0x88, 0x10}},            // 8-bit from 16 and -17
        {"LDA -17,X", {0xA6, 0x88, 0xEF}},
        {"LDA 127,X", {0xA6, 0x88, 0x7F}},
        {"LDA -128,X", {0xA6, 0x88, 0x80}},
        {"LDA 128,X", {0xA6, 0x89, 0x00, 0x80}},     // 16-bit from 128 and -129
        {"LDA -129,X", {0xA6, 0x89, 0xFF, 0x7F}},
        {"LDA $1234,Y", {0xA6, 0xA9, 0x12, 0x34}},
        {"LDA <1,X", {0xA6, 0x88, 0x01}},            // forced sizes
        {"LDA >1,X", {0xA6, 0x89, 0x00, 0x01}},
        {"LDA <0,X", {0xA6, 0x88, 0x00}},
        {"LDA [5,X]", {0xA6, 0x98, 0x05}},           // no 5-bit form with indirection
        {"LDA [0,X]", {0xA6, 0x94}},
        {"LDA [300,X]", {0xA6, 0x99, 0x01, 0x2C}},
        {"LEAX 5,X", {0x30, 0x05}}, {"LEAS -2,S", {0x32, 0x7E}}, {"LEAU 1,U", {0x33, 0x41}},
        {"LDY -2,X", {0x10, 0xAE, 0x1E}},
    });
}

// The offset size changes where the instruction ends, and so the offset itself. LEAX $1000,PCR
// ends at $1003 in the short form and holds -3; forced long it ends at $1004 and holds -4. LDY is
// one byte longer through its prefix, so its short form also holds -4. Neither PC form has a 5-bit
// or a no-offset variant.
TEST(Encode, ProgramCounterOffsets) {
    // n,PC is the offset itself; n,PCR is a target address, counted from the
    // end of the instruction (at $1000 here).
    check({
        {"LDA 5,PC", {0xA6, 0x8C, 0x05}}, {"LDA -1,PC", {0xA6, 0x8C, 0xFF}},
        {"LDA 300,PC", {0xA6, 0x8D, 0x01, 0x2C}}, {"LDA [5,PC]", {0xA6, 0x9C, 0x05}},
        {"LEAX $1005,PCR", {0x30, 0x8C, 0x02}}, {"LEAX $1000,PCR", {0x30, 0x8C, 0xFD}},
        {"LEAX *,PCR", {0x30, 0x8C, 0xFD}},
        {"LEAX $2000,PCR", {0x30, 0x8D, 0x0F, 0xFC}},
        {"LDY $1000,PCR", {0x10, 0xAE, 0x8C, 0xFC}},
        {"LDA [$1000,PCR]", {0xA6, 0x9C, 0xFD}},
        {"LEAX >$1000,PCR", {0x30, 0x8D, 0xFF, 0xFC}},
    });
}

TEST(Encode, Branches) {
    // The short rows reach both limits: *+$81 is $7F past the end of the two-byte instruction,
    // *-$7E is $80 before it. LBRA and LBSR have no prefix and are three bytes long, so LBRA *
    // holds -3 where LBEQ * holds -4. LBRA $9003 is $8000 from $1003, which is accepted because
    // 16-bit addresses wrap.
    check({
        {"BRA *", {0x20, 0xFE}}, {"BEQ *+2", {0x27, 0x00}}, {"BSR *+$81", {0x8D, 0x7F}},
        {"BNE *-$7E", {0x26, 0x80}}, {"BRN *", {0x21, 0xFE}},
        {"LBRA *", {0x16, 0xFF, 0xFD}}, {"LBSR *+3", {0x17, 0x00, 0x00}},
        {"LBEQ *", {0x10, 0x27, 0xFF, 0xFC}}, {"LBRN *", {0x10, 0x21, 0xFF, 0xFC}},
        {"LBRA $9003", {0x16, 0x80, 0x00}},
    });
}

TEST(Encode, StackListsAndRegisterPairs) {
    // A stack list is a bit mask, so its order does not matter: from bit 0 up it is CC, A, B, DP,
    // X, Y, the other stack pointer and PC. A,B gives $02 + $04 = $06, the same as D. A register
    // pair has the source in the high half and the destination in the low half: A is 8 and B is 9,
    // so A,B is $89. After # the postbyte is taken as written.
    check({
        {"PSHS A,B", {0x34, 0x06}}, {"PSHS D", {0x34, 0x06}},
        {"PSHS CC,A,B,DP,X,Y,U,PC", {0x34, 0xFF}}, {"PULS PC,U,Y,X,DP,B,A,CC", {0x35, 0xFF}},
        {"PSHU S,Y", {0x36, 0x60}}, {"PULU S", {0x37, 0x40}}, {"PSHS #$FF", {0x34, 0xFF}},
        {"pshs a,b", {0x34, 0x06}},
        {"TFR A,B", {0x1F, 0x89}}, {"TFR X,Y", {0x1F, 0x12}}, {"EXG A,B", {0x1E, 0x89}},
        {"TFR D,X", {0x1F, 0x01}}, {"TFR S,PC", {0x1F, 0x45}}, {"TFR CC,DP", {0x1F, 0xAB}},
        {"TFR A,X", {0x1F, 0x81}}, {"EXG X,CC", {0x1E, 0x1A}}, {"tfr u,s", {0x1F, 0x34}},
        {"TFR #$68", {0x1F, 0x68}},
    });
}

TEST(Encode, StackListRejectsItsOwnPointer) {
    // Bit 6 means U in a PSHS or PULS list and S in a PSHU or PULU list, so a stack's own pointer
    // has no bit to stand for it.
    EXPECT_EQ(assemble_errors(line("PSHS S")).size(), 1u);
    EXPECT_EQ(assemble_errors(line("PULU U")).size(), 1u);
}

// Without optimisation: the sizes of the first pass.
TEST(Encode, ForwardReferencesTakeTheLongFormUnlessForced) {
    // fwd is on page 0, yet unknown when the sizes are decided.
    bytes img = assemble_ok(
        "        LDA fwd\n"
        "        LDA <fwd\n"
        "        LDA fwd,X\n"
        "        LDA <fwd,X\n"
        "        LEAX next,PCR\n"
        "next    LDA fwd\n"
        "        FDB next\n"
        "fwd     EQU $12\n",
        0x1000, false);
    // A size picked in the first pass is kept even when the value turns out small, since shrinking
    // it later would move every label behind it. The FDB checks this: 3+2+4+3+4 bytes precede
    // next, which puts it at $1010.
    EXPECT_EQ(img, (bytes{0xB6, 0x00, 0x12,           //
                          0x96, 0x12,                 //
                          0xA6, 0x89, 0x00, 0x12,     //
                          0xA6, 0x88, 0x12,           //
                          0x30, 0x8D, 0x00, 0x00,     // next is right after
                          0xB6, 0x00, 0x12,           // still unknown in the first pass
                          0x10, 0x10}));
}

TEST(Encode, ForwardReferencesTakeTheShortestFormWhenOptimised) {
    bytes img = assemble_ok(
        "        LDA fwd\n"
        "        LDA <fwd\n"
        "        LDA fwd,X\n"
        "        LDA <fwd,X\n"
        "        LEAX next,PCR\n"
        "next    LDA fwd\n"
        "        LDB >fwd\n"                // a force still holds
        "        FDB next\n"
        "fwd     EQU $12\n");
    // The shorter forms pull next forward to 2+2+3+3+3 = 13 bytes from the start, so the FDB must
    // hold $100D. LEAX keeps an offset byte even though the distance is zero.
    EXPECT_EQ(img, (bytes{0x96, 0x12,                 //
                          0x96, 0x12,                 //
                          0xA6, 0x88, 0x12,           // 18 needs 8 bits
                          0xA6, 0x88, 0x12,           //
                          0x30, 0x8C, 0x00,           // next is right after
                          0x96, 0x12,                 //
                          0xF6, 0x00, 0x12,           //
                          0x10, 0x0D}));
}

TEST(Encode, ForwardSizesKeepLaterLabelsInPlace) {
    // A forward label in front of a backward branch: the branch target must be
    // the label's final address, with and without optimisation.
    const char* src =
        "        JMP later\n"
        "loop    LEAX data,PCR\n"
        "later   BRA loop\n"
        "data    FCB 1\n";
    EXPECT_EQ(assemble_ok(src, 0x1000, false),
              (bytes{0x7E, 0x10, 0x07,           // JMP $1007
                     0x30, 0x8D, 0x00, 0x02,     // LEAX $1009,PCR from $1003
                     0x20, 0xFA,                 // BRA $1003 from $1007
                     0x01}));
    // LEAX loses one byte, which moves later to $1006 and data to $1008, so the JMP operand and
    // the BRA offset change with it. JMP itself cannot shrink, as its target is not on page 0.
    EXPECT_EQ(assemble_ok(src),
              (bytes{0x7E, 0x10, 0x06,           // JMP $1006
                     0x30, 0x8C, 0x02,           // LEAX $1008,PCR from $1003
                     0x20, 0xFB,                 // BRA $1003 from $1006
                     0x01}));
}

TEST(Encode, AShortFormTheValueLeavesIsMadeLongForGood) {
    // Direct makes L $10FF, off the page $11: only the extended form holds.
    bytes img = assemble_ok(
        "        SETDP $11\n"
        "        LDA L\n"
        "        RMB 13\n"
        "L       RTS\n",
        0x10F0);
    // The extended form takes three bytes, so L is $10F0 + 3 + 13 = $1100. That is on page $11 and
    // would allow the direct form again; going back to it would move L off the page once more, and
    // the sizes would never settle.
    bytes expected = {0xB6, 0x11, 0x00};
    expected.insert(expected.end(), 13, 0xFF);
    expected.push_back(0x39);
    EXPECT_EQ(img, expected);
}

TEST(Encode, EquChainsReferringForwardResolve) {
    const char* src =
        "        FCB a,b\n"
        "a       EQU b+1\n"
        "b       EQU c+1\n"
        "c       EQU 5\n"
        "        LDA a\n";
    // The values resolve from the end: c is 5, b is 6, a is 7. The EQU of a comes before the LDA,
    // but it rests on names defined after it, so the first pass has no value for a and LDA takes
    // the extended form.
    EXPECT_EQ(assemble_ok(src, 0x1000, false), (bytes{7, 6, 0xB6, 0x00, 0x07}));
    EXPECT_EQ(assemble_ok(src), (bytes{7, 6, 0x96, 0x07}));
}

TEST(Encode, SetdpSelectsTheDirectPage) {
    bytes img = assemble_ok(
        "        LDA $12\n"        // page 0 by default
        "        SETDP $E7\n"
        "        LDA $E7C3\n"
        "        LDA $E8C3\n"
        "        LDA $12\n"
        "        LDA <$E7C3\n"
        "        SETDP\n"          // no direct page at all
        "        LDA $0012\n");
    // SETDP emits no bytes, it only changes which addresses count as direct. With page $E7, $E7C3
    // is stored as just C3, while $12 now needs the extended form. After the bare SETDP even $0012
    // is extended, although the first line had it direct.
    EXPECT_EQ(img, (bytes{0x96, 0x12,  //
                          0x96, 0xC3,  //
                          0xB6, 0xE8, 0xC3,  //
                          0xB6, 0x00, 0x12,  //
                          0x96, 0xC3,  //
                          0xB6, 0x00, 0x12}));
}

}  // namespace
