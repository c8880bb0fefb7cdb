/*
 * Backs the processor's callbacks with one 64 KB array and logs the fetches, loads and stores that
 * reach them, with the clock at that moment. A test calls reset, puts code and data into memory,
 * loads registers, steps the processor, then compares log and registers with what it expects.
 * Memory, log and the two hooks are globals shared by all tests, so reset is what keeps one test's
 * state out of the next.
 */
#include "bus.h"

namespace testbus {

std::array<uint8_t, 65536> memory;
std::vector<BusCall> log;
int (*on_trap)(MC6809_REGS*) = nullptr;
void (*on_store_byte)(int, int) = nullptr;

namespace {

void fetch(int address, uint8_t* buffer) {
    log.push_back({Access::Fetch, address, 0, mc6809_clock()});
    // Five bytes are copied whatever the instruction's length, and the address wraps: a fetch at
    // 0xFFFE ends with the bytes at 0, 1 and 2.
    for (int i = 0; i < 5; ++i) buffer[i] = memory[(address + i) & 0xFFFF];
}
int load_byte(int address) {
    int v = memory[address];
    log.push_back({Access::LoadByte, address, v, mc6809_clock()});
    return v;
}
int load_word(int address) {
    int v = memory[address] << 8 | memory[(address + 1) & 0xFFFF];
    log.push_back({Access::LoadWord, address, v, mc6809_clock()});
    return v;
}
void store_byte(int address, int value) {
    // Logged before the cut to a byte, so a raw result of 0x182 shows whole while memory gets
    // 0x82.
    log.push_back({Access::StoreByte, address, value, mc6809_clock()});
    memory[address] = uint8_t(value);
    if (on_store_byte) on_store_byte(address, value);
}
void store_word(int address, int value) {
    log.push_back({Access::StoreWord, address, value, mc6809_clock()});
    memory[address] = uint8_t(value >> 8);
    memory[(address + 1) & 0xFFFF] = uint8_t(value);
}
int trap(MC6809_REGS* regs) { return on_trap ? on_trap(regs) : 0x12; }

constexpr MC6809_INTERFACE interface = {fetch, load_byte, load_word, store_byte, store_word, trap};

}  // namespace

void reset() {
    memory.fill(0);
    log.clear();
    on_trap = nullptr;
    on_store_byte = nullptr;
    mc6809_Init(&interface);
    // mc6809_Init keeps segments set earlier, so an earlier test's in-place reading has to be
    // taken back here.
    fetch_in_place(false);
    mc6809_irq = 0;
    MC6809_REGS zero{};
    // The mask below loads the timer as well, and a deadline of 0 would be due at once.
    zero.cpu_timer = MC6809_TIMER_DISARMED;
    mc6809_SetRegs(&zero, 0x7FF);
}

void fetch_in_place(bool on) {
    // Static because the processor keeps the pointer to this table. Instructions read in place
    // skip fetch and leave no log entry.
    static std::array<const uint8_t*, 16> segments;
    for (std::size_t i = 0; i < segments.size(); ++i) segments[i] = memory.data() + i * 4096;
    mc6809_SetFetchSegments(fetch, on ? segments.data() : nullptr);
}

void poke(int address, std::initializer_list<int> bytes) {
    for (int b : bytes) memory[address++ & 0xFFFF] = uint8_t(b);
}

int peek_word(int address) { return memory[address] << 8 | memory[(address + 1) & 0xFFFF]; }

void set(const Regs& r) {
    // The two zeros stand for clock and timer, which the mask 0x1FF leaves out, so a timer already
    // armed survives this call.
    MC6809_REGS m{r.cc, r.dp, r.a, r.b, r.x, r.y, r.u, r.s, r.pc, 0, 0};
    mc6809_SetRegs(&m, 0x1FF);
}

MC6809_REGS get() {
    MC6809_REGS m{};
    mc6809_GetRegs(&m);
    return m;
}

std::vector<BusCall> data_calls() {
    std::vector<BusCall> out;
    for (const auto& c : log)
        if (c.kind != Access::Fetch) out.push_back(c);
    return out;
}

}  // namespace testbus
