// The saved state as a plain record: what the file holds, field by field.
// Shared by the files of the saved-state code only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/mc6809.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/registers.h"
#include "media/disk.h"
#include "media/k7.h"
#include "media/state.h"

struct drive_state {
    int kind;  // DISK_EMPTY, DISK_DIRECT or DISK_IMAGE
    int mode;
    std::string name;  // the full image name
};

// The five page numbers, in the order of mempager's areas.
enum : int { PAGE_CART, PAGE_SCREEN, PAGE_SYSTEM, PAGE_DATA, PAGE_MON, PAGE_COUNT };

struct machine_state {
    // Which ROM files and cartridge the machine ran: CRC-32 of the monitor
    // bank as loaded and of the cartridge's bank count and banks.
    uint32_t rom_crc;
    uint32_t cart_crc;
    MC6809_REGS regs;
    int irq;
    uint64_t target_clock;
    std::array<int, PAGE_COUNT> pages;
    pia_t pia_int;
    pia_t pia_ext;
    mc6846_t mc6846;  // its callback is not saved: always TimerCallback
    lga_t lga;
    std::array<int, 6> disk_ctrl;
    keyboard_state keyboard;
    int sound_level;
    k7_state k7;
    uint32_t k7_crc;  // identify the tape: CRC-32 and length of the image
    uint64_t k7_length;
    std::array<drive_state, DISK_DRIVES> drives;
    std::array<std::vector<uint8_t>, TO7_RAM_BANKS> ram;
    to7_typing typing;
};

// Longest image name a state holds.
inline constexpr size_t STATE_NAME_MAX = 4096;

// state_capture.cpp: the running machine into the record, and back.
uint32_t state_rom_crc();
uint32_t state_cart_crc();
void state_capture(machine_state* s);
void state_apply(const machine_state& s, k7_tape tape);

// state_codec.cpp: the contents (between the length and the CRC) and back;
// decoding checks each value's range and that every byte was used.
std::vector<uint8_t> state_encode(const machine_state& s);
bool state_decode(const uint8_t* data, size_t size, machine_state* s);
