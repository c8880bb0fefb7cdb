/*
 * Backs the processor core with one flat array, reached through a table of callbacks.
 * workload_Load has to succeed first, since it fills the memory and resets the processor;
 * workload_Run then advances it by the core's own clock. Stores at either end of memory keep the
 * mirror current for reads that run past the top.
 */
#include "bench/workload.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cpu/mc6809.h"

std::array<uint8_t, 65536 + 4> workload_memory;

namespace {

uint8_t* at(int address) { return &workload_memory[size_t(address)]; }

// Keeps the 4 bytes past the top equal to $0000-$0003 after a write there.
[[gnu::noinline]] void sync_mirror() { std::memcpy(at(65536), at(0), 4); }

void fetch(int address, uint8_t* buffer) { std::memcpy(buffer, at(address), 5); }
int load_byte(int address) { return *at(address); }
int load_word(int address) {
    uint16_t w;
    std::memcpy(&w, at(address), 2);  // $FFFF pairs with the mirror of $0000
    return __builtin_bswap16(w);
}
void store_byte(int address, int value) {
    *at(address) = uint8_t(value);
    if (address < 4) sync_mirror();
}
void store_word(int address, int value) {
    uint16_t w = __builtin_bswap16(uint16_t(value));
    std::memcpy(at(address), &w, 2);
    // $1234 stored at $FFFF leaves $34 in the mirror, so it is copied down to $0000 before
    // sync_mirror copies the other way.
    if (address == 0xFFFF) workload_memory[0] = workload_memory[65536];  // the low byte wraps
    if (address < 4 || address == 0xFFFF) sync_mirror();
}
int trap(MC6809_REGS*) { return 0x12; }

constexpr MC6809_INTERFACE bus = {fetch, load_byte, load_word, store_byte, store_word, trap};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool workload_Load(const char* program_path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(program_path, "rb"));
    if (!f) return false;
    workload_memory.fill(0);
    // Ends the read at $FFFF, short of the mirror; a longer file is cut there.
    size_t room = 65536 - WORKLOAD_ORG;
    size_t n = std::fread(&workload_memory[WORKLOAD_ORG], 1, room, f.get());
    if (n == 0 || std::ferror(f.get())) return false;
    // The 6809 takes its start address from $FFFE at reset, so this follows the file read and
    // precedes mc6809_Reset.
    store_word(0xFFFE, WORKLOAD_ORG);
    mc6809_Init(&bus);
    static std::array<const uint8_t*, 16> segments;
    for (int i = 0; i < 16; ++i) segments[size_t(i)] = at(i * 4096);
    mc6809_SetFetchSegments(fetch, segments.data());
    mc6809_Reset();
    return true;
}

// Kept out of line so the benchmark script can count exactly this call.
[[gnu::noinline]] uint64_t workload_Run(uint64_t cycles) {
    uint64_t start = mc6809_clock();
    mc6809_TimeExec(start + cycles);
    return mc6809_clock() - start;
}
