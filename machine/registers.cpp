/*
 * Turns processor accesses to the device addresses into state changes and their side effects: a
 * port write can swap the video page, switch the data bank, latch a keyboard row or emit a sound
 * level. The register records are globals shared with the rest of the machine. A page number goes
 * into mempager before the matching update callback re-points the segments, so InitHardware must
 * have installed those callbacks before the first port write.
 */
#include "machine/registers.h"

#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/sound.h"
#include "machine/timer.h"
#include "machine/video.h"

int disk_ctrl[6];
pia_t pia_int;
pia_t pia_ext;
mc6846_t mc6846;
lga_t lga;

namespace {

constexpr int kBuzzerOutput = 0x30;  // CRC bits 4 and 5: CP2 is an output

// Data RAM bank selected by system PIA port B AND $F8; -1 keeps the bank.
constexpr int data_bank_for(int bits) {
    switch (bits) {
        case 0xF0: return 2;
        case 0xE8: return 3;
        case 0x18: return 4;
        case 0x98: return 5;
        case 0x58: return 6;
        case 0xD8: return 7;
        default: return -1;
    }
}

// Output lines come from odr, input lines from idr. With ddr 0xF0, odr 0xA5 and idr 0x3C the
// result is 0xA0 | 0x0C = 0xAC.
int pia_lines(const pia_port& p) { return ((p.ddr & p.odr) | (~p.ddr & p.idr)) & 0xFF; }

int pia_read(const pia_port& p) { return (p.cr & 0x04) ? pia_lines(p) : p.ddr; }

void pia_store(pia_port& p, int value) {
    if (p.cr & 0x04)
        p.odr = value;
    else
        p.ddr = value;
}

// The edge bit is compared before crc is overwritten. The interrupt update may run with the old
// crc because the CP1 flag is already clear, so its enable bit no longer matters.
void write_crc(int value) {
    if ((value ^ mc6846.crc) & 0x02) {
        mc6846.csr &= ~0x02;
        mc6846_UpdateIrq(&mc6846);
    }
    mc6846.crc = ControlWrite(mc6846.crc, value);
    if ((mc6846.crc & kBuzzerOutput) == kBuzzerOutput)
        to7_PutSoundByte(mc6809_clock(), (mc6846.crc & 0x08) ? 0 : 128);
}

// Only lines that are both outputs and writable take the new value; the others keep their old
// bits.
void write_prc(int value) {
    const int m = mc6846.ddrc & mc6846.prc_write_mask;
    mc6846.prc = (mc6846.prc & ~m) | (value & m);
    mempager.screen.page = mc6846.prc & 1;
    mempager.screen.update();
    SetNoCapsLed(mc6846.prc & 8);
    UpdateBorderColor();
}

// Lines are recomputed even after a direction write, since that changes them too. Lines of 0xF3
// select row 3 and, through 0xF0, bank 2.
void write_system_port_b(int value) {
    pia_store(pia_int.portb, value);
    const int b = pia_lines(pia_int.portb);
    // The row is copied only here: a key changing later shows at the next select.
    pia_int.porta.idr = key_row[b & 7];
    const int bank = data_bank_for(b & 0xF8);
    if (bank >= 0) mempager.data.page = bank;
    mempager.data.update();
}

void write_extension_port_b(int value) {
    pia_store(pia_ext.portb, value);
    // Six bits scaled by 4 give levels from 0 to 252, which fit a byte.
    to7_PutSoundByte(mc6809_clock(), (pia_lines(pia_ext.portb) & 0x3F) * 4);
}

}  // namespace

// Bit 2 clear adds 8: prc 0x10 gives colour 9, 0x14 gives colour 1.
void UpdateBorderColor() { to7_SetBorderColor(((mc6846.prc >> 4) & 7) + ((mc6846.prc & 4) ? 0 : 8)); }

