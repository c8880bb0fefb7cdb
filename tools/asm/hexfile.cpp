// Motorola S-records and Intel hex for the assembled image.
#include "tools/asm/hexfile.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns an assembled image into text, one record per line, appended to a single string. Both
// public functions pass each_record a lambda; it cuts the runs into chunks and calls back with an
// address and a pointer into the image, which srecord or ihex formats. Records holding the start
// address or ending the file follow the data.
constexpr size_t RECORD_BYTES = 16;

// The mask lets callers pass wider values, such as an unmasked checksum; the buffer holds two
// digits and the terminator.
void hex_byte(std::string& out, unsigned v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    out += b;
}

// Checksums: the S-record one is the ones' complement of the sum, Intel's the
// two's complement.
void srecord(std::string& out, char type, int address, const uint8_t* data, size_t n) {
    // The count covers two address bytes, the data and the checksum, hence n + 3.
    unsigned sum = static_cast<unsigned>(n + 3) + (static_cast<unsigned>(address) >> 8) + (static_cast<unsigned>(address) & 0xFF);
    out += 'S';
    out += type;
    hex_byte(out, static_cast<unsigned>(n + 3));
    hex_byte(out, static_cast<unsigned>(address) >> 8);
    hex_byte(out, static_cast<unsigned>(address));
    for (size_t k = 0; k < n; ++k) {
        hex_byte(out, data[k]);
        sum += data[k];
    }
    // Only the low byte survives: start $E000 without data sums to $E3, giving 1C.
    hex_byte(out, ~sum);
    out += '\n';
}

void ihex(std::string& out, unsigned type, int address, const uint8_t* data, size_t n) {
    unsigned sum = static_cast<unsigned>(n) + (static_cast<unsigned>(address) >> 8) + (static_cast<unsigned>(address) & 0xFF) + type;
    out += ':';
    hex_byte(out, static_cast<unsigned>(n));
    hex_byte(out, static_cast<unsigned>(address) >> 8);
    hex_byte(out, static_cast<unsigned>(address));
    hex_byte(out, type);
    for (size_t k = 0; k < n; ++k) {
        hex_byte(out, data[k]);
        sum += data[k];
    }
    // A sum ending in 00 gives $100, which hex_byte cuts to 00.
    hex_byte(out, 0x100 - (sum & 0xFF));
    out += '\n';
}

// Records of up to RECORD_BYTES, none across a gap between runs.
template <typename Record>
void each_record(int base, const std::vector<uint8_t>& image, const asm_runs& runs, Record record) {
    asm_runs all = runs;
    if (all.empty() && !image.empty()) all.emplace_back(base, static_cast<int>(image.size()));
    for (const auto& [address, length] : all) {
        const auto from = static_cast<size_t>(address - base);
        const auto n = static_cast<size_t>(length);
        // A run reaching outside the image is dropped whole, not clipped.
        if (address < base || from + n > image.size()) continue;
        // A 20-byte run gives records of 16 and 4 bytes.
        for (size_t at = 0; at < n; at += RECORD_BYTES)
            record(address + static_cast<int>(at), image.data() + from + at, std::min(RECORD_BYTES, n - at));
    }
}

}  // namespace

std::string asm_SRecords(int base, const std::vector<uint8_t>& image, int start, const asm_runs& runs) {
    std::string out;
    static constexpr uint8_t header[] = {'T', 'O', '7', '-', 'A', 'S', 'M'};
    srecord(out, '0', 0, header, sizeof header);
    each_record(base, image, runs,
                [&](int address, const uint8_t* data, size_t n) { srecord(out, '1', address, data, n); });
    srecord(out, '9', start, nullptr, 0);
    return out;
}

std::string asm_IntelHex(int base, const std::vector<uint8_t>& image, int start, const asm_runs& runs) {
    std::string out;
    each_record(base, image, runs,
                [&](int address, const uint8_t* data, size_t n) { ihex(out, 0, address, data, n); });
    // High byte first, after a zero segment: $E000 becomes 00 00 E0 00.
    const uint8_t cs_ip[] = {0, 0, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
    ihex(out, 3, 0, cs_ip, sizeof cs_ip);
    ihex(out, 1, 0, nullptr, 0);
    return out;
}
