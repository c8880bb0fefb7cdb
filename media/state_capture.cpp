// The running machine into a saved-state record, and a checked record back
// into the machine.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "machine/crc32.h"
#include "machine/registers.h"
#include "machine/sound.h"
#include "machine/timer.h"
#include "media/drives.h"
#include "media/state_record.h"

namespace {

// Either hook may stay null. Capture then records a default to7_typing, and apply leaves the
// typing as it is.
to7_typing (*typing_get)() = nullptr;
void (*typing_set)(const to7_typing&) = nullptr;

// The order must match the PAGE_ enum: pages are saved and restored by position alone, so swapping
// two entries would exchange their page numbers.
std::array<mempager_area*, PAGE_COUNT> areas() {
    return {&mempager.cart, &mempager.screen, &mempager.system, &mempager.data, &mempager.mon};
}

}  // namespace

void to7_SetTypingHooks(to7_typing (*get)(), void (*set)(const to7_typing&)) {
    typing_get = get;
    typing_set = set;
}

uint32_t state_rom_crc() {
    const auto& bank = mem.mon.bank[0];
    return to7_Crc32(bank.data(), bank.size());
}

// The bank count is hashed first and each bank carries on from the result so far. With no
// cartridge the value is the checksum of the single byte 0.
uint32_t state_cart_crc() {
    const uint8_t count = static_cast<uint8_t>(mem.cart.nbank);
    uint32_t crc = to7_Crc32(&count, 1);
    for (int i = 0; i < mem.cart.nbank; ++i)
        crc = to7_Crc32(mem.cart.bank[i].data(), mem.cart.bank[i].size(), crc);
    return crc;
}

void state_capture(machine_state* s) {
    s->rom_crc = state_rom_crc();
    s->cart_crc = state_cart_crc();
    mc6809_GetRegs(&s->regs);
    s->irq = mc6809_irq ? 1 : 0;
    s->target_clock = mb.target_clock;
    const auto a = areas();
    for (int i = 0; i < PAGE_COUNT; ++i)
        s->pages[i] = a[i]->page;
    s->pia_int = pia_int;
    s->pia_ext = pia_ext;
    s->mc6846 = mc6846;
    s->lga = lga;
    std::copy(std::begin(disk_ctrl), std::end(disk_ctrl), s->disk_ctrl.begin());
    GetKeyboardState(&s->keyboard);
    s->sound_level = to7_GetSoundLevel();
    to7_GetK7State(&s->k7);
    // Without an identity both fields are set to zero, so the record cannot keep leftover values
    // from an earlier use.
    if (!to7_GetK7Identity(&s->k7_crc, &s->k7_length)) {
        s->k7_crc = 0;
        s->k7_length = 0;
    }
    for (int d = 0; d < DISK_DRIVES; ++d)
        s->drives[d] = {disk[d].kind, disk[d].mode, disk_path[d]};
    for (int b = 0; b < TO7_RAM_BANKS; ++b)
        s->ram[b] = mem.ram.bank[b];
    s->typing = typing_get ? typing_get() : to7_typing{};
}

void state_apply(const machine_state& s, k7_tape tape) {
    // Copies into the banks' existing storage, so a saved bank must not be longer than the
    // machine's own.
    for (int b = 0; b < TO7_RAM_BANKS; ++b)
        std::copy(s.ram[b].begin(), s.ram[b].end(), mem.ram.bank[b].begin());
    const auto a = areas();
    for (int i = 0; i < PAGE_COUNT; ++i) {
        a[i]->page = s.pages[i];
        // Runs after each page change, when the RAM banks already hold the saved contents.
        a[i]->update();
    }
    pia_int = s.pia_int;
    pia_ext = s.pia_ext;
    mc6846 = s.mc6846;
    // The assignment above also overwrote the callback with the record's, which is not part of the
    // saved state.
    mc6846.callback = TimerCallback;
    lga = s.lga;
    std::copy(s.disk_ctrl.begin(), s.disk_ctrl.end(), std::begin(disk_ctrl));
    mb.target_clock = s.target_clock;

    // The mask covers the registers and the clock but not the timer, which is armed separately
    // once the clock is in place.
    mc6809_SetRegs(&s.regs, MC6809_REG_CC | MC6809_REG_DP | MC6809_REG_A | MC6809_REG_B | MC6809_REG_X |
                                MC6809_REG_Y | MC6809_REG_U | MC6809_REG_S | MC6809_REG_PC | MC6809_REG_CLOCK);
    // Disarmed or not, the processor's one timer belongs to the MC6846.
    mc6809_SetTimer(s.regs.cpu_timer, TimerCallback, &mc6846);
    mc6809_SetIrq(s.irq);

    SetKeyboardState(s.keyboard);
    to7_SetSoundLevel(s.sound_level);
    to7_SetK7State(s.k7, std::move(tape));
    for (int d = 0; d < DISK_DRIVES; ++d) {
        disk[d].kind = s.drives[d].kind;
        disk[d].mode = s.drives[d].mode;
        disk_path[d] = s.drives[d].name;
        // filename is a fixed array, so a longer name is cut there; disk_path keeps it whole.
        std::snprintf(disk[d].filename, sizeof disk[d].filename, "%s", s.drives[d].name.c_str());
        if (disk[d].kind == DISK_IMAGE)
            disk_choose_layout(d);
    }
    // The picture as the video RAM and the border register now make it.
    RedrawScreen();
    UpdateBorderColor();
    // Last, so that the host sees the loaded machine's clock and keys.
    if (typing_set)
        typing_set(s.typing);
}
