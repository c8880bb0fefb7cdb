// The processor benchmark's machine: a flat 64 KB memory behind the real
// callback interface, loaded with the assembled workload program.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int WORKLOAD_ORG = 0x1000;
inline constexpr int WORKLOAD_PASSES = 0x0100;  // the program's round counter
inline constexpr int WORKLOAD_SRC = 0x2000, WORKLOAD_DST = 0x3000, WORKLOAD_SORTBUF = 0x4000;
inline constexpr int WORKLOAD_SUM = 0x0002;
inline constexpr int WORKLOAD_NCOPY = 128, WORKLOAD_NSORT = 16;

// 64 KB plus a copy of the first 4 bytes past the top, so an instruction
// fetch near $FFFF reads its 5 bytes in one go.
extern std::array<uint8_t, 65536 + 4> workload_memory;

// Loads the program file built from roms/test/bench_cpu.asm, registers the
// callbacks and points the processor at the program. False if the file
// cannot be read.
bool workload_Load(const char* program_path);

// Runs the processor for at least `cycles` cycles; returns the cycles run.
uint64_t workload_Run(uint64_t cycles);
