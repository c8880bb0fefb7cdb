// The MC6809 opcode map: one row per cell of the three pages, shared by the
// processor core, the disassembler and the assembler so they can never disagree
// on an instruction's length or addressing mode.
#pragma once

#include <array>
#include <cstdint>

// Addressing-mode numbers (the `adr` values).
enum mc6809_mode : uint8_t {
    DIR = 0,  // direct: DP:byte
    INH = 1,  // inherent (also the illegal cells)
    REL = 2,  // relative branch
    IMM = 3,  // immediate, or a post-byte (PSH/PUL, ORCC, ANDCC, CWAI)
    IDX = 4,  // indexed post-byte
    EXT = 5,  // extended 16-bit address
    PRE = 6,  // page prefix $10/$11
};

struct mc6809_opcode {
    char mne[5];         // 4 characters, space padded; "??  " illegal, "--  " prefix
    uint8_t taille;      // length in bytes, prefix included, indexed extras excluded
    uint8_t cycles;      // base cycles, complete for prefixed opcodes
    mc6809_mode adr;
};

inline constexpr int MC6809_PAGE1 = 256;  // cells after prefix $10
inline constexpr int MC6809_PAGE2 = 512;  // cells after prefix $11
inline constexpr mc6809_opcode MC6809_ILLEGAL_PREFIXED = {"??  ", 1, 0, INH};

