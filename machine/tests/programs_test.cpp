// Test programs run by the frame loop; results read back from memory and the picture.
#include <algorithm>

#include "fixture.h"
#include "frontend/thom.h"
#include "machine/registers.h"
#include "machine/video.h"

namespace machine_test {
namespace {

// Runs the named test ROM, optionally with a cartridge image.
class program_test : public machine_test {
protected:
    explicit program_test(std::string rom_name) : rom_name_(std::move(rom_name)) {}
    std::vector<uint8_t> rom() override { return fixture(rom_name_ + ".rom"); }
    void SetUp() override {
        InitGraphic();
        machine_test::SetUp();
    }

private:
    std::string rom_name_;
};

class BootProgram : public program_test {
protected:
    BootProgram() : program_test("machine_boot") {}
    static uint16_t pixel(int x, int y) { return to7_vram[y * TO7_SCREEN_WIDTH + x]; }
};

TEST_F(BootProgram, RunsFromTheResetVectorAndDrawsWithBothPages) {
    std::fill(std::begin(to7_vram), std::end(to7_vram), 0x1234);
    run_frames(1);
    EXPECT_EQ(peek(0x6100), 0xA5);
    const uint16_t grey = to7_rgb565(203, 203, 203), orange = to7_rgb565(239, 203, 0), white = to7_rgb565(255, 255, 255);
    for (int x = 0; x < 4; x++) EXPECT_EQ(pixel(x, 0), grey) << x;
    for (int x = 4; x < 8; x++) EXPECT_EQ(pixel(x, 0), orange) << x;
    for (int x = 312; x < 320; x++) EXPECT_EQ(pixel(x, 199), white) << x;
    EXPECT_EQ(pixel(8, 0), 0x1234);  // untouched bytes are not redrawn
    EXPECT_EQ(pixel(311, 199), 0x1234);
}

TEST_F(BootProgram, EachDataBankHoldsItsOwnBytes) {
    run_frames(1);
    for (int bank = 2; bank <= 7; bank++) {
        EXPECT_EQ(mem.ram.bank[bank][0], 0xC0 + bank) << bank;
        EXPECT_EQ(mem.ram.bank[bank][0x3FFF], 0xC0 + bank) << bank;
        EXPECT_EQ(peek(0x6100 + bank - 1), 0xC0 + bank) << bank;  // read back through the window
    }
    EXPECT_EQ(peek(0x6107), 0xC7);  // port B value $00 keeps bank 7
    EXPECT_EQ(mem.ram.bank[1][0x100], 0xA5);  // system RAM is bank 1
}

class BeamProgram : public program_test {
protected:
    BeamProgram() : program_test("machine_beam") {}
};

// Lengths of the runs of samples with and without `bit`, complete runs only.
void runs(const std::vector<uint8_t>& samples, int bit, std::vector<int>& set, std::vector<int>& clear) {
    size_t i = 0;
    while (i < samples.size() && (samples[i] & bit)) i++;  // skip the first partial run
    while (i < samples.size()) {
        const bool on = samples[i] & bit;
        size_t j = i;
        while (j < samples.size() && ((samples[j] & bit) != 0) == on) j++;
        if (j == samples.size()) break;
        (on ? set : clear).push_back(static_cast<int>(j - i));
        i = j;
    }
    if (!clear.empty()) clear.erase(clear.begin());  // began with a partial clear run
}

TEST_F(BeamProgram, LineAndFrameBitsFollowTheBeam) {
    run_frames(12);
    ASSERT_EQ(peek(0x6100), 0xA5) << "sampling did not finish";
    // Samples every 25 cycles: $E7E6 in even bytes, $E7E7 in odd ones.
    std::vector<uint8_t> e6, e7;
    for (size_t k = 0; k < 16384; k += 2) {
        e6.push_back(mem.ram.bank[2][k]);
        e7.push_back(mem.ram.bank[2][k + 1]);
    }
    std::vector<int> shown, border;
    runs(e7, 0x80, shown, border);
    ASSERT_GE(shown.size(), 8u);
    for (int n : shown) EXPECT_NEAR(n, 200 * 64 / 25, 1);  // 200 displayed lines
    for (int n : border) EXPECT_NEAR(n, 112 * 64 / 25, 1);  // 112 border lines

    const auto set = std::count_if(e6.begin(), e6.end(), [](uint8_t v) { return v & 0x40; });
    EXPECT_NEAR(static_cast<double>(set) / static_cast<double>(e6.size()), 40.0 / 64.0, 0.02);
    std::vector<int> in_line, outside;
    runs(e6, 0x40, in_line, outside);
    ASSERT_FALSE(outside.empty());
    for (int n : outside) ASSERT_EQ(n, 1);  // 24 cycles: never two samples 25 apart
    for (uint8_t v : e6) ASSERT_EQ(v & ~0x40, 0);
    for (uint8_t v : e7) ASSERT_EQ(v & ~0x80, 0);
}

// A debugger's frames: stopped before an instruction every so often and
// taken up again, the beam the program samples is the one of whole frames.
MC6809_INTERFACE loc_machine_bus{};
int loc_fetches = 0, loc_stops = 0;
void stopping_fetch(int address, uint8_t* buffer) {
    loc_machine_bus.FetchInstr(address, buffer);
    if (++loc_fetches % 397 == 0) {
        ++loc_stops;
        mc6809_StopExec(1);
    }
}

TEST_F(BeamProgram, AStoppedFrameTakenUpAgainSamplesTheSameBeam) {
    run_frames(12);
    const std::vector<uint8_t> whole = mem.ram.bank[2];
    const uint64_t cycles = mc6809_clock();

    // The same run again from a frame's start, stopped within its frames.
    std::fill(mem.ram.bank[2].begin(), mem.ram.bank[2].end(), 0);
    MC6809_REGS r{};
    r.cpu_clock = mb.target_clock;
    mc6809_SetRegs(&r, MC6809_REG_CLOCK);
    to7_ColdReset();
    mc6809_GetInterface(&loc_machine_bus);
    MC6809_INTERFACE stopping = loc_machine_bus;
    stopping.FetchInstr = stopping_fetch;
    mc6809_SetInterface(&stopping);
    int frames = 0, calls = 0;
    while (frames < 12) {
        frames += to7_RunFrame();
        ++calls;
    }
    mc6809_SetInterface(&loc_machine_bus);
    EXPECT_GT(loc_stops, 100);
    EXPECT_EQ(calls, frames + loc_stops) << "each stop ends one call within a frame";
    EXPECT_EQ(mc6809_clock() - r.cpu_clock, cycles);
    EXPECT_EQ(mem.ram.bank[2], whole);
}

class KeysProgram : public program_test {
protected:
    KeysProgram() : program_test("machine_keys") {}
    void TearDown() override {
        to7_InputReset(0, 0);
        THOM.psp_active_joystick = 0;
        program_test::TearDown();
    }
    static std::vector<int> rows() {
        std::vector<int> r;
        for (int a = 0x6100; a < 0x6108; a++) r.push_back(peek(a));
        return r;
    }
};

TEST_F(KeysProgram, RomSeesPressedKeysInTheirRows) {
    run_frames(1);
    EXPECT_EQ(rows(), std::vector<int>(8, 0xFF));
    to7_HandleKeyPress(40, 1);  // A: row 5, bit 5
    run_frames(1);
    EXPECT_EQ(rows(), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xFF}));
    to7_HandleKeyPress(40, 0);
    to7_HandleKeyPress(18, 1);  // !: row 1 with SHIFT
    run_frames(1);
    EXPECT_EQ(rows(), (std::vector<int>{0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_F(KeysProgram, RomSeesJoystickAndFireOnTheExtensionPia) {
    to7_HandleKeyPress(78, 1);  // left
    to7_HandleKeyPress(80, 1);
    run_frames(1);
    EXPECT_EQ(peek(0x6108), 0xFB);
    EXPECT_EQ(peek(0x6109), 0x8F);
    THOM.psp_active_joystick = 1;
    to7_HandleKeyPress(79, 1);  // right on the second stick
    run_frames(1);
    EXPECT_EQ(peek(0x6108), 0x7B);
}

// Typing waits after a reset until the ROM reads the keyboard: the keys
// ROM reads it in every frame, the idle one never does.
TEST_F(KeysProgram, TheKeyboardIsReadyOnceTheRomHasReadItInAFewFramesSinceAReset) {
    for (void (*reset)() : {to7_Reset, to7_ColdReset}) {
        reset();
        EXPECT_FALSE(to7_KeyboardReady());
        run_frames(4);
        EXPECT_FALSE(to7_KeyboardReady());
        run_frames(1);
        EXPECT_TRUE(to7_KeyboardReady());
    }
}

// The debugger's frames count as frames for the keyboard too: else a
// command typed under it would wait for ever.
TEST_F(KeysProgram, FramesRunForTheDebuggerMakeTheKeyboardReadyToo) {
    to7_ColdReset();
    for (int frames = 0; frames < 4;) frames += to7_RunFrame();
    EXPECT_FALSE(to7_KeyboardReady());
    while (to7_RunFrame() == 0) {}
    EXPECT_TRUE(to7_KeyboardReady());
}

class IdleProgram : public program_test {
protected:
    IdleProgram() : program_test("machine_idle") {}
};

TEST_F(IdleProgram, AProgramThatNeverReadsTheKeyboardTakesKeysAfterFiveSeconds) {
    to7_Reset();
    run_frames(249);
    EXPECT_FALSE(to7_KeyboardReady());
    run_frames(1);
    EXPECT_TRUE(to7_KeyboardReady());
}

// The cartridge image cut to a number of banks, loaded before the cold reset.
class CartProgram : public program_test, public ::testing::WithParamInterface<int> {
protected:
    CartProgram() : program_test("machine_cart") {}
    void prepare() override {
        const int banks = GetParam();
        if (banks == 0) return;
        auto image = fixture("machine_cartridge.m7");
        image.resize(static_cast<size_t>(banks) * 16384);
        write_file(dir.file("cart.m7"), image);
        ASSERT_EQ(to7_LoadMemo7(dir.file("cart.m7").c_str()), 2) << to7_error_msg;
    }
};

TEST_P(CartProgram, WritesSelectLoadedBanksOnly) {
    // Markers seen after selecting banks 0, 1, 2, 3, writing $2001, selecting 0.
    const std::vector<std::vector<int>> expected = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
        {0xB0, 0xB1, 0xB0, 0xB1, 0xB1, 0xB0},
        {0xB0, 0xB1, 0xB2, 0xB2, 0xB2, 0xB0},  // bank 3 was not loaded
        {0xB0, 0xB1, 0xB2, 0xB3, 0xB3, 0xB0},
    };
    run_frames(1);
    ASSERT_EQ(peek(0x6110), 0xA5);
    std::vector<int> seen;
    for (int a = 0x6100; a < 0x6106; a++) seen.push_back(peek(a));
    EXPECT_EQ(seen, expected[static_cast<size_t>(GetParam())]);
    // With two banks or more the cartridge's own code hopped to bank 1 and back.
    const bool hopped = GetParam() >= 2;
    EXPECT_EQ(peek(0x6120), hopped ? 0xB1 : 0x00);
    EXPECT_EQ(peek(0x6121), hopped ? 0xB0 : 0x00);
}

INSTANTIATE_TEST_SUITE_P(Banks, CartProgram, ::testing::Values(0, 1, 2, 3, 4));

TEST(CartridgeLabel, ComesFromTheAssembledImage) {
    scratch_dir dir;
    write_file(dir.file("to770.rom"), idle_rom());
    ASSERT_EQ(to7_Init(DISK_CTRL_NONE), 1);
    write_file(dir.file("c.m7"), fixture("machine_cartridge.m7"));
    EXPECT_EQ(to7_LoadMemo7(dir.file("c.m7").c_str()), 2);
    EXPECT_STREQ(to7_GetMemo7Label(), "TEST CARTRIDGE           ");
    to7_Exit();
}

class TrapsProgram : public program_test {
protected:
    TrapsProgram() : program_test("machine_traps") {}
};

TEST_F(TrapsProgram, ServicesRunAndUnknownTrapsAreNoOperations) {
    to7_HandleMouseMotion(0x1234, 0x00C8);
    run_frames(1);
    to7_HandleMouseMotion(0, 0);
    EXPECT_EQ(peek(0x6100), 0x02);  // planted bytes as the processor reads them
    EXPECT_EQ(peek(0x6101), 0x39);
    EXPECT_EQ(peek(0x6102), 0x02);
    EXPECT_EQ(peek(0x6103), 0x39);
    EXPECT_EQ(peek(0x6104), 0x5A);  // went on after the trap byte in ROM
    EXPECT_EQ(peek(0x6105) & 0x01, 0);  // light pen: carry cleared...
    EXPECT_EQ(peek(0x6106) * 256 + peek(0x6107), 0x1234);  // ...X and Y set
    EXPECT_EQ(peek(0x6108) * 256 + peek(0x6109), 0x00C8);
    EXPECT_EQ(peek(0x610A), 0x26);  // shifted code translated, branch taken
    EXPECT_EQ(peek(0x610B), 0xEE);  // untouched code, branch not taken
    EXPECT_EQ(peek(0x610F), 0xA5);  // came back from the trap in RAM
}

}  // namespace
}  // namespace machine_test
