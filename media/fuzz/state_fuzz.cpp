// libFuzzer entry: any bytes as a saved state must be loaded or refused
// cleanly, a refused one leaving the machine as it was.
//
// Byte 0 picks the form. 0: the rest is a whole state file. 1: the rest is
// a two-byte offset and bytes written over the contents of a real state of
// a running machine (one with a tape in), at that offset; bit 1 also cuts
// the contents after them. The length and the CRC are then made right, so
// that the field reader, the range checks and the apply are reached.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "machine/crc32.h"
#include "machine/to7.h"
#include "media/k7.h"
#include "media/state.h"

namespace {

constexpr size_t kHeader = 16;

fuzz_scratch_dir work("to7-state-fuzz");
std::vector<uint8_t> base;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void write_file(const std::string& name, const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size())
        std::abort();
    std::fclose(f);
}

void remove_files() {
    for (const char* name : {"to770.rom", "tape.k7"})
        std::remove((work.name + "/" + name).c_str());
}

// A machine on an idle ROM with a tape part read: the state every input
// starts from.
void build_machine() {
    std::vector<uint8_t> rom(6144, 0x12);
    rom[0] = 0x1A;  // ORCC #$50 ; BRA *
    rom[1] = 0x50;
    rom[2] = 0x20;
    rom[3] = 0xFE;
    rom[6142] = 0xE8;
    rom[6143] = 0x00;
    write_file(work.name + "/to770.rom", rom);
    write_file(work.name + "/tape.k7", std::vector<uint8_t>(64, 0x3C));
    // The ROM is looked for in the working directory; libFuzzer goes on
    // reading its corpus by names relative to the old one.
    char old[4096];
    if (!getcwd(old, sizeof old) || chdir(work.name.c_str()) != 0 || !to7_Init(DISK_CTRL_NONE) || chdir(old) != 0)
        std::abort();
    to7_LoadK7((work.name + "/tape.k7").c_str());
    to7_ColdReset();
    for (int i = 0; i < 3; ++i)
        to7_DoFrame();
    base = to7_EncodeState();
    std::atexit(remove_files);
}

std::vector<uint8_t> patched(const uint8_t* data, size_t size, bool cut) {
    std::vector<uint8_t> state = base;
    const size_t length = state.size() - kHeader - 4;
    if (size < 2)
        return state;
    const size_t offset = (data[0] | data[1] << 8) % (length + 1);
    const size_t n = std::min(size - 2, length - offset);
    std::memcpy(state.data() + kHeader + offset, data + 2, n);
    const size_t kept = cut ? offset + n : length;
    state.resize(kHeader + kept + 4);
    put32(state.data() + 12, static_cast<uint32_t>(kept));
    put32(state.data() + kHeader + kept, to7_Crc32(state.data() + kHeader, kept));
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (base.empty())
        build_machine();
    if (size == 0)
        return 0;
    const std::vector<uint8_t> state =
        data[0] & 1 ? patched(data + 1, size - 1, data[0] & 2) : std::vector<uint8_t>(data + 1, data + size);
    if (!to7_DecodeState(state.data(), state.size())) {
        if (to7_EncodeState() != base)
            std::abort();  // refused, yet the machine changed
        return 0;
    }
    // Accepted: it must save again, and the next input starts from the base.
    if (to7_EncodeState().empty() || !to7_DecodeState(base.data(), base.size()))
        std::abort();
    return 0;
}
