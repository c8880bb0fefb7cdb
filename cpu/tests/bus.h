// A flat 64 KB test memory behind the processor callbacks that records every
// call, so tests can check the order and number of accesses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu/mc6809.h"

enum class Access { Fetch, LoadByte, LoadWord, StoreByte, StoreWord };

struct BusCall {
    Access kind;
    int address;
    int value;        // value read or written (raw, as passed); 0 for fetches
    uint64_t clock;   // mc6809_clock() at the time of the call
    bool operator==(const BusCall& o) const {
        return kind == o.kind && address == o.address && value == o.value;
    }
};

namespace testbus {

extern std::array<uint8_t, 65536> memory;
extern std::vector<BusCall> log;
// Called by the trap callback; returns the replacement opcode.
extern int (*on_trap)(MC6809_REGS*);
// Called after every byte store, as a device register would react to it.
extern void (*on_store_byte)(int address, int value);

// Clears memory and the log, registers the callbacks, zeroes every register,
// CC included, and sets the clock to 0.
void reset();

void poke(int address, std::initializer_list<int> bytes);
int peek_word(int address);

// Lets the processor read instructions in place from the test memory, as
// 16 segments of 4 KB, or takes that back (reset() does).
void fetch_in_place(bool on);

// Registers, set through mc6809_SetRegs.
struct Regs {
    int a = 0, b = 0, dp = 0, x = 0, y = 0, u = 0, s = 0, pc = 0, cc = 0;
};
void set(const Regs& r);
MC6809_REGS get();

// Log entries other than instruction fetches.
std::vector<BusCall> data_calls();

}  // namespace testbus
