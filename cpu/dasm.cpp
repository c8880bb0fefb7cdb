// The disassembler. Mnemonics, lengths and modes come from the shared opcode
// map, so a listing walks memory exactly as the processor does.
#include "cpu/dasm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "cpu/opcodes.h"

namespace {

// TFR/EXG register codes; entries 1-4 also name the indexed base registers.
constexpr std::array<const char*, 16> reg = {
    "D", "X", "Y", "U", "S", "PC", "?", "?", "A", "B", "CC", "DP", "?", "?", "?", "?",
};

// `reg` indexes for post-byte bits 7 down to 0 of PSHS/PULS and PSHU/PULU.
constexpr std::array<std::array<int, 8>, 2> stack_reg = {{
    {5, 3, 2, 1, 11, 9, 8, 10},  // PC U Y X DP B A CC
    {5, 4, 2, 1, 11, 9, 8, 10},  // PC S Y X DP B A CC
}};

// Bounded text accumulator; the longest line fits the caller's 46 bytes.
struct Text {
    char buf[64];
    size_t len = 0;
    template <typename... Args>
    void add(const char* fmt, Args... args) {
        int n = std::snprintf(buf + len, sizeof buf - len, fmt, args...);
        if (n > 0) len = std::min(sizeof buf - 1, len + size_t(n));
    }
    // Plain text never goes through the format parser.
    void add(const char* text) { add("%s", text); }
};

void register_list(Text& t, int opcode, int post) {
    const auto& names = stack_reg[opcode >= 0x36];
    bool push = (opcode & 1) == 0;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        int bit = push ? 7 - i : i;  // pushes list PC first, pulls CC first
        if (!(post & (1 << bit))) continue;
        t.add(first ? "%s" : ",%s", reg[names[7 - bit]]);
        first = false;
    }
}

// Returns the offset bytes the indexed form adds to the length.
int indexed(Text& t, const uint8_t* p) {
    int post = p[0];
    const char* r = reg[1 + ((post >> 5) & 3)];
    if (!(post & 0x80)) {
        if (post & 0x10) t.add("-%1x,%s", 16 - (post & 0x0F), r);
        else t.add("%1x,%s", post & 0x0F, r);
        return 0;
    }
    bool indirect = post & 0x10;
    int byte = int8_t(p[1]);
    int word = int16_t(uint16_t(p[1] << 8 | p[2]));
    int extra = 0;
    if (indirect) t.add("[");
    switch (post & 0x0F) {
    case 0x0: t.add(",%s+", r); break;
    case 0x1: t.add(",%s++", r); break;
    case 0x2: t.add(",-%s", r); break;
    case 0x3: t.add(",--%s", r); break;
    case 0x4: t.add(",%s", r); break;
    case 0x5: t.add("B,%s", r); break;
    case 0x6: t.add("A,%s", r); break;
    case 0x8: t.add("%s%02x,%s", byte < 0 ? "-" : "", byte < 0 ? -byte : byte, r); extra = 1; break;
    case 0x9: t.add("%s%04x,%s", word < 0 ? "-" : "", word < 0 ? -word : word, r); extra = 2; break;
    case 0xB: t.add("D,%s", r); break;
    case 0xC: t.add("%s%02x,PC", byte < 0 ? "-" : "", byte < 0 ? -byte : byte); extra = 1; break;
    case 0xD: t.add("%s%04x,PC", word < 0 ? "-" : "", word < 0 ? -word : word); extra = 2; break;
    case 0xF: t.add("%04X", p[1] << 8 | p[2]); extra = 2; break;
    default: break;  // 7, A, E: no such form
    }
    if (indirect) t.add("]");
    return extra;
}

}  // namespace

int MC6809_Dasm(char* out, const uint8_t* bytes, int address, int option) {
    int index = bytes[0];
    const uint8_t* p = bytes + 1;
    if (index == 0x10 || index == 0x11) {
        index = (index == 0x10 ? MC6809_PAGE1 : MC6809_PAGE2) + bytes[1];
        p = bytes + 2;
    }
    const mc6809_opcode& cell = mc6809_opcodes[index];
    int length = cell.taille;
    int opcode = index & 0xFF;

    Text text;
    text.add("%.4s ", cell.mne);
    switch (cell.adr) {
    case DIR: text.add(".%02X", p[0]); break;
    case INH:
        if (index == 0x1E || index == 0x1F) text.add("%s,%s", reg[p[0] >> 4], reg[p[0] & 0x0F]);
        break;
    case REL: {
        int offset = length == 2 ? int(int8_t(p[0])) : int(int16_t(uint16_t(p[0] << 8 | p[1])));
        text.add(">%04X", (address + length + offset) & 0xFFFF);
        break;
    }
    case IMM:
        if (index >= 0x34 && index <= 0x37) register_list(text, opcode, p[0]);
        else if (length == 2) text.add("#%02X", p[0]);
        else text.add("#%04X", p[0] << 8 | p[1]);
        break;
    case IDX: {
        // An illegal cell runs without decoding its post-byte, so its offset
        // bytes are shown but not counted: the listing walks as the processor does.
        int extra = indexed(text, p);
        if (mc6809_is_instruction(index)) length += extra;
        break;
    }
    case EXT: text.add(">%04X", p[0] << 8 | p[1]); break;
    case PRE: break;
    }

    Text line;
    line.add("%04X  ", address & 0xFFFF);
    if (option == 2) {
        for (int i = 0; i < 5; ++i) {
            if (i < length) line.add("%02X ", bytes[i]);
            else line.add("   ");
        }
        line.add(" ");
    }
    line.add("%s", text.buf);
    std::memcpy(out, line.buf, std::min(line.len, size_t(45)));
    out[std::min(line.len, size_t(45))] = '\0';
    return length;
}
