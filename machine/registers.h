// Records of the peripheral registers at $E7C0-$E7E7 and their access.
#pragma once

#include <cstdint>

struct pia_port {
    int cr;   // bit 2: 1 data, 0 direction register; bits 6-7 status, read-only
    int ddr;  // 1 = output line
    int odr;
    int idr;  // what the devices drive
};
struct pia_t {
    pia_port porta;
    pia_port portb;
};

struct mc6846_t {
    int csr;  // bit 0 timer flag, bit 1 CP1 flag, bit 7 interrupt request
    int crc;  // port C control
    int ddrc;
    int prc;  // bit 0 screen page, 1 light-pen button, 2 border half-tone (inverted),
              // 3 caps light, 4-6 border colour, 7 input
    int prc_write_mask;
    // timer
    int tcr;  // bit 0 reset, bit 2 prescaler, bits 3-5 mode, bit 6 interrupt enable
    int tmsb;
    int tlsb;
    int timer_ratio;  // 8 with the prescaler, else 1
    uint64_t timeout;  // cycle count at which the count reaches zero
    void (*callback)(void*);
};

// Video gate array: the frame stepper drives $E7E6 bit 6 (displayed part of a
// line) and $E7E7 bit 7 (displayed lines).
struct lga_t {
    int reg_e4;
    int reg_e5;
    int reg_e6;
    int reg_e7;
};

// Frame stepper: end of the current slice, only ever grows.
struct mb_t {
    uint64_t target_clock;
};

// Disk controller registers: zeroed by the cold reset, read at $E7D0-$E7D8.
extern int disk_ctrl[6];

extern pia_t pia_int;  // system PIA: keyboard, data bank
extern pia_t pia_ext;  // extension PIA: joysticks, sound converter
extern mc6846_t mc6846;
extern lga_t lga;
extern mb_t mb;

// $E7C0-$E7FF. GetDeviceRegister returns -1 for the addresses that read ROM.
int GetDeviceRegister(int address);
void SetDeviceRegister(int address, int value);

// The PIA control write rule, shared with the MC6846 port C control.
int ControlWrite(int old_value, int value);
// Shows the border colour that port C's bits 2 and 4-6 give.
void UpdateBorderColor();
// Sets csr bit 7 and the IRQ line from the enabled flags.
void mc6846_UpdateIrq(mc6846_t* m);