// Bits 6-7 always keep their old value. When bits 4 and 5 are both clear in the new value, bit 3
// is kept as well: old 0x08 with value 0x04 gives 0x0C, while value 0x34 gives 0x34.
int ControlWrite(int old_value, int value) {
    if (value & 0x30) return (old_value & 0xC0) | (value & 0x3F);
    return (old_value & 0xC8) | (value & 0x37);
}

// Call this after changing a flag or an enable bit, or bit 7 and the processor's line go stale.
void mc6846_UpdateIrq(mc6846_t* m) {
    const bool on = ((m->csr & 0x01) && (m->tcr & 0x40)) || ((m->csr & 0x02) && (m->crc & 0x01));
    if (on)
        m->csr |= 0x80;
    else
        m->csr &= ~0x80;
    mc6809_SetIrq(on ? 1 : 0);
}

int GetDeviceRegister(int address) {
    switch (address) {
        case 0xE7C0:
        case 0xE7C4: return mc6846.csr;
        case 0xE7C1: return mc6846.crc;
        case 0xE7C2: return mc6846.ddrc;
        case 0xE7C3: return mc6846.prc;
        case 0xE7C5: return mc6846.tcr;
        case 0xE7C6: return mc6846_ReadCountHigh(&mc6846);
        case 0xE7C7: return mc6846_ReadCountLow(&mc6846);
        case 0xE7C8:
            KeyboardRowRead();
            return pia_read(pia_int.porta);
        case 0xE7C9: return pia_read(pia_int.portb);
        case 0xE7CA: return pia_int.porta.cr;
        case 0xE7CB: return pia_int.portb.cr;
        case 0xE7CC: return pia_read(pia_ext.porta);
        case 0xE7CD: return pia_read(pia_ext.portb);
        case 0xE7CE: return pia_ext.porta.cr;
        case 0xE7CF: return pia_ext.portb.cr;
        case 0xE7D0:
        case 0xE7D1:
        case 0xE7D2:
        // $E7D0-$E7D3 read entries 1 to 4.
        case 0xE7D3: return disk_ctrl[address - 0xE7D0 + 1] & 0xFF;
        case 0xE7D4:
        case 0xE7D5:
        case 0xE7D6:
        case 0xE7D7: return 0;
        case 0xE7D8: return disk_ctrl[5] & 0xFF;
        case 0xE7E4: return lga.reg_e4 & 0xFF;
        case 0xE7E5: return lga.reg_e5 & 0xFF;
        case 0xE7E6: return lga.reg_e6 & 0xFF;
        case 0xE7E7: return lga.reg_e7 & 0xFF;
        // Negative, so it cannot be mistaken for a register byte; load_register then reads the
        // mapped memory instead.
        default: return -1;
    }
}

void SetDeviceRegister(int address, int value) {
    value &= 0xFF;
    switch (address) {
        case 0xE7C1: write_crc(value); break;
        case 0xE7C2: mc6846.ddrc = value; break;
        case 0xE7C3: write_prc(value); break;
        case 0xE7C5: mc6846_WriteControl(&mc6846, value); break;
        case 0xE7C6: mc6846_WriteLatchHigh(&mc6846, value); break;
        case 0xE7C7: mc6846_WriteLatchLow(&mc6846, value); break;
        case 0xE7C8: pia_store(pia_int.porta, value); break;
        case 0xE7C9: write_system_port_b(value); break;
        case 0xE7CA: pia_int.porta.cr = ControlWrite(pia_int.porta.cr, value); break;
        case 0xE7CB: pia_int.portb.cr = ControlWrite(pia_int.portb.cr, value); break;
        case 0xE7CC: pia_store(pia_ext.porta, value); break;
        case 0xE7CD: write_extension_port_b(value); break;
        case 0xE7CE: pia_ext.porta.cr = ControlWrite(pia_ext.porta.cr, value); break;
        case 0xE7CF: pia_ext.portb.cr = ControlWrite(pia_ext.portb.cr, value); break;
        default: break;  // status, disk controller and gate array are read-only
    }
}
