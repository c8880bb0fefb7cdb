// The debugger's views of the machine: registers, memory, disassembly.
#pragma once

#include <string>

namespace dbg {

// "A=00 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=54 -F-I-Z-- PC=E812"
std::string registers_text();
// One instruction with its bytes, and the symbol its operand names; its
// length in `length`.
std::string instruction_text(int address, int& length);
// `count` instructions from `address`, each label on a line of its own and
// `marked` shown by "=>".
void print_listing(int address, int count, int marked);
// A few instructions before `address` (when a run of whole instructions
// ends there), then `address` marked and some after it.
void print_around(int address);
// 16 bytes a line, in hex and as text.
void print_memory(int address, int length);

}  // namespace dbg
