// Text object formats beside the raw image: Motorola S-records and Intel hex.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The runs (address, length) of the image that hold assembled bytes; none
// given: the whole image.
using asm_runs = std::vector<std::pair<int, int>>;

// S0 header, S1 records of up to 16 bytes for each run, S9 with the start address.
std::string asm_SRecords(int base, const std::vector<uint8_t>& image, int start, const asm_runs& runs = {});
// Data records of up to 16 bytes for each run, the start address in a type 03
// record, the end record.
std::string asm_IntelHex(int base, const std::vector<uint8_t>& image, int start, const asm_runs& runs = {});
