// ROM service traps: opcode $02 planted in the monitor ROM.
#pragma once

#include "cpu/mc6809.h"

inline constexpr uint8_t TO7_TRAP_OPCODE = 0x02;

// Dispatches on regs->pc (the address after the trap byte); returns the
// opcode the processor then executes in place of the trap.
int BiosCall(MC6809_REGS* regs);

// The media services the machine calls, filled in by the media as the
// program starts; an entry left empty does nothing.
struct to7_media_services {
    void (*init_disk)();  // plants the disk controller's traps
    void (*init_k7)();    // plants the cassette trap
    void (*rewind_k7)();  // the warm reset's tape counter back to 0
    // The disk controller's entry points and the cassette's byte routine.
    void (*reset_disk_ctrl)(MC6809_REGS* regs);
    void (*disk_nop)(MC6809_REGS* regs);
    void (*read_sector)(MC6809_REGS* regs);
    void (*write_sector)(MC6809_REGS* regs);
    void (*format_drive)(MC6809_REGS* regs);
    void (*k7_byte)(MC6809_REGS* regs);
};
extern to7_media_services to7_media;
void to7_SetMediaServices(const to7_media_services& services);
