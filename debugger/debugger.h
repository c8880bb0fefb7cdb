// A debugger for the emulated machine, shared by the headless runner and the
// program: breakpoints, watchpoints, stepping, interrupts caught, registers,
// memory, disassembly with symbols, a trace and saved states. It wraps the
// processor's callbacks only while something is armed, so a run it never
// stops is the run without it, instruction for instruction.
//
// The host drives the machine with to7_RunFrame while the debugger runs it
// and reads commands while it is stopped:
//     while (dbg_stopped()) act on dbg_command(next line);
//     done = to7_RunFrame(); ...; dbg_after_run(done);
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum dbg_action : int {
    DBG_STAY = 0,  // stopped still: read the next command
    DBG_RUN = 1,   // the machine runs until something stops it
    DBG_QUIT = 2,  // the session is over
};

// Everything printed goes to `out`. The processor's callbacks in force now
// are the machine's own, which the debugger wraps and puts back.
void dbg_init(std::FILE* out);
// Every breakpoint, watchpoint, catch and the trace dropped; the machine's
// own callbacks back; running. False when a trace of the session did not
// reach its file whole (said when it ended), so that the host can fail.
bool dbg_detach();

// The longest command line and symbol-table line read; a longer one is
// refused, not read into memory without end.
inline constexpr int DBG_LINE_MAX = 4096;

// The folder that relative file names in commands start from, so that they
// mean what the host's own options mean; empty (the default): the working
// directory.
void dbg_set_folder(const std::string& folder);
// The host's checks of a state that `load` would go on from, given its
// frame: empty to accept it, else the reason it is refused and the machine
// stays as it was. Null (the default): any state.
void dbg_set_state_check(std::string (*check)(uint64_t frame));

int dbg_command(const std::string& line);
bool dbg_stopped();
// Stops the machine where it stands (at a frame's end, between to7_RunFrame
// calls: the run's start, Pause, an interrupt from the terminal) and says so.
void dbg_stop_now(const char* why);
// After each to7_RunFrame while running: 1 when that frame was completed.
void dbg_after_run(int frame_complete);
// True once after a `load` command replaced the machine, so that the host
// takes its frame count from the loaded state.
bool dbg_take_state_loaded();

// Symbols as `to7-asm --symbols` writes them; false with a message printed.
bool dbg_load_symbols(const std::string& path);
