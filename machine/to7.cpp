#include "machine/to7.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "cpu/mc6809.h"
#include "machine/bios.h"
#include "machine/file.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/registers.h"
#include "machine/timer.h"

int to7_alive = 0;
mb_t mb;

namespace {

constexpr int kCtrlRomSize = 2048;
constexpr int kTopBorderLines = 56;
constexpr int kDisplayedLines = 200;
constexpr int kBottomBorderLines = 56;
static_assert(kTopBorderLines + kDisplayedLines + kBottomBorderLines == TO7_LINES_PER_FRAME);

// The three slices of a line; the middle one is the displayed part.
constexpr int kLeftSlice = 12;
constexpr int kDisplayedSlice = 40;
constexpr int kRightSlice = 12;
static_assert(kLeftSlice + kDisplayedSlice + kRightSlice == TO7_CYCLES_PER_LINE);

constexpr int kInLine = 0x40;     // $E7E6 bit 6
constexpr int kInDisplay = 0x80;  // $E7E7 bit 7

bool exit_registered = false;

void release_memory() {
    for (auto& bank : mem.ram.bank) std::vector<uint8_t>().swap(bank);
    for (auto& bank : mem.mon.bank) std::vector<uint8_t>().swap(bank);
    for (auto& bank : mem.cart.bank) std::vector<uint8_t>().swap(bank);
    mem.cart.nbank = 0;
    for (auto& s : mempager.segment) s = nullptr;
}

// Reads up to `size` bytes of `name` into `dest`; a short file is not an error.
int load_rom(const char* name, uint8_t* dest, size_t size) {
    to7_open_failure why{};
    to7_file file = to7_open_regular(name, "rb", &why);
    if (!file) return to7_open_error(why, ERR_FILE_NOT_FOUND, name);
    std::fread(dest, 1, size, file.get());
    return 1;
}

int fail(int result) {
    release_memory();
    return result;
}

inline void run_slice(int cycles) {
    mb.target_clock += static_cast<uint64_t>(cycles);
    mc6809_TimeExec(mb.target_clock);
}

void run_lines(int lines) {
    for (int i = 0; i < lines; i++) {
        run_slice(kLeftSlice);
        lga.reg_e6 |= kInLine;
        run_slice(kDisplayedSlice);
        lga.reg_e6 &= ~kInLine;
        run_slice(kRightSlice);
    }
}

void reset_pia(pia_port& p, int cr, int idr) { p = {cr, 0, 0, idr}; }

// The slice that starts at a cycle of the frame, with the gate array's bits
// set as to7_DoFrame sets them before it; the frame's slices start only at
// these places.
int start_slice(int position) {
    const int line = position / TO7_CYCLES_PER_LINE;
    switch (position % TO7_CYCLES_PER_LINE) {
    case 0:
        if (line == kTopBorderLines)
            lga.reg_e7 |= kInDisplay;
        else if (line == kTopBorderLines + kDisplayedLines)
            lga.reg_e7 &= ~kInDisplay;
        return kLeftSlice;
    case kLeftSlice:
        lga.reg_e6 |= kInLine;
        return kDisplayedSlice;
    default:
        lga.reg_e6 &= ~kInLine;
        return kRightSlice;
    }
}

int frame_position() { return static_cast<int>(mb.target_clock % TO7_CYCLES_PER_FRAME); }

}  // namespace

int to7_Init(int controller) {
    if (to7_alive) return ErrorMessage(ERR_MULTIPLE_INIT, nullptr);
    if (!InitHardware(controller)) return 0;

    try {
        for (auto& bank : mem.ram.bank) bank.assign(static_cast<size_t>(mem.ram.size), 0);
        for (auto& bank : mem.mon.bank) bank.assign(static_cast<size_t>(mem.mon.size), 0);
    } catch (const std::bad_alloc&) {
        return fail(ErrorMessage(ERR_ALLOC, nullptr));
    }

    uint8_t* monitor = mem.mon.bank[0].data();
    if (mem.mon.ctrl_rom_file[0][0] && !load_rom(mem.mon.ctrl_rom_file[0], monitor, kCtrlRomSize)) return fail(0);
    if (!load_rom(mem.mon.system_rom_file[0], monitor + kCtrlRomSize, static_cast<size_t>(mem.mon.size - kCtrlRomSize)))
        return fail(0);

    // Each plants its traps into the monitor bank just loaded.
    InitKeyboard();
    InitMouse();
    if (to7_media.init_disk) to7_media.init_disk();
    if (to7_media.init_k7) to7_media.init_k7();

    to7_alive = 1;
    if (!exit_registered) {
        std::atexit(to7_Exit);
        exit_registered = true;
    }
    return 1;
}

void to7_Exit() {
    if (!to7_alive) return;
    release_memory();
    to7_alive = 0;
}

void to7_Reset() {
    mc6809_Reset();
    KeyboardRestart();
    if (to7_media.rewind_k7) to7_media.rewind_k7();
}

void to7_ColdReset() {
    mc6846_Init(&mc6846, 0, 0x81, 0x7D);
    SetNoCapsLed(0);

    reset_pia(pia_int.porta, 0, 0xFF);
    reset_pia(pia_int.portb, 0, 0xFC);
    reset_pia(pia_ext.porta, 0xC0, 0xFF);
    reset_pia(pia_ext.portb, 0xC0, 0xCF);

    mempager.cart.page = 0;
    mempager.cart.update();
    mempager.screen.page = 1;
    mempager.screen.update();
    mempager.system.page = 1;
    mempager.system.update();
    mempager.data.page = 2;
    mempager.data.update();
    mempager.mon.page = 0;
    mempager.mon.update();

    for (int& word : disk_ctrl) word = 0;
    lga = {};

    // Work bytes of the monitor that only a cold start clears.
    for (int address : {0x60D1, 0x60FE, 0x60FF}) mempager.segment[address >> 12][address & 0xFFF] = 0;

    mc6809_Reset();
    KeyboardRestart();
}

void to7_InputReset(int mask, int value) {
    ResetKeyboard(mask, value);
    ResetMouse();
}

namespace {

int run_frame_slices() {
    // A slice the processor was stopped in is finished first.
    if (mc6809_clock() < mb.target_clock) {
        mc6809_TimeExec(mb.target_clock);
        const bool stopped = mc6809_TakeStop();
        if (mc6809_clock() < mb.target_clock)
            return 0;
        if (frame_position() == 0)
            return 1;
        if (stopped)
            return 0;
    }
    do {
        run_slice(start_slice(frame_position()));
        if (mc6809_TakeStop())
            return mc6809_clock() >= mb.target_clock && frame_position() == 0 ? 1 : 0;
    } while (frame_position() != 0);
    return 1;
}

}  // namespace

int to7_RunFrame() {
    const int complete = run_frame_slices();
    if (complete) KeyboardEndFrame();
    return complete;
}

// Flattened so the slice loop keeps the processor's step loop inlined when
// the build links with link-time optimisation.
[[gnu::flatten]] void to7_DoFrame() {
    run_lines(kTopBorderLines);
    lga.reg_e7 |= kInDisplay;
    run_lines(kDisplayedLines);
    lga.reg_e7 &= ~kInDisplay;
    run_lines(kBottomBorderLines);
    KeyboardEndFrame();
}
