// Building, failing to build, resetting and stepping the machine.
#include <cstring>
#include <map>
#include <string>

#include "fixture.h"
#include "machine/registers.h"

namespace machine_test {
namespace {

// ErrorMessage returns 0, the same value to7_Init gives on failure. In these literals a hex escape
// swallows every hex digit after it, so a text with a letter from a to f right after the accent
// would have to be split in two.
TEST(ErrorMessage, TextsAreTheFrenchOnesInLatin1) {
    const std::map<int, std::string> expected = {
        {ERR_MULTIPLE_INIT, "Erreur: initialisation multiple de l'\xE9mulateur."},
        {ERR_ALLOC, "Erreur: allocation d'espace impossible."},
        {ERR_FILE_NOT_FOUND, "Erreur: impossible de trouver "},
        {ERR_OPEN, "Erreur: ouverture impossible."},
        {ERR_BAD_FORMAT, "Erreur: mauvais format de fichier."},
        {ERR_UNSUPPORTED_DEVICE, "Erreur: p\xE9riph\xE9rique non support\xE9."},
    };
    for (const auto& [code, text] : expected) {
        EXPECT_EQ(ErrorMessage(code, nullptr), 0);
        EXPECT_EQ(std::string(to7_error_msg), text) << "code " << code;
    }
}

// The terminal gets UTF-8; every Latin-1 letter becomes its two bytes.
TEST(ErrorMessage, TerminalTextIsUtf8) {
    ErrorMessage(ERR_UNSUPPORTED_DEVICE, nullptr);
    // 0xE9 splits into its top two bits and low six: 0xC0 + 3 is 0xC3 and 0x80 + 0x29 is 0xA9. The
    // \xA0 and \xFF line below covers both lead bytes, 0xC2 and 0xC3.
    EXPECT_EQ(to7_latin1_to_utf8(to7_error_msg), "Erreur: p\xC3\xA9riph\xC3\xA9rique non support\xC3\xA9.");
    EXPECT_EQ(to7_latin1_to_utf8("plain ASCII"), "plain ASCII");
    EXPECT_EQ(to7_latin1_to_utf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
    EXPECT_EQ(to7_latin1_to_utf8(""), "");
}

TEST(ErrorMessage, AppendsTheExtraTextAndCutsItToTheBuffer) {
    ErrorMessage(ERR_FILE_NOT_FOUND, "to770.rom");
    EXPECT_STREQ(to7_error_msg, "Erreur: impossible de trouver to770.rom");

    const std::string long_name(300, 'x');
    ErrorMessage(ERR_FILE_NOT_FOUND, long_name.c_str());
    // The prefix is 30 characters, so 330 are asked for; the text must stop one short of the
    // buffer size to leave room for the final zero.
    ASSERT_EQ(std::strlen(to7_error_msg), static_cast<size_t>(TO7_ERROR_MSG_SIZE - 1));
    EXPECT_EQ(std::string(to7_error_msg).substr(0, 30), "Erreur: impossible de trouver ");
    EXPECT_EQ(to7_error_msg[TO7_ERROR_MSG_SIZE - 2], 'x');
}

TEST(ErrorMessage, UsesARegisteredTableUntilItIsRemoved) {
    // Entries are found by error code, so their order matters. "missing " ends in a space because
    // the extra text is appended directly.
    const char* const english[TO7_ERROR_COUNT] = {"twice", "memory", "missing ", "open", "format", "device"};
    to7_RegisterErrorTable(english);
    ErrorMessage(ERR_FILE_NOT_FOUND, "a.rom");
    EXPECT_STREQ(to7_error_msg, "missing a.rom");
    // The registered table stays in force across tests, so it has to be removed or later checks of
    // the French texts would fail.
    to7_RegisterErrorTable(nullptr);
    ErrorMessage(ERR_OPEN, nullptr);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
}

// The two flags say which ROM files exist before the build, and message is the whole text
// expected, file name included.
struct init_failure {
    const char* name;
    bool system_rom;
    bool ctrl_rom;
    int controller;
    const char* message;
};

TEST(Init, FailuresReportTheirCauseAndLeaveNothingBuilt) {
    const init_failure cases[] = {
        {"no system ROM", false, true, DISK_CTRL_NONE, "Erreur: impossible de trouver to770.rom"},
        {"no system ROM, controller", false, true, DISK_CTRL_ROM, "Erreur: impossible de trouver to770.rom"},
        {"no controller ROM", true, false, DISK_CTRL_ROM, "Erreur: impossible de trouver cd90-640.rom"},
        {"unknown controller", true, true, 7, "Erreur: p\xE9riph\xE9rique non support\xE9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, entered as the working directory, so a ROM written for
        // one case cannot be found by the next.
        scratch_dir dir;
        if (c.system_rom) write_file(dir.file("to770.rom"), idle_rom());
        if (c.ctrl_rom) write_file(dir.file("cd90-640.rom"), std::vector<uint8_t>(2048, 0x11));
        EXPECT_EQ(to7_Init(c.controller), 0);
        EXPECT_STREQ(to7_error_msg, c.message);
        EXPECT_EQ(to7_alive, 0);
        // A failed build may be retried, as the program does with no controller.
        write_file(dir.file("to770.rom"), idle_rom());
        // A failed build that stayed alive would be refused here as a multiple initialisation.
        EXPECT_EQ(to7_Init(DISK_CTRL_NONE), 1) << to7_error_msg;
        to7_Exit();
        EXPECT_EQ(to7_alive, 0);
    }
}

// Bank 0 of the monitor starts at $E000: the controller ROM has the first 0x800 bytes and the
// system ROM starts at 0x800. Of the 3000 bytes, 952 would spill into the system ROM if the copy
// were not limited. The machine is never reset here, as the short ROM leaves its reset vector at
// zero.
TEST(Init, RomFilesFillTheirAreasOnlyAndShortFilesLeaveZeros) {
    scratch_dir dir;
    write_file(dir.file("cd90-640.rom"), std::vector<uint8_t>(3000, 0x11));  // longer than its area
    write_file(dir.file("to770.rom"), std::vector<uint8_t>(100, 0x22));      // shorter than its area
    ASSERT_EQ(to7_Init(DISK_CTRL_ROM), 1) << to7_error_msg;
    const auto& monitor = mem.mon.bank[0];
    EXPECT_EQ(monitor[0x000], 0x11);
    EXPECT_EQ(monitor[0x7FF], 0x11);
    EXPECT_EQ(monitor[0x12E], 0x02);  // a disk trap over the controller ROM
    EXPECT_EQ(monitor[0x800], 0x22);
    EXPECT_EQ(monitor[0x800 + 99], 0x22);
    EXPECT_EQ(monitor[0x800 + 100], 0x00);
    EXPECT_EQ(monitor[0x1FFE], 0x00);
    to7_Exit();
}

class Lifecycle : public machine_test {};

TEST_F(Lifecycle, SecondInitFailsAndKeepsTheFirstMachine) {
    // A mark in RAM: if the refused build had cleared or replaced the memory, 0x42 would be gone.
    write(0x6100, 0x42);
    EXPECT_EQ(to7_Init(DISK_CTRL_NONE), 0);
    EXPECT_STREQ(to7_error_msg, "Erreur: initialisation multiple de l'\xE9mulateur.");
    EXPECT_EQ(to7_alive, 1);
    EXPECT_EQ(read(0x6100), 0x42);
}

// SetUp ends with a cold reset and runs no instruction, so the program counter still holds the
// vector, and 0x1A is the first byte of the idle ROM.
TEST_F(Lifecycle, ColdResetStartsAtTheResetVectorOfTheRom) {
    MC6809_REGS regs{};
    mc6809_GetRegs(&regs);
    EXPECT_EQ(regs.pc, 0xE800);
    EXPECT_EQ(read(0xE800), 0x1A);
}

// Each trap byte 0x02 is followed by 0x39, an RTS, except at $E347, where a BRA with offset 0x21
// leads on to $E36B.
TEST_F(Lifecycle, WithoutControllerRomTheLowMonitorAreaHoldsOnlyTheDiskTraps) {
    // The disk traps and what follows them; everything else reads zero.
    const std::map<int, int> planted = {
        {0xE12E, 0x02}, {0xE12F, 0x39}, {0xE17D, 0x02}, {0xE17E, 0x39}, {0xE202, 0x02}, {0xE203, 0x39},
        {0xE23F, 0x02}, {0xE240, 0x39}, {0xE30C, 0x02}, {0xE30D, 0x39}, {0xE347, 0x02}, {0xE348, 0x20},
        {0xE349, 0x21},
    };
    // Stops at $E7C0, where reads would reach device registers instead of memory.
    for (int a = 0xE000; a < 0xE7C0; a++) {
        const auto it = planted.find(a);
        ASSERT_EQ(read(a), it == planted.end() ? 0 : it->second) << std::hex << a;
    }
}

TEST_F(Lifecycle, ColdResetClearsThreeMonitorBytesAndWarmResetKeepsThem) {
    // $60D0 and $6100 sit right beside the cleared bytes and catch a clear that runs too wide. The
    // warm reset has to be tried first, since the cold one destroys the marks.
    for (int a : {0x60D1, 0x60FE, 0x60FF, 0x60D0, 0x6100}) write(a, 0x5A);
    to7_Reset();
    for (int a : {0x60D1, 0x60FE, 0x60FF, 0x60D0, 0x6100}) EXPECT_EQ(read(a), 0x5A) << std::hex << a;
    to7_ColdReset();
    for (int a : {0x60D1, 0x60FE, 0x60FF}) EXPECT_EQ(read(a), 0) << std::hex << a;
    for (int a : {0x60D0, 0x6100}) EXPECT_EQ(read(a), 0x5A) << std::hex << a;
}

TEST_F(Lifecycle, ColdResetRestoresPagesAndRegisters) {
    write(0xE7C2, 0xFF);
    write(0xE7C3, 0x00);  // colour page
    // While control bit 2 is clear, $E7C9 is the direction register. Setting the bit through $E7CB
    // makes the next write to the same address reach the output lines, so these three writes must
    // keep their order.
    write(0xE7C9, 0xFF);  // port B direction
    write(0xE7CB, 0x04);
    write(0xE7C9, 0xD8);  // data bank 7
    write(0xA000, 0x77);
    to7_ColdReset();
    EXPECT_EQ(read(0xE7C3), 0x81);
    EXPECT_EQ(read(0xE7C8), 0);  // control bit 2 clear: the direction register
    EXPECT_EQ(read(0xE7CE), 0xC0);
    EXPECT_EQ(read(0xE7CF), 0xC0);
    EXPECT_EQ(mempager.screen.page, 1);
    EXPECT_EQ(mempager.data.page, 2);
    // The cold reset changes the mapping, not the contents: $A000 now shows another bank, while
    // 0x77 is still in bank 7.
    EXPECT_EQ(peek(0xA000), 0);
    EXPECT_EQ(mem.ram.bank[7][0], 0x77);
}

// The target moves by whole frames even when the processor runs past it, so the overshoot of one
// frame does not add up over the next ones.
TEST_F(Lifecycle, FramesAdvanceTheSliceTargetByExactlyOneFrame) {
    const uint64_t start = mb.target_clock;
    run_frames(3);
    EXPECT_EQ(mb.target_clock - start, 3u * TO7_CYCLES_PER_FRAME);
    // The processor stops at most one instruction past the target.
    EXPECT_GE(mc6809_clock(), mb.target_clock);
    // The idle loop is a BRA of 3 cycles, well within the margin of 8.
    EXPECT_LT(mc6809_clock(), mb.target_clock + 8);
    EXPECT_EQ(lga.reg_e6, 0);
    EXPECT_EQ(lga.reg_e7, 0);
}

}  // namespace
}  // namespace machine_test
