// The debugger's state shared by its files. Not part of its interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cpu/mc6809.h"

namespace dbg {

struct breakpoint {
    int id;
    int address;
    std::string condition;  // empty: always
};

enum : int { WATCH_READ = 1, WATCH_WRITE = 2 };
struct watchpoint {
    int id;
    int first, last;  // inclusive
    int kinds;
};

// What `catch` arms.
enum : unsigned {
    CATCH_IRQ = 1u << 0,
    CATCH_FIRQ = 1u << 1,
    CATCH_NMI = 1u << 2,
    CATCH_SWI = 1u << 3,
    CATCH_SWI2 = 1u << 4,
    CATCH_SWI3 = 1u << 5,
    CATCH_ILLEGAL = 1u << 6,
    CATCH_TRAP = 1u << 7,
};

// The one-shot ways of running that any stop cancels.
struct run_mode {
    int steps = 0;           // instructions left to run, 0 for none
    bool cycles = false;     // stop once the clock reaches cycle_target
    uint64_t cycle_target = 0;
    int frames = 0;          // frames left to complete, 0 for none
    bool next = false;       // stop back at next_pc with S no lower than next_s
    int next_pc = 0, next_s = 0;
    bool finish = false;     // stop after a return taken with S no lower than finish_s
    int finish_s = 0;
    bool returning = false;  // that return was the instruction just run
};

struct session {
    std::FILE* out = stdout;
    MC6809_INTERFACE machine{};  // the callbacks the debugger wraps
    bool stopped = false;
    bool reported = true;        // the last stop was reported
    std::string stop_reason;
    bool state_loaded = false;

    std::vector<breakpoint> breakpoints;
    std::vector<watchpoint> watchpoints;
    int next_id = 1;
    unsigned catches = 0;
    std::FILE* trace = nullptr;
    std::string trace_path;
    bool trace_failed = false;  // a trace of this session did not reach its file whole
    std::string folder;  // relative names start here, when set
    std::string (*state_check)(uint64_t frame) = nullptr;

    run_mode mode;
    // A stop before an instruction has made that instruction's checks: a
    // resume from it, PC unmoved, lets its first fetch through once.
    int checked_pc = -1;
    bool resuming = false;   // the next fetch is the first of a resume
    int instruction_pc = 0;  // the instruction running now, for the watchpoints' report
    int pending_vector = -1; // an interrupt entry just made, for the next fetch

    std::map<std::string, int> symbols;
    std::multimap<int, std::string> names;  // by value, in file order
};

extern session S;

// Hooks in force for what is armed now; called on every resume and stop.
void update_hooks();
// Stops the processor (from a callback) and records why.
void stop_before_fetch(const std::string& why);
void stop_after_instruction(const std::string& why);
void resume();
// A file name of a command as the host means it.
std::string file_name(const std::string& name);
// Closes the trace: false, said and remembered, when it did not reach its
// file whole.
bool end_trace();

// "frame F line L cycle C" of the machine where it stands.
std::string where_now();
void report_stop();

// Emulated memory as mapped, with no register side effects.
int peek(int address);
int peek_word(int address);
// Stored as the processor stores, video redrawn, watchpoints not triggered.
void poke(int address, int value);

// The first name of an address, or empty.
std::string name_of(int address);
// "$E812 <loop>" or "$E812".
std::string address_text(int address);

}  // namespace dbg
