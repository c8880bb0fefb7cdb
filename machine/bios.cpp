#include "machine/bios.h"

#include "machine/keyboard.h"
#include "media/disk.h"
#include "media/k7.h"

namespace {

constexpr int kBranchIfPlus = 0x2A;  // the instruction the shifted-key trap replaced
constexpr int kNop = 0x12;

struct trap {
    int pc;  // address after the trap byte
    void (*service)(MC6809_REGS*);
};

// Where each trap byte is planted: see InitDisk, InitK7, InitKeyboard, InitMouse.
constexpr trap trap_table[] = {
    {0xE12F, ResetDiskCtrl},
    {0xE17E, WriteSector},
    {0xE203, ReadSector},
    {0xE240, DiskNop},
    {0xE30D, DiskNop},
    {0xE348, FormatDrive},
    {0xF07D, [](MC6809_REGS* r) { DoK7Stuff(&r->br, &r->cc); }},
    {0xF1F3, [](MC6809_REGS* r) { DoKeyShift(&r->br, &r->cc); }},
    {0xFBD4, [](MC6809_REGS* r) { GetLightpen(&r->xr, &r->yr, &r->cc); }},
};

constexpr int kKeyShiftPc = 0xF1F3;

}  // namespace

int BiosCall(MC6809_REGS* regs) {
    for (const trap& t : trap_table) {
        if (t.pc != regs->pc) continue;
        t.service(regs);
        return t.pc == kKeyShiftPc ? kBranchIfPlus : kNop;
    }
    // A trap byte anywhere else is a one-byte no-operation.
    return kNop;
}
