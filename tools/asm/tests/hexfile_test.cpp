// S-records and Intel hex, read back by a small reader of each format.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tools/asm/hexfile.h"
#include "tools/asm/tests/helpers.h"

namespace {

// A map rather than a vector, so that addresses without a record stay absent and size() counts the
// bytes actually loaded. A start of -1 means that no start record was seen.
struct loaded {
    std::map<int, uint8_t> mem;
    int start = -1;
    bool checksums_ok = true;
};

// Reads two digits at a time; a single digit left at the end is ignored, and stoul throws on text
// that is not hexadecimal.
std::vector<unsigned> hex_bytes(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<unsigned>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

loaded read_srec(const std::string& text) {
    loaded l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<unsigned> b = hex_bytes(line.substr(2));
        unsigned sum = 0;
        for (unsigned v : b) sum += v;
        // The count byte covers address, data and checksum but not itself, and all bytes together
        // must sum to $FF in the low byte. For S1061234860139F3 the sum is $1FF, and 6 + 1 is the
        // 7 bytes read.
        l.checksums_ok = l.checksums_ok && (sum & 0xFF) == 0xFF && b[0] + 1 == b.size();
        const int address = static_cast<int>(b[1] << 8 | b[2]);
        if (line[1] == '1')
            for (size_t k = 3; k + 1 < b.size(); ++k) l.mem[address + static_cast<int>(k) - 3] = static_cast<uint8_t>(b[k]);
        if (line[1] == '9') l.start = address;
    }
    return l;
}

// After the colon come the count, two address bytes, the type, the data and the checksum.
loaded read_ihex(const std::string& text) {
    loaded l;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<unsigned> b = hex_bytes(line.substr(1));
        unsigned sum = 0;
        for (unsigned v : b) sum += v;
        // Here the count covers the data alone, so five more bytes surround it, and the sum must
        // end in $00: :03123400860139F7 adds up to $200.
        l.checksums_ok = l.checksums_ok && (sum & 0xFF) == 0 && b[0] + 5 == b.size();
        const int address = static_cast<int>(b[1] << 8 | b[2]);
        if (b[3] == 0)
            for (size_t k = 0; k < b[0]; ++k) l.mem[address + static_cast<int>(k)] = static_cast<uint8_t>(b[4 + k]);
        // A type 3 record holds a segment in b[4] and b[5] and an offset in b[6] and b[7]; only
        // the offset is taken as the start.
        if (b[3] == 3) l.start = static_cast<int>(b[6] << 8 | b[7]);
    }
    return l;
}

TEST(HexFiles, BothFormatsCarryTheImageAndTheStartOfEnd) {
    asm_options opt;
    asm_result r = asm_AssembleText("t.asm",
                                    "        ORG $E7F8\n"
                                    "        FCC \"a text that spans three records\"\n"
                                    "entry   LDA #1\n"
                                    "        END entry\n",
                                    opt);
    ASSERT_TRUE(r.ok);
    for (const loaded& l : {read_srec(asm_SRecords(r.base, r.image, r.start)),
                            read_ihex(asm_IntelHex(r.base, r.image, r.start))}) {
        EXPECT_TRUE(l.checksums_ok);
        // The text is 31 bytes long, so entry is $E7F8 + $1F = $E817. The data crosses $E800,
        // which also tests the carry into the high address byte.
        EXPECT_EQ(l.start, 0xE817);
        ASSERT_EQ(l.mem.size(), r.image.size());
        for (size_t k = 0; k < r.image.size(); ++k) EXPECT_EQ(l.mem.at(0xE7F8 + static_cast<int>(k)), r.image[k]);
    }
    // The first 25 characters, the line ahead of the data, are skipped, so the exact comparison
    // covers the data and start records only.
    EXPECT_EQ(asm_SRecords(0x1234, {0x86, 0x01, 0x39}, 0x1234).substr(25), "S1061234860139F3\nS9031234B6\n");
    EXPECT_EQ(asm_IntelHex(0x1234, {0x86, 0x01, 0x39}, 0x1234), ":03123400860139F7\n:0400000300001234B3\n:00000001FF\n");
}

TEST(HexFiles, OnlyTheAssembledBytesHaveRecords) {
    // A program low, its vectors high, a reserved table between: the gaps
    // hold no record, so loading the file writes nothing there.
    asm_options opt;
    asm_result r = asm_AssembleText("t.asm",
                                    "        ORG $0400\n"
                                    "entry   LDA #1\n"
                                    "table   RMB 32\n"
                                    "        FCB $39\n"
                                    "        ORG $FFFE\n"
                                    "        FDB entry\n"
                                    "        END entry\n",
                                    opt);
    ASSERT_TRUE(r.ok);
    // RMB 32 takes $0402 to $0421, so the byte after it starts a second run at $0422. Each run is
    // an address and a length.
    EXPECT_EQ(r.runs, (asm_runs{{0x0400, 2}, {0x0422, 1}, {0xFFFE, 2}}));
    const std::string srec = asm_SRecords(r.base, r.image, r.start, r.runs);
    EXPECT_EQ(srec.substr(srec.find('\n') + 1),
              "S105040086016F\n"
              "S1040422399C\n"
              "S105FFFE0400F9\n"
              "S9030400F8\n");
    EXPECT_EQ(asm_IntelHex(r.base, r.image, r.start, r.runs),
              ":02040000860173\n"
              ":0104220039A0\n"
              ":02FFFE000400FD\n"
              ":0400000300000400F5\n"
              ":00000001FF\n");
    for (const loaded& l : {read_srec(srec), read_ihex(asm_IntelHex(r.base, r.image, r.start, r.runs))}) {
        EXPECT_TRUE(l.checksums_ok);
        // 2 + 1 + 2 bytes; one byte written for a gap would raise the count.
        EXPECT_EQ(l.mem.size(), 5u);
    }
}

}  // namespace
