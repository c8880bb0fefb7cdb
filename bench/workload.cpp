#include "bench/workload.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cpu/mc6809.h"

std::array<uint8_t, 65536 + 4> workload_memory;

namespace {

void fetch(int address, uint8_t* buffer) { std::memcpy(buffer, &workload_memory[size_t(address)], 5); }
int load_byte(int address) { return workload_memory[size_t(address)]; }
int load_word(int address) {
    return workload_memory[size_t(address)] << 8 | workload_memory[size_t((address + 1) & 0xFFFF)];
}
void put(int address, int value) {
    workload_memory[size_t(address)] = uint8_t(value);
    if (address < 4) workload_memory[size_t(address) + 65536] = uint8_t(value);
}
void store_byte(int address, int value) { put(address, value); }
void store_word(int address, int value) {
    put(address, value >> 8);
    put((address + 1) & 0xFFFF, value);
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
    size_t room = 65536 - WORKLOAD_ORG;
    size_t n = std::fread(&workload_memory[WORKLOAD_ORG], 1, room, f.get());
    if (n == 0 || std::ferror(f.get())) return false;
    put(0xFFFE, WORKLOAD_ORG >> 8);
    put(0xFFFF, WORKLOAD_ORG & 0xFF);
    mc6809_Init(&bus);
    mc6809_Reset();
    return true;
}

uint64_t workload_Run(uint64_t cycles) {
    uint64_t start = mc6809_clock();
    mc6809_TimeExec(start + cycles);
    return mc6809_clock() - start;
}