namespace mc6809_detail {

//  mnemonic  len cycles mode
inline constexpr std::array<mc6809_opcode, 256> page0 = {{
    {"NEG ", 2,  6, DIR},  // $00
    {"??  ", 2,  2, INH},  // $01 illegal
    {"??  ", 1,  0, INH},  // $02 trap
    {"COM ", 2,  6, DIR},  // $03
    {"LSR ", 2,  6, DIR},  // $04
    {"??  ", 1,  0, INH},  // $05 illegal
    {"ROR ", 2,  6, DIR},  // $06
    {"ASR ", 2,  6, DIR},  // $07
    {"ASL ", 2,  6, DIR},  // $08
    {"ROL ", 2,  6, DIR},  // $09
    {"DEC ", 2,  6, DIR},  // $0A
    {"??  ", 1,  0, INH},  // $0B illegal
    {"INC ", 2,  6, DIR},  // $0C
    {"TST ", 2,  6, DIR},  // $0D
    {"JMP ", 2,  3, DIR},  // $0E
    {"CLR ", 2,  6, DIR},  // $0F
    {"--  ", 0,  0, PRE},  // $10 prefix
    {"--  ", 0,  0, PRE},  // $11 prefix
    {"NOP ", 1,  2, INH},  // $12
    {"SYNC", 1,  4, INH},  // $13
    {"??  ", 1,  0, INH},  // $14 illegal
    {"??  ", 1,  0, INH},  // $15 illegal
    {"LBRA", 3,  5, REL},  // $16
    {"LBSR", 3,  9, REL},  // $17
    {"??  ", 1,  0, INH},  // $18 illegal
    {"DAA ", 1,  2, INH},  // $19
    {"ORCC", 2,  3, IMM},  // $1A
    {"??  ", 1,  0, INH},  // $1B illegal
    {"ANDC", 2,  3, IMM},  // $1C
    {"SEX ", 1,  2, INH},  // $1D
    {"EXG ", 2,  8, INH},  // $1E
    {"TFR ", 2,  6, INH},  // $1F
    {"BRA ", 2,  3, REL},  // $20
    {"BRN ", 2,  3, REL},  // $21
    {"BHI ", 2,  3, REL},  // $22
    {"BLS ", 2,  3, REL},  // $23
    {"BCC ", 2,  3, REL},  // $24
    {"BLO ", 2,  3, REL},  // $25
    {"BNE ", 2,  3, REL},  // $26
    {"BEQ ", 2,  3, REL},  // $27
    {"BVC ", 2,  3, REL},  // $28
    {"BVS ", 2,  3, REL},  // $29
    {"BPL ", 2,  3, REL},  // $2A
    {"BMI ", 2,  3, REL},  // $2B
    {"BGE ", 2,  3, REL},  // $2C
    {"BLT ", 2,  3, REL},  // $2D
    {"BGT ", 2,  3, REL},  // $2E
    {"BLE ", 2,  3, REL},  // $2F
    {"LEAX", 2,  4, IDX},  // $30
    {"LEAY", 2,  4, IDX},  // $31
    {"LEAS", 2,  4, IDX},  // $32
    {"LEAU", 2,  4, IDX},  // $33
    {"PSHS", 2,  5, IMM},  // $34
    {"PULS", 2,  5, IMM},  // $35
    {"PSHU", 2,  5, IMM},  // $36
    {"PULU", 2,  5, IMM},  // $37
    {"??  ", 1,  0, INH},  // $38 illegal
    {"RTS ", 1,  5, INH},  // $39
    {"ABX ", 1,  3, INH},  // $3A
    {"RTI ", 1,  3, INH},  // $3B
    {"CWAI", 2, 20, IMM},  // $3C
    {"MUL ", 1, 11, INH},  // $3D
    {"XRES", 1,  7, INH},  // $3E undocumented: SWI through the reset vector, I and F kept
    {"SWI ", 1,  7, INH},  // $3F
    {"NEGA", 1,  2, INH},  // $40
    {"??  ", 1,  0, INH},  // $41 illegal
    {"??  ", 1,  0, INH},  // $42 illegal
    {"COMA", 1,  2, INH},  // $43
    {"LSRA", 1,  2, INH},  // $44
    {"??  ", 1,  0, INH},  // $45 illegal
    {"RORA", 1,  2, INH},  // $46
    {"ASRA", 1,  2, INH},  // $47
    {"ASLA", 1,  2, INH},  // $48
    {"ROLA", 1,  2, INH},  // $49
    {"DECA", 1,  2, INH},  // $4A
    {"??  ", 1,  0, INH},  // $4B illegal
    {"INCA", 1,  2, INH},  // $4C
    {"TSTA", 1,  2, INH},  // $4D
    {"??  ", 1,  0, INH},  // $4E illegal
    {"CLRA", 1,  2, INH},  // $4F
    {"NEGB", 1,  2, INH},  // $50
    {"??  ", 1,  0, INH},  // $51 illegal
    {"??  ", 1,  0, INH},  // $52 illegal
    {"COMB", 1,  2, INH},  // $53
    {"LSRB", 1,  2, INH},  // $54
    {"??  ", 1,  0, INH},  // $55 illegal
    {"RORB", 1,  2, INH},  // $56
    {"ASRB", 1,  2, INH},  // $57
    {"LSLB", 1,  2, INH},  // $58
    {"ROLB", 1,  2, INH},  // $59
    {"DECB", 1,  2, INH},  // $5A
    {"??  ", 1,  0, INH},  // $5B illegal
    {"INCB", 1,  2, INH},  // $5C
    {"TSTB", 1,  2, INH},  // $5D
    {"??  ", 1,  0, INH},  // $5E illegal
    {"CLRB", 1,  2, INH},  // $5F
    {"NEG ", 2,  6, IDX},  // $60
    {"??  ", 1,  0, IDX},  // $61 illegal
    {"??  ", 1,  0, IDX},  // $62 illegal
    {"COM ", 2,  6, IDX},  // $63
    {"LSR ", 2,  6, IDX},  // $64
    {"??  ", 1,  0, IDX},  // $65 illegal
    {"ROR ", 2,  6, IDX},  // $66
    {"ASR ", 2,  6, IDX},  // $67
    {"ASL ", 2,  6, IDX},  // $68
    {"ROL ", 2,  6, IDX},  // $69
    {"DEC ", 2,  6, IDX},  // $6A
    {"??  ", 1,  0, IDX},  // $6B illegal
    {"INC ", 2,  6, IDX},  // $6C
    {"TST ", 2,  6, IDX},  // $6D
    {"JMP ", 2,  3, IDX},  // $6E
    {"CLR ", 2,  6, IDX},  // $6F
    {"NEG ", 3,  7, EXT},  // $70
    {"??  ", 1,  0, EXT},  // $71 illegal
    {"??  ", 1,  0, EXT},  // $72 illegal
    {"COM ", 3,  7, EXT},  // $73
    {"LSR ", 3,  7, EXT},  // $74
    {"??  ", 1,  0, EXT},  // $75 illegal
    {"ROR ", 3,  7, EXT},  // $76
    {"ASR ", 3,  7, EXT},  // $77
    {"ASL ", 3,  7, EXT},  // $78
    {"ROL ", 3,  7, EXT},  // $79
    {"DEC ", 3,  7, EXT},  // $7A
    {"??  ", 1,  0, EXT},  // $7B illegal
    {"INC ", 3,  7, EXT},  // $7C
    {"TST ", 3,  7, EXT},  // $7D
    {"JMP ", 3,  4, EXT},  // $7E
    {"CLR ", 3,  7, EXT},  // $7F
    {"SUBA", 2,  2, IMM},  // $80
    {"CMPA", 2,  2, IMM},  // $81
    {"SBCA", 2,  2, IMM},  // $82
    {"SUBD", 3,  4, IMM},  // $83
    {"ANDA", 2,  2, IMM},  // $84
    {"BITA", 2,  2, IMM},  // $85
    {"LDA ", 2,  2, IMM},  // $86
    {"??  ", 1,  0, IMM},  // $87 illegal
    {"EORA", 2,  2, IMM},  // $88
    {"ADCA", 2,  2, IMM},  // $89
    {"ORA ", 2,  2, IMM},  // $8A
    {"ADDA", 2,  2, IMM},  // $8B
    {"CMPX", 3,  4, IMM},  // $8C
    {"BSR ", 2,  7, REL},  // $8D
    {"LDX ", 3,  3, IMM},  // $8E
    {"??  ", 1,  0, INH},  // $8F illegal
    {"SUBA", 2,  4, DIR},  // $90
    {"CMPA", 2,  4, DIR},  // $91
    {"SBCA", 2,  4, DIR},  // $92
    {"SUBD", 2,  6, DIR},  // $93
    {"ANDA", 2,  4, DIR},  // $94
    {"BITA", 2,  4, DIR},  // $95
    {"LDA ", 2,  4, DIR},  // $96
    {"STA ", 2,  4, DIR},  // $97
    {"EORA", 2,  4, DIR},  // $98
    {"ADCA", 2,  4, DIR},  // $99
    {"ORA ", 2,  4, DIR},  // $9A
    {"ADDA", 2,  4, DIR},  // $9B
    {"CMPX", 2,  6, DIR},  // $9C
    {"JSR ", 2,  7, DIR},  // $9D
    {"LDX ", 2,  5, DIR},  // $9E
    {"STX ", 2,  5, DIR},  // $9F
    {"SUBA", 2,  4, IDX},  // $A0
    {"CMPA", 2,  4, IDX},  // $A1
    {"SBCA", 2,  4, IDX},  // $A2
    {"SUBD", 2,  6, IDX},  // $A3
    {"ANDA", 2,  4, IDX},  // $A4
    {"BITA", 2,  4, IDX},  // $A5
    {"LDA ", 2,  4, IDX},  // $A6
    {"STA ", 2,  4, IDX},  // $A7
    {"EORA", 2,  4, IDX},  // $A8
    {"ADCA", 2,  4, IDX},  // $A9
    {"ORA ", 2,  4, IDX},  // $AA
    {"ADDA", 2,  4, IDX},  // $AB
    {"CMPX", 2,  6, IDX},  // $AC
    {"JSR ", 2,  7, IDX},  // $AD
    {"LDX ", 2,  5, IDX},  // $AE
    {"STX ", 2,  5, IDX},  // $AF
    {"SUBA", 3,  5, EXT},  // $B0
    {"CMPA", 3,  5, EXT},  // $B1
    {"SBCA", 3,  5, EXT},  // $B2
    {"SUBD", 3,  7, EXT},  // $B3
    {"ANDA", 3,  5, EXT},  // $B4
    {"BITA", 3,  5, EXT},  // $B5
    {"LDA ", 3,  5, EXT},  // $B6
    {"STA ", 3,  5, EXT},  // $B7
    {"EORA", 3,  5, EXT},  // $B8
    {"ADCA", 3,  5, EXT},  // $B9
    {"ORA ", 3,  5, EXT},  // $BA
    {"ADDA", 3,  5, EXT},  // $BB
    {"CMPX", 3,  7, EXT},  // $BC
    {"JSR ", 3,  8, EXT},  // $BD
    {"LDX ", 3,  6, EXT},  // $BE
    {"STX ", 3,  6, EXT},  // $BF
    {"SUBB", 2,  2, IMM},  // $C0
    {"CMPB", 2,  2, IMM},  // $C1
    {"SBCB", 2,  2, IMM},  // $C2
    {"ADDD", 3,  4, IMM},  // $C3
    {"ANDB", 2,  2, IMM},  // $C4
    {"BITB", 2,  2, IMM},  // $C5
    {"LDB ", 2,  2, IMM},  // $C6
    {"??  ", 1,  0, INH},  // $C7 illegal
    {"EORB", 2,  2, IMM},  // $C8
    {"ADCB", 2,  2, IMM},  // $C9
    {"ORB ", 2,  2, IMM},  // $CA
    {"ADDB", 2,  2, IMM},  // $CB
    {"LDD ", 3,  3, IMM},  // $CC
    {"??  ", 1,  0, INH},  // $CD illegal
    {"LDU ", 3,  3, IMM},  // $CE
    {"??  ", 1,  0, INH},  // $CF illegal
    {"SUBB", 2,  4, DIR},  // $D0
    {"CMPB", 2,  4, DIR},  // $D1
    {"SBCB", 2,  4, DIR},  // $D2
    {"ADDD", 2,  6, DIR},  // $D3
    {"ANDB", 2,  4, DIR},  // $D4
    {"BITB", 2,  4, DIR},  // $D5
    {"LDB ", 2,  4, DIR},  // $D6
    {"STB ", 2,  4, DIR},  // $D7
    {"EORB", 2,  4, DIR},  // $D8
    {"ADCB", 2,  4, DIR},  // $D9
    {"ORB ", 2,  4, DIR},  // $DA
    {"ADDB", 2,  4, DIR},  // $DB
    {"LDD ", 2,  5, DIR},  // $DC
    {"STD ", 2,  5, DIR},  // $DD
    {"LDU ", 2,  5, DIR},  // $DE
    {"STU ", 2,  5, DIR},  // $DF
    {"SUBB", 2,  4, IDX},  // $E0
    {"CMPB", 2,  4, IDX},  // $E1
    {"SBCB", 2,  4, IDX},  // $E2
    {"ADDD", 2,  6, IDX},  // $E3
    {"ANDB", 2,  4, IDX},  // $E4
    {"BITB", 2,  4, IDX},  // $E5
    {"LDB ", 2,  4, IDX},  // $E6
    {"STB ", 2,  4, IDX},  // $E7
    {"EORB", 2,  4, IDX},  // $E8
    {"ADCB", 2,  4, IDX},  // $E9
    {"ORB ", 2,  4, IDX},  // $EA
    {"ADDB", 2,  4, IDX},  // $EB
    {"LDD ", 2,  5, IDX},  // $EC
    {"STD ", 2,  5, IDX},  // $ED
    {"LDU ", 2,  5, IDX},  // $EE
    {"STU ", 2,  5, IDX},  // $EF
    {"SUBB", 3,  5, EXT},  // $F0
    {"CMPB", 3,  5, EXT},  // $F1
    {"SBCB", 3,  5, EXT},  // $F2
    {"ADDD", 3,  7, EXT},  // $F3
    {"ANDB", 3,  5, EXT},  // $F4
    {"BITB", 3,  5, EXT},  // $F5
    {"LDB ", 3,  5, EXT},  // $F6
    {"STB ", 3,  5, EXT},  // $F7
    {"EORB", 3,  5, EXT},  // $F8
    {"ADCB", 3,  5, EXT},  // $F9
    {"ORB ", 3,  5, EXT},  // $FA
    {"ADDB", 3,  5, EXT},  // $FB
    {"LDD ", 3,  6, EXT},  // $FC
    {"STD ", 3,  6, EXT},  // $FD
    {"LDU ", 3,  6, EXT},  // $FE
    {"STU ", 3,  6, EXT},  // $FF
}};

struct prefixed_row {
    uint8_t opcode;
    mc6809_opcode cell;
};

// Long branches cost one cycle more when taken; that is added by the handler.
inline constexpr prefixed_row page1[] = {
    {0x21, {"LBRN", 4, 5, REL}}, {0x22, {"LBHI", 4, 5, REL}}, {0x23, {"LBLS", 4, 5, REL}},
    {0x24, {"LBCC", 4, 5, REL}}, {0x25, {"LBLO", 4, 5, REL}}, {0x26, {"LBNE", 4, 5, REL}},
    {0x27, {"LBEQ", 4, 5, REL}}, {0x28, {"LBVC", 4, 5, REL}}, {0x29, {"LBVS", 4, 5, REL}},
    {0x2A, {"LBPL", 4, 5, REL}}, {0x2B, {"LBMI", 4, 5, REL}}, {0x2C, {"LBGE", 4, 5, REL}},
    {0x2D, {"LBLT", 4, 5, REL}}, {0x2E, {"LBGT", 4, 5, REL}}, {0x2F, {"LBLE", 4, 5, REL}},
    {0x3F, {"SWI2", 2, 8, INH}},
    //          immediate                      direct                         indexed                        extended
    {0x83, {"CMPD", 4, 5, IMM}}, {0x93, {"CMPD", 3, 7, DIR}}, {0xA3, {"CMPD", 3, 7, IDX}}, {0xB3, {"CMPD", 4, 8, EXT}},
    {0x8C, {"CMPY", 4, 5, IMM}}, {0x9C, {"CMPY", 3, 7, DIR}}, {0xAC, {"CMPY", 3, 7, IDX}}, {0xBC, {"CMPY", 4, 8, EXT}},
    {0x8E, {"LDY ", 4, 4, IMM}}, {0x9E, {"LDY ", 3, 6, DIR}}, {0xAE, {"LDY ", 3, 6, IDX}}, {0xBE, {"LDY ", 4, 7, EXT}},
                                 {0x9F, {"STY ", 3, 6, DIR}}, {0xAF, {"STY ", 3, 6, IDX}}, {0xBF, {"STY ", 4, 7, EXT}},
    {0xCE, {"LDS ", 4, 4, IMM}}, {0xDE, {"LDS ", 3, 6, DIR}}, {0xEE, {"LDS ", 3, 6, IDX}}, {0xFE, {"LDS ", 4, 7, EXT}},
                                 {0xDF, {"STS ", 3, 6, DIR}}, {0xEF, {"STS ", 3, 6, IDX}}, {0xFF, {"STS ", 4, 7, EXT}},
};

inline constexpr prefixed_row page2[] = {
    {0x3F, {"SWI3", 2, 8, INH}},
    {0x83, {"CMPU", 4, 5, IMM}}, {0x93, {"CMPU", 3, 7, DIR}}, {0xA3, {"CMPU", 3, 7, IDX}}, {0xB3, {"CMPU", 4, 8, EXT}},
    {0x8C, {"CMPS", 4, 5, IMM}}, {0x9C, {"CMPS", 3, 7, DIR}}, {0xAC, {"CMPS", 3, 7, IDX}}, {0xBC, {"CMPS", 4, 8, EXT}},
};

constexpr std::array<mc6809_opcode, 768> build_map() {
    std::array<mc6809_opcode, 768> map{};
    for (int i = 0; i < 256; ++i) {
        map[i] = page0[i];
        map[MC6809_PAGE1 + i] = MC6809_ILLEGAL_PREFIXED;
        map[MC6809_PAGE2 + i] = MC6809_ILLEGAL_PREFIXED;
    }
    for (const auto& row : page1) map[MC6809_PAGE1 + row.opcode] = row.cell;
    for (const auto& row : page2) map[MC6809_PAGE2 + row.opcode] = row.cell;
    return map;
}

}  // namespace mc6809_detail

// Indexed by page * 256 + opcode.
inline constexpr std::array<mc6809_opcode, 768> mc6809_opcodes = mc6809_detail::build_map();

// A cell that holds a real instruction (not illegal, not a prefix, not the trap).
constexpr bool mc6809_is_instruction(int index) {
    return mc6809_opcodes[index].mne[0] != '?' && mc6809_opcodes[index].mne[0] != '-';
}
