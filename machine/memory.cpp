#include "machine/memory.h"

#include <array>
#include <cstring>

#include "machine/bios.h"
#include "machine/error.h"
#include "machine/registers.h"
#include "machine/to7.h"
#include "machine/video.h"

mem_t mem;
mempager_t mempager;

namespace {

constexpr int kCartBankSize = 16384;
constexpr int kRamBankSize = 16384;
constexpr int kMonBankSize = 8192;
constexpr int kVideoPageSize = 8192;
constexpr int kVideoDisplayed = 8000;  // bytes shown per page; the rest is plain RAM
constexpr int kRegisterBase = 0xE7C0;
constexpr int kRegisterSpan = 0x40;

// Mapped over $0000-$3FFF without a cartridge; nothing ever stores into it.
uint8_t cart_garbage[TO7_SEGMENT_SIZE];

// ANDed with a write address in $0000-$1FFF to pick the cartridge bank, by bank
// count. Three- and four-bank images use the low two bits.
constexpr std::array<int, TO7_MAX_CART_BANKS + 1> page_mask = {0, 0, 1, 3, 3};

inline bool is_register(int address) {
    return static_cast<unsigned>(address - kRegisterBase) < static_cast<unsigned>(kRegisterSpan);
}

inline uint8_t& byte_at(int address) { return mempager.segment[address >> 12][address & 0xFFF]; }

void point_segments(int first, int count, uint8_t* base) {
    for (int i = 0; i < count; i++) mempager.segment[first + i] = base + i * TO7_SEGMENT_SIZE;
}

// Write handlers by segment.
using store_fn = void (*)(int address, int value);

void store_ignore(int, int) {}

void store_cart_select(int address, int) {
    const int page = address & page_mask[mem.cart.nbank];
    // A bank that was not loaded is never selected.
    if (page >= mem.cart.nbank) return;
    mempager.cart.page = page;
    mempager.cart.update();
}

void draw_video(int offset) {
    const uint8_t* video = mem.ram.bank[0].data();
    to7_DrawGPL(offset, video[kVideoPageSize + offset], video[offset]);
}

void store_video(int address, int value) {
    byte_at(address) = static_cast<uint8_t>(value);
    const int offset = address & (kVideoPageSize - 1);
    if (offset < kVideoDisplayed) draw_video(offset);
}

void store_ram(int address, int value) { byte_at(address) = static_cast<uint8_t>(value); }

void store_monitor_low(int address, int value) {
    if (is_register(address)) SetDeviceRegister(address, value & 0xFF);
}

constexpr std::array<store_fn, 16> store_table = {
    store_cart_select, store_cart_select, store_ignore, store_ignore,  // $0000-$3FFF
    store_video, store_video,                                          // $4000-$5FFF
    store_ram, store_ram, store_ram, store_ram,                        // $6000-$9FFF
    store_ram, store_ram, store_ram, store_ram,                        // $A000-$DFFF
    store_monitor_low, store_ignore,                                   // $E000-$FFFF
};

// The slow halves of the callbacks: kept out of line so that the common case
// stays a range test, one segment lookup and the byte access.
[[gnu::noinline]] void fetch_wrapping(int address, uint8_t* buffer) {
    for (int n = 0; n < 5; n++) buffer[n] = byte_at((address + n) & 0xFFFF);
}

[[gnu::noinline]] int load_register(int address) {
    const int value = GetDeviceRegister(address);
    return value >= 0 ? value : byte_at(address);
}

[[gnu::noinline]] int load_word_split(int address) {
    if (is_register(address)) return load_register(address) * 256 + load_register(address + 1);
    return byte_at(address) * 256 + byte_at((address + 1) & 0xFFFF);
}

void FetchInstr(int address, uint8_t* buffer) {
    const uint32_t a = static_cast<uint32_t>(address);
    if ((a & 0xFFF) > TO7_SEGMENT_SIZE - 5u) [[unlikely]]
        return fetch_wrapping(address & 0xFFFF, buffer);
    // Byte by byte: on a processor without unaligned loads (the handheld's)
    // a 5-byte memcpy is a library call, the dearest part of the step. All
    // loads before the stores, so that where unaligned access is cheap the
    // compiler still merges them into two moves.
    const uint8_t* p = mempager.segment[(a >> 12) & 0xF] + (a & 0xFFF);
    const uint8_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3], b4 = p[4];
    buffer[0] = b0;
    buffer[1] = b1;
    buffer[2] = b2;
    buffer[3] = b3;
    buffer[4] = b4;
}

int LoadByte(int address) {
    const unsigned a = static_cast<unsigned>(address) & 0xFFFF;
    if (is_register(static_cast<int>(a))) [[unlikely]]
        return load_register(static_cast<int>(a));
    return mempager.segment[a >> 12][a & 0xFFF];
}

