/*
 * Builds the bytes of a cassette file in memory for one machine-code program. The name is first
 * parsed into blank-padded fields, because the header block takes them byte for byte. The image
 * becomes a stream of load records closed by a record with the start address, and that stream is
 * cut into data blocks between a header block and an end block.
 */
#include "tools/asm/k7.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int LEADER_BYTES = 10;   // $FF bytes before each block, as the machine writes them
constexpr size_t BLOCK_DATA = 128; // the machine's data blocks hold no more
// Keeps a record's length within its 16-bit word: a 65536-byte image goes out as records of 0xFF00
// and 0x0100 bytes.
constexpr size_t RECORD_MAX = 0xFF00;
constexpr uint8_t TYPE_HEADER = 0x00, TYPE_DATA = 0x01, TYPE_END = 0xFF;
constexpr uint8_t FILE_MACHINE_CODE = 2, BINARY = 0x00;

void block(std::vector<uint8_t>& out, uint8_t type, const uint8_t* data, size_t count) {
    out.insert(out.end(), LEADER_BYTES, 0xFF);
    out.push_back(0x01);
    out.push_back(0x3C);
    out.push_back(type);
    // The length is one byte, so count must stay below 256; the callers pass 20, at most
    // BLOCK_DATA, or 0.
    out.push_back(static_cast<uint8_t>(count));
    uint8_t sum = static_cast<uint8_t>(type + count);  // the checksum counts the type and the length too
    for (size_t i = 0; i < count; ++i) {
        out.push_back(data[i]);
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    out.push_back(sum);
}

void word(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

std::optional<asm_k7_name> asm_K7ParseName(const std::string& text) {
    const size_t dot = text.find('.');
    std::string name = text.substr(0, dot);
    // "NAME." gives an empty extension, stored as three blanks, not BIN. A second dot stays in the
    // extension and is refused below.
    std::string ext = dot == std::string::npos ? "BIN" : text.substr(dot + 1);
    if (name.empty() || name.size() > 8 || ext.size() > 3) return std::nullopt;
    for (std::string* part : {&name, &ext})
        for (char& ch : *part) {
            const auto u = static_cast<unsigned char>(ch);
            if (u < 0x20 || u > 0x7E || ch == '.' || ch == ':') return std::nullopt;
            ch = static_cast<char>(std::toupper(u));
        }
    name.resize(8, ' ');
    ext.resize(3, ' ');
    return asm_k7_name{name, ext};
}

std::vector<uint8_t> asm_K7MachineCode(const asm_k7_name& name, int load_address,
                                       const std::vector<uint8_t>& image, int exec_address) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> header(name.name.begin(), name.name.end());
    header.insert(header.end(), name.ext.begin(), name.ext.end());
    header.push_back(FILE_MACHINE_CODE);
    header.push_back(BINARY);
    header.push_back(0xFF);  // then six zeros: the 20 bytes of the machine's headers
    header.insert(header.end(), 6, 0x00);
    block(out, TYPE_HEADER, header.data(), header.size());

    std::vector<uint8_t> records;
    for (size_t at = 0; at < image.size(); at += RECORD_MAX) {
        const size_t count = std::min(RECORD_MAX, image.size() - at);
        records.push_back(0x00);
        word(records, static_cast<int>(count));
        // Addresses wrap at 64K: loaded at 0x2000, the second record falls at 0x11F00 and is
        // stored as 0x1F00.
        word(records, (load_address + static_cast<int>(at)) & 0xFFFF);
        records.insert(records.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                       image.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    records.push_back(0xFF);
    word(records, 0);
    word(records, exec_address & 0xFFFF);
    // Blocks are cut without regard to records: 300 image bytes make a stream of 310, sent as 128,
    // 128 and 54.
    for (size_t at = 0; at < records.size(); at += BLOCK_DATA)
        block(out, TYPE_DATA, records.data() + at, std::min(BLOCK_DATA, records.size() - at));

    block(out, TYPE_END, nullptr, 0);
    return out;
}
