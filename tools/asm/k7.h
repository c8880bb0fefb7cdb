// Cassette files in the machine's own block format: what `to7-asm --k7`
// writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct asm_k7_name {
    std::string name;  // 8 characters, blank padded
    std::string ext;   // 3 characters, blank padded
};

// NAME or NAME.EXT: 1 to 8 and 0 to 3 printable characters other than "." and
// ":" (blanks count); the extension defaults to "BIN". Letters are put in
// upper case. Nothing for a name that does not fit.
std::optional<asm_k7_name> asm_K7ParseName(const std::string& text);

// The whole cassette file of a machine-code program: its header block, its
// load record and start address in data blocks, and the end block.
std::vector<uint8_t> asm_K7MachineCode(const asm_k7_name& name, int load_address,
                                       const std::vector<uint8_t>& image, int exec_address);
