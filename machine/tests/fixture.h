// Test scaffolding: a machine built in a scratch directory from a test ROM,
// and direct access to its bus.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpu/mc6809.h"
#include "machine/memory.h"
#include "machine/to7.h"
#include "machine/tests/folder.h"

namespace machine_test {

inline constexpr int kRomSize = 6144;  // $E800-$FFFF

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A system ROM with `code` at $E800 and the reset vector pointing at it.
inline std::vector<uint8_t> rom_with_code(std::initializer_list<uint8_t> code) {
    std::vector<uint8_t> rom(kRomSize, 0xFF);
    std::copy(code.begin(), code.end(), rom.begin());
    rom[kRomSize - 2] = 0xE8;
    rom[kRomSize - 1] = 0x00;
    return rom;
}

// ORCC #$50 ; BRA * : time passes with interrupts masked.
inline std::vector<uint8_t> idle_rom() { return rom_with_code({0x1A, 0x50, 0x20, 0xFE}); }

#ifdef FIXTURE_DIR
inline std::vector<uint8_t> fixture(const std::string& name) { return read_file(std::string(FIXTURE_DIR) + "/" + name); }
#endif

// A scratch working directory, entered for the object's life.
class scratch_dir {
public:
    scratch_dir() : old_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "to7machine.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~scratch_dir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        test_folder::remove_tree(path_);
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

// Base of the tests that need a built machine; the ROM is written before
// SetUp builds it, and the machine is released after each test.
class machine_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir.file("to770.rom"), rom());
        ASSERT_EQ(to7_Init(DISK_CTRL_NONE), 1) << to7_error_msg;
        prepare();
        to7_ColdReset();
    }
    void TearDown() override { to7_Exit(); }

    // The system ROM to build the machine with.
    virtual std::vector<uint8_t> rom() { return idle_rom(); }
    // Runs between to7_Init and the cold reset (a cartridge load, say).
    virtual void prepare() {}

    static int read(int address) { return to7_mc6809_interface.LoadByte(address); }
    static int read_word(int address) { return to7_mc6809_interface.LoadWord(address); }
    static void write(int address, int value) { to7_mc6809_interface.StoreByte(address, value); }
    static void write_word(int address, int value) { to7_mc6809_interface.StoreWord(address, value); }
    // Memory as the segments map it, without register effects.
    static int peek(int address) { return mempager.segment[address >> 12][address & 0xFFF]; }
    static void run_cycles(uint64_t cycles) { mc6809_TimeExec(mc6809_clock() + cycles); }
    // Moves the clock just past the start of a frame, for sound positions.
    static void align_to_frame() { run_cycles(TO7_CYCLES_PER_FRAME - mc6809_clock() % TO7_CYCLES_PER_FRAME); }
    static void run_frames(int frames) {
        for (int i = 0; i < frames; i++) to7_DoFrame();
    }

    scratch_dir dir;
};

}  // namespace machine_test
