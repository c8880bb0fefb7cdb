// One-line disassembly of an MC6809 instruction.
#pragma once

#include <cstdint>

// Writes one NUL-terminated line into out (at least 46 bytes): the address,
// with option 2 the instruction bytes, the mnemonic and the operand. At least
// 5 bytes must be readable at bytes. Returns the instruction's length, the
// same the processor uses, prefix and indexed offset bytes included.
int MC6809_Dasm(char* out, const uint8_t* bytes, int address, int option);
