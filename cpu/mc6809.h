// Public interface of the MC6809 processor core: one global processor that
// reaches memory only through the callbacks registered with mc6809_Init.
#pragma once

#include <cstdint>

// Register record shared by mc6809_GetRegs, mc6809_SetRegs and the trap callback.
struct MC6809_REGS {
    int cc;  // condition codes as a byte
    int dp;
    int ar;
    int br;
    int xr;
    int yr;
    int ur;
    int sr;
    int pc;
    uint64_t cpu_clock;
    uint64_t cpu_timer;
};

// The six callbacks, in this order.
struct MC6809_INTERFACE {
    void (*FetchInstr)(int address, uint8_t* buffer);  // 5 bytes from address, wrapping
    int (*LoadByte)(int address);
    int (*LoadWord)(int address);                       // big-endian
    void (*StoreByte)(int address, int value);          // low 8 bits count
    void (*StoreWord)(int address, int value);          // low 16 bits, big-endian
    int (*TrapCallback)(MC6809_REGS* regs);             // returns the page-0 opcode to run
};

// Masks of mc6809_SetRegs.
enum : int {
    MC6809_REG_CC = 0x001,
    MC6809_REG_DP = 0x002,
    MC6809_REG_A = 0x004,
    MC6809_REG_B = 0x008,
    MC6809_REG_X = 0x010,
    MC6809_REG_Y = 0x020,
    MC6809_REG_U = 0x040,
    MC6809_REG_S = 0x080,
    MC6809_REG_PC = 0x100,
    MC6809_REG_CLOCK = 0x200,
    MC6809_REG_TIMER = 0x400,
};

inline constexpr uint64_t MC6809_TIMER_DISARMED = ~uint64_t{0};

// The IRQ input: non-zero asserts the line. Level-sensitive. Read it freely;
// set it with mc6809_SetIrq, which a callback must use so that a running
// mc6809_TimeExec takes the interrupt before the next instruction (a plain
// write is seen only by the next mc6809_TimeExec or mc6809_StepExec).
extern int mc6809_irq;
void mc6809_SetIrq(int level);

void mc6809_Init(const MC6809_INTERFACE* interface);
void mc6809_Reset();
uint64_t mc6809_clock();
void mc6809_SetTimer(uint64_t time, void (*callback)(void*), void* data);
void mc6809_GetRegs(MC6809_REGS* regs);
void mc6809_SetRegs(const MC6809_REGS* regs, int mask);
int mc6809_StepExec(unsigned int n);
int mc6809_TimeExec(uint64_t until);

// For a debugger, which wraps the callbacks only while it watches something,
// so that a run it does not stop is the run without it.
// The callbacks in force; replacing them keeps the clock, timer and registers.
void mc6809_GetInterface(MC6809_INTERFACE* interface);
void mc6809_SetInterface(const MC6809_INTERFACE* interface);
// For speed: `segments` are the 16 pointers to the 4 KB segments that
// `fetch` reads (address A at segments[A >> 12][A & 0xFFF]), which the
// processor then reads its instructions from in place while `fetch` is the
// FetchInstr in force, calling it only for an instruction that straddles two
// segments. The table is read at every instruction, so the caller may
// re-point its segments at any time. nullptr: always call FetchInstr.
void mc6809_SetFetchSegments(void (*fetch)(int address, uint8_t* buffer), const uint8_t* const* segments);
// Called from a callback: mc6809_TimeExec and mc6809_StepExec return before
// their next step. From FetchInstr with `discard` set, the instruction just
// fetched does not run at all and PC stays on it (once per fetch); otherwise
// the current instruction completes. A discarded fetch counts as a step.
void mc6809_StopExec(int discard);
// 1 from a mc6809_StopExec until mc6809_TakeStop, which clears it.
int mc6809_TakeStop();
// Called after each interrupt entry with the vector's address, before the
// handler's first instruction is fetched; nullptr (the default) for none.
void mc6809_SetInterruptHook(void (*hook)(int vector));
