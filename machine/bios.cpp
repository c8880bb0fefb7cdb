#include "machine/bios.h"

#include "machine/keyboard.h"

to7_media_services to7_media{};

void to7_SetMediaServices(const to7_media_services& services) { to7_media = services; }

namespace {

constexpr int kBranchIfPlus = 0x2A;  // the instruction the shifted-key trap replaced
constexpr int kNop = 0x12;

// Through the media's table, which may be empty.
template <void (*to7_media_services::*Service)(MC6809_REGS*)>
void media_service(MC6809_REGS* regs) {
    if (to7_media.*Service) (to7_media.*Service)(regs);
}

struct trap {
    int pc;  // address after the trap byte
    void (*service)(MC6809_REGS*);
};

// Where each trap byte is planted: see InitDisk, InitK7, InitKeyboard, InitMouse.
constexpr trap trap_table[] = {
    {0xE12F, media_service<&to7_media_services::reset_disk_ctrl>},
    {0xE17E, media_service<&to7_media_services::write_sector>},
    {0xE203, media_service<&to7_media_services::read_sector>},
    {0xE240, media_service<&to7_media_services::disk_nop>},
    {0xE30D, media_service<&to7_media_services::disk_nop>},
    {0xE348, media_service<&to7_media_services::format_drive>},
    {0xF07D, media_service<&to7_media_services::k7_byte>},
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
