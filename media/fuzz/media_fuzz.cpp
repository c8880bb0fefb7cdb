// libFuzzer entry: any cassette, disk or cartridge image, then any sequence of
// service calls with any request bytes, must be served or refused cleanly.
//
// Input: byte 0 picks the medium (and, bit 7, the read-write mode), byte 1 the
// number of 8-byte calls that follow; the rest is the image file.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/mc6809.h"
#include "machine/memory.h"
#include "machine/to7.h"
#include "media/disk.h"
#include "media/k7.h"
#include "media/sap.h"
#include "fuzz/scratch_file.h"

namespace {

constexpr size_t CALL_SIZE = 8;

std::array<uint8_t, 65536> ram;

fuzz_scratch_file image_file("to7-media-fuzz");

void map_flat_memory() {
    for (size_t i = 0; i < 16; ++i)
        mempager.segment[i] = &ram[i * 4096];
    mem.mon.bank[0].assign(8192, 0);
    mem.ram.bank[0].assign(16384, 0);  // what a video store draws from
    mem.cart.nbank = 1;
}

void run_tape(const uint8_t* calls, size_t count, bool writable) {
    InitK7();
    to7_SetK7Mode(writable ? K7_MODE_READ_WRITE : K7_MODE_READ);
    to7_LoadK7(image_file.name.c_str());
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = calls + i * CALL_SIZE;
        ram[0x6029] = c[0];
        ram[0x602A] = c[1];
        switch (c[4]) {
        case 0xFF: to7_SetK7Counter(static_cast<int8_t>(c[5]) * 1000); break;
        case 0xFE: to7_GetK7Counter(); break;
        case 0xFD: to7_SetK7Mode(c[5] & 3); break;
        default: break;
        }
        int b = c[2];
        int cc = c[3];
        DoK7Stuff(&b, &cc);
    }
    // Then on to the end of the tape, and some bytes written there: the end
    // must be found, and reached only once. Every write is flushed, so the
    // file's size is the tape's.
    struct stat st {};
    const size_t end = (stat(image_file.name.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0) + 2;
    size_t reads = 0;
    for (int cc = 0; !(cc & 1) && reads <= end; ++reads) {
        ram[0x6029] = 2;
        int b = 0;
        DoK7Stuff(&b, &cc);
    }
    if (reads > end)
        __builtin_trap();
    for (int i = 0; i < 16; ++i) {
        ram[0x6029] = i == 0 ? 4 : 8;
        int b = i;
        int cc = 0;
        DoK7Stuff(&b, &cc);
    }
    InitK7();  // closes the tape
}

void run_disk(const uint8_t* calls, size_t count, bool writable) {
    InitDisk();
    to7_SetDiskMode(0, writable ? DISK_MODE_READ_WRITE : DISK_MODE_READ);
    to7_LoadDisk(0, image_file.name.c_str());
    MC6809_REGS regs{};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = calls + i * CALL_SIZE;
        std::memcpy(&ram[0x6048], c, CALL_SIZE);
        // Mostly drive 0 and tracks and sectors near the served range.
        if (!(c[0] & 0x80))
            ram[0x6049] &= 0x03;
        ram[0x604B] %= 42;
        ram[0x604C] %= 18;
        mem.cart.nbank = c[0] & 1;
        switch (c[0] >> 4 & 7) {
        case 0: ResetDiskCtrl(&regs); break;
        case 1: DiskNop(&regs); break;
        case 2: case 3: ReadSector(&regs); break;
        case 4: case 5: WriteSector(&regs); break;
        case 6:
            if ((c[0] & 0x0F) == 0x0F)  // 640 record writes: kept rare
                FormatDrive(&regs);
            break;
        default: to7_SetDiskMode(c[1] & 7, c[2] & 3); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    map_flat_memory();
    const int medium = data[0] % 3;
    const bool writable = data[0] & 0x80;
    const size_t count = std::min<size_t>(data[1], (size - 2) / CALL_SIZE);
    const uint8_t* calls = data + 2;
    std::vector<uint8_t> image(calls + count * CALL_SIZE, data + size);
    // Odd disk images get the signature, so the services see their records.
    if (medium == 1 && !image.empty() && (image[0] & 1)) {
        image.erase(image.begin());
        image.insert(image.begin(), sap_header.begin(), sap_header.end());
    }
    image_file.write(image.data(), image.size());

    switch (medium) {
    case 0: run_tape(calls, count, writable); break;
    case 1: run_disk(calls, count, writable); break;
    default: to7_LoadMemo7(image_file.name.c_str()); to7_GetMemo7Label(); break;
    }
    return 0;
}
