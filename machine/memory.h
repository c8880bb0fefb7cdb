// The TO7-70 memory: banks, the 16 segment pointers of 4 KB that map them,
// and the processor callbacks that go through them.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/mc6809.h"

inline constexpr int TO7_SEGMENT_SIZE = 4096;
inline constexpr int TO7_MAX_CART_BANKS = 4;
inline constexpr int TO7_RAM_BANKS = 8;
inline constexpr int TO7_MON_BANKS = 1;

// A bank is an empty vector until allocated.
struct mem_cart_area {
    int nbank;  // cartridge banks loaded, 0 to 4
    int size;   // 16384
    std::vector<uint8_t> bank[TO7_MAX_CART_BANKS];
};
struct mem_ram_area {
    int nbank;  // 8: bank 0 video (colour page, then form page), 1 system, 2-7 data
    int size;   // 16384
    std::vector<uint8_t> bank[TO7_RAM_BANKS];
};
struct mem_mon_area {
    int nbank;  // 1
    int size;   // 8192; offset 0 is $E000
    std::vector<uint8_t> bank[TO7_MON_BANKS];
    char ctrl_rom_file[TO7_MON_BANKS][32];    // "cd90-640.rom" or empty
    char system_rom_file[TO7_MON_BANKS][32];  // "to770.rom"
};
struct mem_t {
    mem_cart_area cart;
    mem_ram_area ram;
    mem_mon_area mon;
};

struct mempager_area {
    int page;
    void (*update)();  // re-points the area's segments after `page` changed
};
struct mempager_t {
    mempager_area cart;    // segments 0-3,   $0000-$3FFF
    mempager_area screen;  // segments 4-5,   $4000-$5FFF; 0 colour, 1 form
    mempager_area system;  // segments 6-9,   $6000-$9FFF
    mempager_area data;    // segments 10-13, $A000-$DFFF; RAM bank 2 to 7
    mempager_area mon;     // segments 14-15, $E000-$FFFF
    uint8_t* segment[16];  // address A is segment[A >> 12][A & 0xFFF]
};

extern mem_t mem;
extern mempager_t mempager;

// The callbacks the machine registers with the processor.
extern const MC6809_INTERFACE to7_mc6809_interface;

// Registers the callbacks, sets the geometry and the ROM names; 0 with
// ERR_UNSUPPORTED_DEVICE for a controller other than 4 or 5.
int InitHardware(int controller);

// The whole picture drawn again from the video RAM, as though every byte
// had just been written.
void RedrawScreen();

void update_cart();
void update_screen();
void update_system();
void update_data();
void update_mon();
