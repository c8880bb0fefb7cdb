// Round trip over the whole instruction set: bytes -> disassembler text ->
// assembler source -> bytes, which the disassembler must read back as the same
// instruction with the same length.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "cpu/dasm.h"
#include "cpu/opcodes.h"
#include "tools/asm/tests/helpers.h"

namespace {

// Serves both as the disassembler's address and as the assembler's origin. The two must agree,
// because a branch is printed as its target: 20 7F here reads as $4000 + 2 + $7F = $4081.
constexpr int ADDRESS = 0x4000;

// Returns the text and sets length to the number of bytes the disassembler used. The code is
// filled up with zeros to 8 bytes, so a decoder that reads more operand bytes than were given
// stays inside the buffer; the longest code built here has 5.
std::string dasm(const bytes& code, int& length) {
    bytes padded = code;
    padded.resize(8, 0);
    char out[64] = {};
    length = MC6809_Dasm(out, padded.data(), ADDRESS, 0);
    return out;
}

// The disassembler prints bare hex; the assembler reads $hex. For indexed
// operands `post` (the post-byte) says which offset size to force, because
// the text alone cannot tell a 5-bit -10 from an 8-bit one.
std::string to_source(const std::string& text, mc6809_mode mode, int post) {
    // The text has fixed columns: a four-character mnemonic at 6 and the operand from 11. A text
    // that ends by column 11 has no operand.
    std::string mne = text.substr(6, 4);
    std::string op = text.size() > 11 ? text.substr(11) : "";
    switch (mode) {
    // The disassembler's first character gives way to < or >, which fixes the size. Without it, an
    // extended address such as $0000 could also be written as a direct one.
    case DIR: op = "<$" + op.substr(1); break;
    case EXT: op = ">$" + op.substr(1); break;
    case REL: op = "$" + op.substr(1); break;
    case IMM:
        // PSHS and PULS operands are register lists without a #, and they pass unchanged.
        if (!op.empty() && op[0] == '#') op = "#$" + op.substr(1);
        break;
    case IDX: {
        bool ind = !op.empty() && op[0] == '[';
        std::string inner = ind ? op.substr(1, op.size() - 2) : op;
        size_t comma = inner.rfind(',');
        if (comma == std::string::npos) {
            // Without a comma the operand is a plain address, as in the extended indirect form.
            inner = "$" + inner;
        } else {
            std::string left = inner.substr(0, comma);
            // An empty left side or an accumulator is not a number and must get neither a size
            // mark nor a $.
            bool is_reg = left.empty() || left == "A" || left == "B" || left == "D";
            if (!is_reg) {
                // With bit 7 clear the offset sits in the post-byte and needs no mark. Otherwise
                // an odd post-byte has a 16-bit offset and an even one an 8-bit offset: -10
                // becomes <-$10 for $88 and >-$10 for $89. The sign has to stand before the $.
                std::string force = (post & 0x80) == 0 ? "" : (post & 1) ? ">" : "<";
                bool neg = left[0] == '-';
                left = force + (neg ? "-" : "") + "$" + left.substr(neg ? 1 : 0);
            }
            inner = left + inner.substr(comma);
        }
        op = ind ? "[" + inner + "]" : inner;
        break;
    }
    default: break;
    }
    return mne + " " + op;
}

// Post-bytes the assembler has a syntax for. Left out: the illegal sub-modes,
// [,R+] and [,-R], the unbracketed $8F address form, and the 5-bit zero
// offset, for which the assembler picks the shorter ,R (Encode tests).
bool assemblable_post(int p) {
    // Leaves out $00, $20, $40 and $60, the zero offset for each of the four registers.
    if ((p & 0x80) == 0) return (p & 0x1F) != 0;
    int nibble = p & 0x0F;
    if (nibble == 7 || nibble == 0xA || nibble == 0xE) return false;
    if ((p & 0x10) && (nibble == 0 || nibble == 2)) return false;
    // The address form needs the indirect bit, so $9F passes and $8F does not.
    return !(nibble == 0xF && !(p & 0x10));
}

// Gives the operand bytes to try for one table cell, without prefix or opcode. The table's size
// counts both of these, so a 4-byte instruction with a prefix leaves n = 4 - 1 - 1 = 2. The hint
// matters only for indexed cells.
std::vector<bytes> operands(int cell, int post_hint) {
    const mc6809_opcode& op = mc6809_opcodes[static_cast<size_t>(cell)];
    int prefix = cell >= MC6809_PAGE1 ? 1 : 0;
    int n = op.taille - prefix - 1;
    std::vector<bytes> out;
    std::string mne(op.mne, 4);
    switch (op.adr) {
    case INH:
        if (mne == "TFR " || mne == "EXG ") {
            // The codes the 6809 gives to registers; 6, 7 and 12 to 15 name none. All 100 pairs
            // are tried, mixed widths included. A,B for example is 8 << 4 | 9 = $89.
            const int codes[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11};
            for (int a : codes)
                for (int b : codes) out.push_back({static_cast<uint8_t>(a << 4 | b)});
        } else {
            out.push_back({});
        }
        break;
    case DIR: out = {{0x00}, {0x5A}, {0xFF}}; break;
    case EXT: out = {{0x00, 0x00}, {0x12, 0x34}, {0xFF, 0xFF}}; break;
    case REL:
        // The offsets are zero, the farthest forward, the farthest back and, for a two-byte
        // branch, the branch itself ($FE is -2).
        if (n == 1) out = {{0x00}, {0x7F}, {0x80}, {0xFE}};
        else out = {{0x00, 0x00}, {0x7F, 0xFF}, {0x80, 0x00}, {0xFF, 0xFC}};
        break;
    case IMM:
        if (mne.substr(0, 3) == "PSH" || mne.substr(0, 3) == "PUL")
            for (int p = 0; p < 256; ++p) out.push_back({static_cast<uint8_t>(p)});
        else if (n == 1) out = {{0x00}, {0x7F}, {0x80}, {0xFF}};
        else out = {{0x00, 0x00}, {0x12, 0x34}, {0xFF, 0xFF}};
        break;
    case IDX: {
        auto p = static_cast<uint8_t>(post_hint);
        int nibble = p & 0x0F;
        bool one = (p & 0x80) && (nibble == 8 || nibble == 0xC);
        bool two = (p & 0x80) && (nibble == 9 || nibble == 0xD || nibble == 0xF);
        // The small offsets 0 and 5 would fit a shorter form, so they show that the forced size is
        // kept.
        if (one) out = {{p, 0x00}, {p, 0x05}, {p, 0x7F}, {p, 0x80}, {p, 0xFB}};
        else if (two) out = {{p, 0x00, 0x00}, {p, 0x00, 0x05}, {p, 0x00, 0x7F}, {p, 0x80, 0x00}, {p, 0xFF, 0xFE}};
        else out = {{p}};
        break;
    }
    default: break;
    }
    return out;
}

TEST(RoundTrip, EveryInstructionAndIndexedPostByte) {
    int checked = 0;
    for (int cell = 0; cell < 768; ++cell) {
        if (!mc6809_is_instruction(cell)) continue;
        const mc6809_opcode& op = mc6809_opcodes[static_cast<size_t>(cell)];
        bool idx = op.adr == IDX;
        // An instruction that is not indexed runs once, with a post-byte of 0 that nothing uses.
        for (int post = 0; post < (idx ? 256 : 1); ++post) {
            if (idx && !assemblable_post(post)) continue;
            for (const bytes& operand : operands(cell, post)) {
                bytes code;
                // The higher page is tested first, since its cells also pass the test for the
                // lower one.
                if (cell >= MC6809_PAGE2) code.push_back(0x11);
                else if (cell >= MC6809_PAGE1) code.push_back(0x10);
                code.push_back(static_cast<uint8_t>(cell & 0xFF));
                code.insert(code.end(), operand.begin(), operand.end());

                int length = 0;
                std::string text = dasm(code, length);
                ASSERT_EQ(length, static_cast<int>(code.size())) << text;
                std::string source = to_source(text, op.adr, post);

                asm_options opt;
                opt.org = ADDRESS;
                // The leading blanks keep the mnemonic out of column 1, where it would be read as
                // a label.
                asm_result r = asm_AssembleText("rt.asm", "        " + source + "\n", opt);
                ASSERT_TRUE(r.ok) << text << " -> " << source << ": " << r.errors.front();
                int again = 0;
                // The texts are compared rather than the bytes, together with the length, so
                // another encoding of the same instruction and size would pass.
                EXPECT_EQ(dasm(r.image, again), text) << source;
                EXPECT_EQ(static_cast<int>(r.image.size()), length) << source;
                ++checked;
            }
        }
    }
    // Fails the test if the loops skipped every cell and so compared nothing.
    EXPECT_GT(checked, 0);
}

}  // namespace
