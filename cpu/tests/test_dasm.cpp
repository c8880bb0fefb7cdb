// Disassembler lines and lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/dasm.h"
#include "cpu/opcodes.h"
#include "runner.h"

namespace {

// Pins the text and the byte count that MC6809_Dasm gives for an instruction, first against a
// table of expected lines, then against the processor itself. Table rows pass through a helper
// that pads the instruction into a fixed buffer and returns both the string and the length. A
// separate test checks where the mnemonic starts when the bytes column is on. The last test steps
// the opcode cells it does not skip on the test bus and compares how far PC moved with the listed
// length, so a changed length must hold on both sides.
struct Line {
    int address;
    std::vector<uint8_t> bytes;
    int option;
    const char* text;
    int length;
};

// Copies up to five bytes, the size of the longest instruction in the table (10 AE 89 FF FE), and
// leaves the rest zero. A row shorter than the operand its mode would read therefore still gives a
// fixed result.
std::string dasm(const Line& l, int* length) {
    uint8_t buf[5] = {};
    for (size_t i = 0; i < l.bytes.size() && i < 5; ++i) buf[i] = l.bytes[i];
    char out[46];
    // The junk fill exposes any column the disassembler fails to write, which a zeroed buffer
    // could hide. MC6809_Dasm must also write its own terminator, because the returned string ends
    // at the first NUL.
    std::memset(out, 'x', sizeof out);
    *length = MC6809_Dasm(out, buf, l.address, l.option);
    return out;
}

// Relative targets count from the end of the instruction: BRA at FFF0 with offset 7F gives FFF0 +
// 2 + 7F = 10071, listed as 0071. The last row fills the buffer exactly: 6 columns of address, 16
// of bytes, 5 of mnemonic and blank, and 18 of registers make 45 characters, plus the terminator.
const Line lines[] = {
    // The documented listing, with the bytes column.
    {0xE800, {0x8E, 0x12, 0x34}, 2, "E800  8E 12 34        LDX  #1234", 3},
    {0xE803, {0x10, 0xAE, 0x89, 0xFF, 0xFE}, 2, "E803  10 AE 89 FF FE  LDY  -0002,X", 5},
    {0xE808, {0x34, 0x36}, 2, "E808  34 36           PSHS Y,X,B,A", 2},
    {0xE80A, {0x35, 0xB6}, 2, "E80A  35 B6           PULS A,B,X,Y,PC", 2},
    {0xE80C, {0x26, 0xFE}, 2, "E80C  26 FE           BNE  >E80C", 2},
    // Without the bytes column; any option other than 2.
    {0x1000, {0x12}, 0, "1000  NOP  ", 1},
    {0x1000, {0x96, 0x4F}, 1, "1000  LDA  .4F", 2},
    {0x1000, {0xB7, 0xE7, 0xC3}, 0, "1000  STA  >E7C3", 3},
    {0x1000, {0x1A, 0x50}, 0, "1000  ORCC #50", 2},
    {0x1000, {0x1C, 0xAF}, 0, "1000  ANDC #AF", 2},
    {0x1000, {0x58}, 0, "1000  LSLB ", 1},
    {0x1000, {0x48}, 0, "1000  ASLA ", 1},
    {0x1000, {0x02}, 0, "1000  ??   ", 1},
    {0x1000, {0x01, 0x55}, 0, "1000  ??   ", 2},
    {0x1000, {0x3E}, 2, "1000  3E              XRES ", 1},
    // Prefixes.
    {0x1000, {0x10, 0x00}, 2, "1000  10              ??   ", 1},
    {0x1000, {0x11, 0x83, 0x12, 0x34}, 2, "1000  11 83 12 34     CMPU #1234", 4},
    {0x1000, {0x10, 0x3F}, 0, "1000  SWI2 ", 2},
    {0x1000, {0x10, 0x27, 0x00, 0x10}, 0, "1000  LBEQ >1014", 4},
    {0x1000, {0x10, 0xDF, 0x80}, 0, "1000  STS  .80", 3},
    // Relative targets wrap to 16 bits.
    {0xFFF0, {0x20, 0x7F}, 0, "FFF0  BRA  >0071", 2},
    {0x0010, {0x16, 0x80, 0x00}, 0, "0010  LBRA >8013", 3},
    {0x0000, {0x8D, 0x80}, 0, "0000  BSR  >FF82", 2},
    // Indexed forms.
    {0, {0xA6, 0x10}, 0, "0000  LDA  -10,X", 2},
    {0, {0xA6, 0x0F}, 0, "0000  LDA  f,X", 2},
    {0, {0xA6, 0x7F}, 0, "0000  LDA  -1,S", 2},
    {0, {0xA6, 0x80}, 0, "0000  LDA  ,X+", 2},
    {0, {0xA6, 0xA1}, 0, "0000  LDA  ,Y++", 2},
    {0, {0xA6, 0xC2}, 0, "0000  LDA  ,-U", 2},
    {0, {0xA6, 0xE3}, 0, "0000  LDA  ,--S", 2},
    {0, {0xA6, 0x85}, 0, "0000  LDA  B,X", 2},
    {0, {0xA6, 0x86}, 0, "0000  LDA  A,X", 2},
    {0, {0xA6, 0x88, 0x80}, 0, "0000  LDA  -80,X", 3},
    {0, {0xA6, 0x88, 0x1A}, 0, "0000  LDA  1a,X", 3},
    {0, {0xA6, 0x89, 0x12, 0xAB}, 0, "0000  LDA  12ab,X", 4},
    {0, {0xA6, 0x8B}, 0, "0000  LDA  D,X", 2},
    {0, {0xA6, 0x8C, 0xF0}, 0, "0000  LDA  -10,PC", 3},
    {0, {0xA6, 0x9D, 0x01, 0x00}, 0, "0000  LDA  [0100,PC]", 4},
    {0, {0xA6, 0x94}, 0, "0000  LDA  [,X]", 2},
    {0, {0xA6, 0x9F, 0x12, 0x34}, 0, "0000  LDA  [1234]", 4},
    {0, {0xA6, 0x87}, 0, "0000  LDA  ", 2},
    {0, {0x30, 0x97}, 0, "0000  LEAX []", 2},
    // Register operands.
    {0, {0x1F, 0x68}, 0, "0000  TFR  ?,A", 2},
    {0, {0x1E, 0x89}, 0, "0000  EXG  A,B", 2},
    {0, {0x1F, 0x5B}, 0, "0000  TFR  PC,DP", 2},
    {0, {0x34, 0x00}, 0, "0000  PSHS ", 2},
    {0, {0x36, 0xFF}, 0, "0000  PSHU PC,S,Y,X,DP,B,A,CC", 2},
    {0, {0x37, 0xC1}, 0, "0000  PULU CC,S,PC", 2},
    // Illegal cells show their mode's operand yet count only their table length.
    {0, {0x87, 0x12, 0x34}, 0, "0000  ??   #1234", 1},
    {0, {0x61, 0x89, 0x12, 0x34}, 0, "0000  ??   1234,X", 1},
    {0, {0x71, 0x12, 0x34}, 0, "0000  ??   >1234", 1},
    {0, {0x8F, 0x12}, 0, "0000  ??   ", 1},
    {0, {0x3C, 0xEF}, 0, "0000  CWAI #EF", 2},
    // The longest line fits the 46-byte buffer.
    {0xFFFF, {0x36, 0xFF}, 2, "FFFF  36 FF           PSHU PC,S,Y,X,DP,B,A,CC", 2},
};

TEST(Dasm, LinesAndLengths) {
    for (const auto& l : lines) {
        int length = 0;
        std::string text = dasm(l, &length);
        EXPECT_EQ(text, l.text);
        // The row's text goes into the message because a bare length mismatch would not say which
        // row failed.
        EXPECT_EQ(length, l.length) << l.text;
    }
}

TEST(Dasm, BytesColumnIsAlwaysSixteenWide) {
    // One case for each instruction length from one to five bytes, each a complete instruction, so
    // its size is also the expected length.
    const std::vector<std::vector<uint8_t>> cases = {{0x12}, {0x86, 1}, {0x8E, 1, 2}, {0x10, 0x8E, 1, 2},
                                                     {0x10, 0xAE, 0x89, 1, 2}};
    for (const auto& b : cases) {
        int length = 0;
        // Option 2 turns the bytes column on. The empty text and zero length only fill the struct;
        // the helper does not read them.
        std::string text = dasm({0x1234, b, 2, "", 0}, &length);
        EXPECT_EQ(text.substr(0, 6), "1234  ");
        // 26 is 6 columns of address, 16 of bytes and a four-character mnemonic.
        EXPECT_EQ(text.size() >= 26u, true);
        // Five bytes take 14 of the 16 columns ("10 AE 89 01 02"), so even the longest instruction
        // leaves a blank here before the mnemonic.
        EXPECT_EQ(text[21], ' ') << text;
        EXPECT_NE(text[22], ' ') << text;  // the mnemonic starts at column 22
        EXPECT_EQ(int(b.size()), length) << text;
    }
}

}  // namespace

