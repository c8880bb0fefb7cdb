// Cassette images written by the tests themselves, in the machine's block
// format or in the older one of our ROM, so that the ROM's reader is checked
// against the formats rather than against what to7-asm writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tape_writer {

using bytes = std::vector<uint8_t>;

enum class format { machine, older };

// One block: leader, sync, type, length, data, checksum.
inline bytes block(format f, uint8_t type, const bytes& data) {
    bytes b;
    uint8_t sum = 0;
    for (uint8_t v : data)
        sum = static_cast<uint8_t>(sum + v);
    if (f == format::machine) {
        b.assign(10, 0xFF);
        b.insert(b.end(), {0x01, 0x3C, type, static_cast<uint8_t>(data.size())});
        b.insert(b.end(), data.begin(), data.end());
        b.push_back(static_cast<uint8_t>(sum + type + data.size()));
    } else {
        b.assign(16, 0x01);
        b.insert(b.end(), {0x3C, 0x5A, type, static_cast<uint8_t>(data.size() + 2)});
        b.insert(b.end(), data.begin(), data.end());
        b.push_back(static_cast<uint8_t>(-sum));
    }
    return b;
}

// A machine-code file's contents: one load record per chunk, then the start.
struct chunk {
    int address;
    bytes data;
};
inline bytes records(const std::vector<chunk>& chunks, int exec) {
    bytes r;
    for (const chunk& c : chunks) {
        const auto n = static_cast<int>(c.data.size());
        r.insert(r.end(), {0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n),
                           static_cast<uint8_t>(c.address >> 8), static_cast<uint8_t>(c.address)});
        r.insert(r.end(), c.data.begin(), c.data.end());
    }
    r.insert(r.end(), {0xFF, 0x00, 0x00, static_cast<uint8_t>(exec >> 8), static_cast<uint8_t>(exec)});
    return r;
}

// A whole file: its header ("NAME    EXT", 11 characters), the contents in
// data blocks of the format's size, and the end block.
inline bytes file(format f, const std::string& name_ext, uint8_t file_type, const bytes& contents) {
    bytes header(name_ext.begin(), name_ext.end());
    header.push_back(file_type);
    if (f == format::machine)
        header.insert(header.end(), {0x00, 0xFF, 0, 0, 0, 0, 0, 0});
    else
        header.insert(header.end(), {0x00, 0x00});
    bytes t = block(f, 0x00, header);
    const size_t most = f == format::machine ? 128 : 254;
    for (size_t at = 0; at < contents.size(); at += most) {
        const bytes part(contents.begin() + static_cast<long>(at),
                         contents.begin() + static_cast<long>(std::min(contents.size(), at + most)));
        const bytes b = block(f, 0x01, part);
        t.insert(t.end(), b.begin(), b.end());
    }
    const bytes end = block(f, 0xFF, {});
    t.insert(t.end(), end.begin(), end.end());
    return t;
}

inline bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace tape_writer