int LoadWord(int address) {
    const unsigned a = static_cast<unsigned>(address) & 0xFFFF;
    const unsigned offset = a & 0xFFF;
    // A word inside one segment and outside the registers reads straight through.
    if (offset == 0xFFF || is_register(static_cast<int>(a))) [[unlikely]]
        return load_word_split(static_cast<int>(a));
    const uint8_t* p = mempager.segment[a >> 12] + offset;
    return p[0] * 256 + p[1];
}

// Segments 6 to 13, $6000-$DFFF: plain RAM, stored without a handler.
inline bool is_plain_ram(unsigned segment) { return segment - 6 < 8; }

void StoreByte(int address, int value) {
    const unsigned a = static_cast<unsigned>(address) & 0xFFFF;
    if (is_plain_ram(a >> 12)) [[likely]] {
        mempager.segment[a >> 12][a & 0xFFF] = static_cast<uint8_t>(value);
        return;
    }
    store_table[a >> 12](static_cast<int>(a), value & 0xFF);
}

[[gnu::noinline]] void store_word_split(int address, int value) {
    StoreByte(address, (value >> 8) & 0xFF);
    // The low byte of a word at $FFFF would fall outside the address space.
    if (address < 0xFFFF) StoreByte(address + 1, value & 0xFF);
}

// $4000-$5FFE: a word whose two bytes both land in the video page.
inline bool is_video_word(unsigned address) { return address - 0x4000 < 0x1FFF; }

void StoreWord(int address, int value) {
    const unsigned a = static_cast<unsigned>(address) & 0xFFFF;
    if (!is_plain_ram(a >> 12) || (a & 0xFFF) == 0xFFF) [[unlikely]] {
        // Programs fill the screen with stack pushes: a video word goes
        // straight to its two byte stores, high byte first, as the split does.
        if (is_video_word(a)) {
            store_video(static_cast<int>(a), (value >> 8) & 0xFF);
            store_video(static_cast<int>(a) + 1, value & 0xFF);
            return;
        }
        return store_word_split(static_cast<int>(a), value);
    }
    uint8_t* p = mempager.segment[a >> 12] + (a & 0xFFF);
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

}  // namespace

void RedrawScreen() {
    for (int offset = 0; offset < kVideoDisplayed; offset++) draw_video(offset);
}

const MC6809_INTERFACE to7_mc6809_interface = {
    FetchInstr, LoadByte, LoadWord, StoreByte, StoreWord, BiosCall,
};

void update_cart() {
    if (mem.cart.nbank == 0) {
        for (int i = 0; i < 4; i++) mempager.segment[i] = cart_garbage;
        return;
    }
    point_segments(0, 4, mem.cart.bank[mempager.cart.page].data());
}

void update_screen() {
    point_segments(4, 2, mem.ram.bank[0].data() + mempager.screen.page * kVideoPageSize);
}

void update_system() { point_segments(6, 4, mem.ram.bank[mempager.system.page].data()); }

void update_data() { point_segments(10, 4, mem.ram.bank[mempager.data.page].data()); }

void update_mon() { point_segments(14, 2, mem.mon.bank[mempager.mon.page].data()); }

int InitHardware(int controller) {
    mc6809_Init(&to7_mc6809_interface);
    mc6809_SetFetchSegments(FetchInstr, mempager.segment);

    mem.cart.nbank = 0;
    mem.cart.size = kCartBankSize;
    for (auto& bank : mem.cart.bank) std::vector<uint8_t>().swap(bank);
    mem.ram.nbank = TO7_RAM_BANKS;
    mem.ram.size = kRamBankSize;
    for (auto& bank : mem.ram.bank) std::vector<uint8_t>().swap(bank);
    mem.mon.nbank = TO7_MON_BANKS;
    mem.mon.size = kMonBankSize;
    for (auto& bank : mem.mon.bank) std::vector<uint8_t>().swap(bank);

    if (controller == DISK_CTRL_NONE)
        mem.mon.ctrl_rom_file[0][0] = '\0';
    else if (controller == DISK_CTRL_ROM)
        std::strcpy(mem.mon.ctrl_rom_file[0], "cd90-640.rom");
    else
        return ErrorMessage(ERR_UNSUPPORTED_DEVICE, nullptr);
    std::strcpy(mem.mon.system_rom_file[0], "to770.rom");

    mempager.cart.update = update_cart;
    mempager.screen.update = update_screen;
    mempager.system.update = update_system;
    mempager.data.update = update_data;
    mempager.mon.update = update_mon;

    mb.target_clock = 0;
    return 1;
}