namespace {

// The listing and the processor must walk memory alike: for every cell that
// does not move PC itself, and every post-byte of the indexed ones, the
// disassembler's length equals how far one step advances PC.
TEST(Dasm, LengthsAgreeWithExecution) {
    // Names are exactly four characters, padded with a blank, since the comparison below takes
    // four characters of the cell's mnemonic. A name without its padding would never match and its
    // cell would be run.
    const std::string_view moves_pc[] = {"JMP ", "JSR ", "RTS ", "RTI ", "SWI ", "SWI2", "SWI3", "XRES"};
    // The table holds three pages of 256 cells: index >> 8 gives 0 for plain opcodes, 1 for those
    // behind $10 and 2 for those behind $11.
    for (int index = 0; index < 768; ++index) {
        const mc6809_opcode& cell = mc6809_opcodes[index];
        if (cell.adr == REL || cell.adr == PRE || index == 0x02) continue;
        bool skip = false;
        for (auto m : moves_pc) skip |= std::string_view(cell.mne, 4) == m;
        if (skip) continue;
        int page = index >> 8;
        // Cells that are not indexed run once with a zero post-byte. For PULS and PULU that is an
        // empty register list, so PC is not pulled and they need no entry in moves_pc.
        for (int post = 0; post < (cell.adr == IDX ? 256 : 1); ++post) {
            int opcode = index & 0xFF;
            // The trailing zeros serve as offsets or addresses. Behind a prefix, five bytes are
            // just enough for a 16-bit indexed offset: prefix, opcode, post-byte and two offset
            // bytes.
            std::vector<int> code = page ? std::vector<int>{page == 1 ? 0x10 : 0x11, opcode, post, 0, 0}
                                         : std::vector<int>{opcode, post, 0, 0, 0};
            uint8_t bytes[5];
            for (int i = 0; i < 5; ++i) bytes[i] = uint8_t(code[size_t(i)]);
            char line[46];
            int listed = MC6809_Dasm(line, bytes, testbus::CODE, 0);
            // Starts each post-byte from a fresh bus, so that what one instruction stored cannot
            // affect the next.
            testbus::reset();
            // Both stack pointers lie below the code at $1000, so a push grows away from the
            // instruction under test.
            testbus::run(code, {.u = 0x0900, .s = 0x0800});
            EXPECT_EQ(testbus::get().pc - testbus::CODE, listed) << line;
        }
    }
}

}  // namespace
