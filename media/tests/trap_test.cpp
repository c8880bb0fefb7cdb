// The media services reached the real way: 6809 programs in a test system
// ROM call the monitor's cassette routine and the controller's entry points.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "machine/memory.h"
#include "machine/to7.h"
#include "machine/video.h"
#include "media/disk.h"
#include "media/emu_memory.h"
#include "media/k7.h"
#include "media/tests/fixture.h"
#include "media/tests/sap_fixture.h"

using namespace media_test;

namespace {

// Builds the machine from the ROMs of a fixture folder, frees it at the end.
class machine {
public:
    machine(const char* rom_dir, int controller) {
        if (chdir(rom_dir) != 0)
            ADD_FAILURE() << "no folder " << rom_dir;
        built_ = to7_Init(controller) == 1;
        EXPECT_TRUE(built_) << to7_error_msg;
    }
    ~machine() { to7_Exit(); }
    bool built() const { return built_; }

    // Runs frames until the program marks `done` with $AA.
    bool run_until(int done, int max_frames = 100) {
        for (int i = 0; i < max_frames; ++i) {
            if (media_peek(done) == 0xAA)
                return true;
            to7_DoFrame();
        }
        return media_peek(done) == 0xAA;
    }

private:
    bool built_ = false;
};

}  // namespace

TEST(MediaTraps, CassetteRoutineReadsTheTapeByteByByteToItsEnd) {
    scratch_dir dir;
    std::vector<uint8_t> tape(300);
    for (size_t i = 0; i < tape.size(); ++i)
        tape[i] = static_cast<uint8_t>(i * 13 + 5);
    write_file(dir.file("t.k7"), tape);

    machine m(K7_ROM_DIR, DISK_CTRL_NONE);
    ASSERT_TRUE(m.built());
    ASSERT_EQ(to7_LoadK7(dir.file("t.k7").c_str()), 0);
    to7_ColdReset();
    ASSERT_TRUE(m.run_until(0x6083));

    EXPECT_EQ(media_peek(0x6080) << 8 | media_peek(0x6081), 301) << "every byte, then $FF once";
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(media_peek(0x6100 + i), tape[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(media_peek(0x6100 + 300), 0xFF);
    EXPECT_EQ(media_peek(0x6082), 0x80);
    EXPECT_EQ(to7_GetK7Counter(), 3);

    // The warm reset rewinds the tape: the program reads it all again.
    to7_SetK7Counter(to7_GetK7Counter());
    to7_Reset();
    ASSERT_TRUE(m.run_until(0x6083));
    EXPECT_EQ(media_peek(0x6080) << 8 | media_peek(0x6081), 301);
}

TEST(MediaTraps, ControllerEntryPointsServeTheDisk) {
    scratch_dir dir;
    std::vector<uint8_t> image = full_image();
    image[at(1, 3) + 50] ^= 0x01;
    write_file(dir.file("d.sap"), image);

    machine m(DISK_ROM_DIR, DISK_CTRL_ROM);
    ASSERT_TRUE(m.built());
    ASSERT_EQ(to7_LoadDisk(0, dir.file("d.sap").c_str()), 0);
    to7_ColdReset();
    ASSERT_TRUE(m.run_until(0x60A1));

    const sap_sector want = sector_data(1, 2);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(media_peek(0x6200 + i), want[static_cast<size_t>(i)]) << i;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(media_peek(0x6300 + i), 0) << "a bad sector reaches no memory";

    struct result {
        const char* call;
        int carry, status;
    };
    const result expected[] = {
        {"read", 0, 0x00},  {"read with a bad checksum", 1, 0x08}, {"write, read-only", 1, 0x01},
        {"empty drive", 1, 0x10}, {"drive check", 0, 0x00}, {"controller reset", 0, 0x44},
        {"format, read-only", 1, 0x01},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(media_peek(0x6090 + 2 * i), expected[i].carry) << expected[i].call;
        EXPECT_EQ(media_peek(0x6091 + 2 * i), expected[i].status) << expected[i].call;
    }
    EXPECT_EQ(media_peek(0x60A0), 0x80) << "the format keeps bit 7 of the operation";
}

// A sector read into video memory shows on the picture at once, as the
// processor's own stores there do.
TEST(MediaTraps, SectorReadIntoVideoMemoryIsDrawn) {
    scratch_dir dir;
    write_file(dir.file("d.sap"), full_image());
    machine m(DISK_ROM_DIR, DISK_CTRL_ROM);
    ASSERT_TRUE(m.built());
    InitGraphic();
    ASSERT_EQ(to7_LoadDisk(0, dir.file("d.sap").c_str()), 0);
    to7_ColdReset();
    // The form page at $4000 blank over colours whose two halves differ,
    // every pixel drawn from that RAM.
    uint8_t* video = mem.ram.bank[0].data();
    std::fill(video, video + 8000, uint8_t{0x70});
    std::fill(video + 8192, video + 8192 + 8000, uint8_t{0});
    RedrawScreen();
    const std::vector<uint16_t> blank(std::begin(to7_vram), std::end(to7_vram));

    const int buffer = 0x4000;
    for (auto [address, value] : {std::pair{0x6049, 0}, {0x604B, 2}, {0x604C, 3}, {0x604F, buffer >> 8}, {0x6050, 0}})
        media_poke(address, value);
    MC6809_REGS regs{};
    ReadSector(&regs);
    ASSERT_EQ(regs.cc & 1, 0);
    const sap_sector want = sector_data(2, 3);
    ASSERT_EQ(media_peek(buffer + 17), want[17]);

    // What RAM now holds, drawn afresh, is what the read already showed.
    const std::vector<uint16_t> shown(std::begin(to7_vram), std::end(to7_vram));
    EXPECT_NE(shown, blank) << "the sector's bytes are on the picture";
    RedrawScreen();
    EXPECT_EQ(std::vector<uint16_t>(std::begin(to7_vram), std::end(to7_vram)), shown);
}
