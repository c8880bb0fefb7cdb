// Public interface of the emulated TO7-70: build, reset and run the machine
// one video frame at a time; key input, cartridges and colours for the host.
#pragma once

#include "machine/error.h"

// Disk-controller choices of to7_Init.
inline constexpr int DISK_CTRL_NONE = 4;  // no controller ROM at $E000-$E7FF
inline constexpr int DISK_CTRL_ROM = 5;   // "cd90-640.rom" at $E000-$E7FF

// Processor cycles in one frame: 312 lines of 64 cycles.
inline constexpr int TO7_CYCLES_PER_LINE = 64;
inline constexpr int TO7_LINES_PER_FRAME = 312;
inline constexpr int TO7_CYCLES_PER_FRAME = TO7_CYCLES_PER_LINE * TO7_LINES_PER_FRAME;

// 1 from a successful to7_Init until to7_Exit.
extern int to7_alive;

// Core calls report failure as 0 with the reason in to7_error_msg.
int to7_Init(int controller);  // 1 on success; registers to7_Exit with atexit
void to7_Exit();
void to7_Reset();      // warm: processor only, tape rewound
void to7_ColdReset();  // every device and the memory pages, then the processor
void to7_InputReset(int mask, int value);  // releases every key; bits 0-2 lock SHIFT, CNT, caps
void to7_DoFrame();
// As to7_DoFrame, for a debugger that may stop the processor: 1 once the
// frame is complete, 0 when it was stopped within it, where the next call
// takes it up again. Without a stop it runs exactly what to7_DoFrame runs.
int to7_RunFrame();

// Keys are numbered 0 to 80 (76 to 80 the joystick); down is 1 for a press.
void to7_HandleKeyPress(int key, int down);
void to7_HandleJoyPress(int key, int down);  // keys 76 to 80 only
void to7_HandleMouseMotion(int x, int y);
void to7_HandleMouseClick(int button, int state);
// Whether typed keys reach the program: after a reset the ROM must first
// come to reading the keyboard (a few frames with reads of it), or a
// while must pass in which it never does. Whichever ROM runs.
bool to7_KeyboardReady();

// MEMO7 cartridges: 2 when loaded, 0 on failure. The caller cold-resets next.
int to7_LoadMemo7(const char* path);
const char* to7_GetMemo7Label();
const char* to7_GetMemo7Filename();

// 8-bit levels of machine colour 0 to 15; other indexes leave the outputs alone.
void to7_QueryColor(int index, int* red, int* green, int* blue);
