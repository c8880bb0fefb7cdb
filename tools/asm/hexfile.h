// Text object formats beside the raw image: Motorola S-records and Intel hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// S0 header, S1 records of 16 bytes, S9 with the start address.
std::string asm_SRecords(int base, const std::vector<uint8_t>& image, int start);
// Data records of 16 bytes, the start address in a type 03 record, the end record.
std::string asm_IntelHex(int base, const std::vector<uint8_t>& image, int start);
