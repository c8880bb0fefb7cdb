/*
 * Turns the processor's registers and the memory seen by peek into text, without running anything.
 * instruction_text is the base of the disassembly: it decodes one instruction, adds a symbol for
 * its operand and reports the length. print_listing steps forward by that length, and print_around
 * first uses it to find a starting point before the address. Addresses wrap at 16 bits throughout.
 */
#include "debugger/listing.h"

#include <array>
#include <cstdio>

#include "cpu/dasm.h"
#include "cpu/mc6809.h"
#include "cpu/opcodes.h"
#include "debugger/session.h"

namespace dbg {
namespace {

constexpr int kWithBytes = 2;
constexpr int kLinesBefore = 3;
constexpr int kLinesAfter = 6;
// A prefix, an opcode, an indexed postbyte and a 16-bit operand.
constexpr int kLongestInstruction = 5;

std::array<uint8_t, kLongestInstruction> bytes_at(int address) {
    std::array<uint8_t, kLongestInstruction> b{};
    // Near the top the bytes continue at 0000: from FFFE they come from FFFE, FFFF, 0000, 0001 and
    // 0002.
    for (int i = 0; i < kLongestInstruction; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(peek((address + i) & 0xFFFF));
    return b;
}

int signed8(int v) { return v < 128 ? v : v - 256; }
int signed16(int v) { return v < 32768 ? v : v - 65536; }

// The address an operand names, or -1: an extended, direct or relative
// operand, or an indirect extended one.
int operand_address(const std::array<uint8_t, kLongestInstruction>& b, int address, int length) {
    const int prefix = b[0] == 0x10 || b[0] == 0x11 ? 1 : 0;
    // The opcode table is indexed by page: a 10 or 11 prefix selects a page offset, to which the
    // second byte is added.
    const int index = prefix ? (b[0] == 0x10 ? MC6809_PAGE1 : MC6809_PAGE2) + b[1] : b[0];
    if (!mc6809_is_instruction(index))
        return -1;
    const uint8_t* p = b.data() + 1 + prefix;
    MC6809_REGS r{};
    switch (mc6809_opcodes[static_cast<size_t>(index)].adr) {
    case EXT:
        return p[0] << 8 | p[1];
    case DIR:
        mc6809_GetRegs(&r);
        // Uses DP as it is now: with DP=60 an operand of 19 names 6019. The instruction may run
        // later with another DP.
        return (r.dp & 0xFF) << 8 | p[0];
    case REL:
        // Offsets count from the next instruction. Without its prefix a short branch is two bytes
        // and a long one three: at E800, a two-byte branch with offset FE goes to E800 + 2 - 2,
        // itself.
        return (address + length + (length - prefix == 2 ? signed8(p[0]) : signed16(p[0] << 8 | p[1]))) & 0xFFFF;
    case IDX:
        // Postbyte 9F is extended indirect; the result is the address of the pointer, not the one
        // it holds.
        return p[0] == 0x9F ? p[1] << 8 | p[2] : -1;
    default:
        return -1;
    }
}

}  // namespace

std::string registers_text() {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    char flags[9] = "EFHINZVC";
    // Letter i stands for bit 7 - i and becomes a dash when that bit is clear: CC=81 shows
    // E------C.
    for (int i = 0; i < 8; ++i)
        if (!(r.cc & (0x80 >> i)))
            flags[i] = '-';
    char text[128];
    std::snprintf(text, sizeof text, "A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X %s PC=%04X",
                  r.ar & 0xFF, r.br & 0xFF, r.xr & 0xFFFF, r.yr & 0xFFFF, r.ur & 0xFFFF, r.sr & 0xFFFF,
                  r.dp & 0xFF, r.cc & 0xFF, flags, r.pc & 0xFFFF);
    return text;
}

std::string instruction_text(int address, int& length) {
    const auto b = bytes_at(address);
    char text[64] = {};
    length = MC6809_Dasm(text, b.data(), address, kWithBytes);
    std::string line = text;
    const int target = operand_address(b, address, length);
    if (target >= 0) {
        const std::string name = name_of(target);
        if (!name.empty()) {
            // Pads short lines so that the symbols line up; a longer line is never cut.
            line.resize(std::max<size_t>(line.size(), 36), ' ');
            line += "  <" + name + ">";
        }
    }
    return line;
}

void print_listing(int address, int count, int marked) {
    for (int i = 0; i < count; ++i) {
        const std::string label = name_of(address);
        if (!label.empty())
            std::fprintf(S.out, "%s:\n", label.c_str());
        int length = 1;
        const std::string line = instruction_text(address, length);
        std::fprintf(S.out, "%s %s\n", address == marked ? "=>" : "  ", line.c_str());
        address = (address + length) & 0xFFFF;
    }
}

void print_around(int address) {
    // The longest run of at most kLinesBefore whole instructions that ends
    // exactly at `address`.
    int first = address, before = 0;
    // Starts 12 bytes back and comes closer, so the first fit is the longest.
    for (int back = 4 * kLinesBefore; back > 0; --back) {
        int walked = 0, lines = 0;
        // A fourth line may be decoded, but only to show that the run is too long. A run that
        // steps over the address fails as well, and when none fits the listing starts at the
        // address itself.
        while (walked < back && lines <= kLinesBefore) {
            int length = 1;
            instruction_text((address - back + walked) & 0xFFFF, length);
            walked += length;
            ++lines;
        }
        if (walked == back && lines <= kLinesBefore) {
            first = (address - back) & 0xFFFF;
            before = lines;
            break;
        }
    }
    print_listing(first, before + 1 + kLinesAfter, address);
}

void print_memory(int address, int length) {
    for (int offset = 0; offset < length; offset += 16) {
        const int row = (address + offset) & 0xFFFF;
        std::fprintf(S.out, "%04X:", row);
        std::string text;
        for (int i = 0; i < 16; ++i) {
            // A short last row is filled with blanks to keep the text column in place: for length
            // 20 the second row has 4 bytes and 12 gaps.
            if (offset + i < length) {
                const int v = peek((row + i) & 0xFFFF);
                std::fprintf(S.out, " %02X", v);
                text += v >= 0x20 && v < 0x7F ? static_cast<char>(v) : '.';
            } else {
                std::fprintf(S.out, "   ");
            }
        }
        std::fprintf(S.out, "  %s\n", text.c_str());
    }
}

}  // namespace dbg
