// The wrapped processor callbacks and the stops they make.
#include <cinttypes>
#include <cstdio>

#include "cpu/dasm.h"
#include "cpu/opcodes.h"
#include "debugger/debugger.h"
#include "debugger/expression.h"
#include "debugger/listing.h"
#include "debugger/session.h"
#include "machine/memory.h"
#include "machine/registers.h"
#include "machine/to7.h"

namespace dbg {

// The processor's callbacks take no context argument, so they and the commands share this one
// session.
session S;

namespace {

constexpr int OP_TRAP = 0x02, OP_SWI = 0x3F, OP_RTS = 0x39, OP_RTI = 0x3B, OP_PULS = 0x35;
// The bit of the PULS postbyte that pulls PC, which makes the instruction a return.
constexpr int PULL_PC = 0x80;

int current_s() {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    return r.sr & 0xFFFF;
}

// The trace line: the instruction and the registers it starts with, as the
// runner's --trace writes them.
void trace_line(int address, const uint8_t* buffer) {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    char text[64] = {};
    MC6809_Dasm(text, buffer, address, 2);
    std::fprintf(S.trace, "%-40s A=%02X B=%02X X=%04X Y=%04X U=%04X S=%04X DP=%02X CC=%02X  %" PRIu64 "\n", text,
                 r.ar & 0xFF, r.br & 0xFF, r.xr & 0xFFFF, r.yr & 0xFFFF, r.ur & 0xFFFF, r.sr & 0xFFFF, r.dp & 0xFF,
                 r.cc & 0xFF, mc6809_clock());
}

// Why an instruction about to run is caught, or empty.
std::string caught(int address, const uint8_t* b) {
    const unsigned c = S.catches;
    // Decided before the illegal-opcode check, so a service trap is never reported as illegal,
    // even when traps are not caught.
    if (b[0] == OP_TRAP)
        return c & CATCH_TRAP ? "ROM service trap at " + address_text(address) : "";
    const int index = b[0] == 0x10 ? MC6809_PAGE1 + b[1] : b[0] == 0x11 ? MC6809_PAGE2 + b[1] : b[0];
    if (index == OP_SWI && (c & CATCH_SWI))
        return "SWI at " + address_text(address);
    if (index == MC6809_PAGE1 + OP_SWI && (c & CATCH_SWI2))
        return "SWI2 at " + address_text(address);
    if (index == MC6809_PAGE2 + OP_SWI && (c & CATCH_SWI3))
        return "SWI3 at " + address_text(address);
    if ((c & CATCH_ILLEGAL) && !mc6809_is_instruction(index)) {
        char text[64];
        std::snprintf(text, sizeof text, "illegal opcode %s%02X at ", index >= MC6809_PAGE1 ? (b[0] == 0x10 ? "$10 $" : "$11 $") : "$",
                      index & 0xFF);
        return text + address_text(address);
    }
    return "";
}

// The breakpoint that stops at this address, or null; a condition that
// cannot be evaluated stops with its error.
const breakpoint* hit_breakpoint(int address, std::string& error) {
    // The first breakpoint in list order that applies wins; one whose condition gives 0 lets a
    // later one at the same address be tried.
    for (const breakpoint& b : S.breakpoints) {
        if (b.address != address)
            continue;
        if (b.condition.empty())
            return &b;
        int64_t v = 0;
        if (!evaluate(b.condition, v, error))
            return &b;
        if (v != 0)
            return &b;
    }
    return nullptr;
}

bool is_return(const uint8_t* b) { return b[0] == OP_RTS || b[0] == OP_RTI || (b[0] == OP_PULS && (b[1] & PULL_PC)); }

// Runs before each instruction while hooked. The machine's own fetch comes first because the
// checks look at the opcode bytes. Each stop returns early, so the instruction is neither traced
// nor recorded as the running one. The order of the checks decides which reason is reported when
// several apply.
void debug_fetch(int address, uint8_t* buffer) {
    S.machine.FetchInstr(address, buffer);
    run_mode& m = S.mode;
    // The first instruction of a resume is the one the machine stood
    // before: a step runs it, whatever stop came before (a frame's end, a
    // watchpoint, a breakpoint); an interrupt taken first puts the handler's
    // first instruction in its place.
    const bool first = S.resuming;
    S.resuming = false;
    // Its checks were made at the stop when the stop was before it; and a
    // step or next runs it even past a breakpoint or catch of its own.
    const bool checked = first && ((S.pending_vector < 0 && address == S.checked_pc) || m.steps > 0 || m.next);
    // The fetch before this one saw the return instruction and let it run, so this address is
    // where it went.
    if (!first && m.returning)
        return stop_before_fetch("returned to " + address_text(address));
    if (S.pending_vector >= 0) {
        const int vector = S.pending_vector;
        // Cleared whether or not interrupts are caught, so that one entry is reported at most
        // once.
        S.pending_vector = -1;
        char text[64];
        std::snprintf(text, sizeof text, "IRQ: entry through $%04X to ", vector);
        if (S.catches & CATCH_IRQ)
            return stop_before_fetch(text + address_text(address));
    }
    // The first fetch is not counted. With steps at 3, the fetches after it bring the count to 2,
    // 1 and 0, and the stop falls before the fourth instruction with three run.
    if (!first) {
        // The stack grows down, so a recursive call that reaches the same address deeper has a
        // lower S and is passed over: with next_s at 6100, S=60FE runs on and S=6100 stops.
        if (m.next && address == m.next_pc && current_s() >= m.next_s)
            return stop_before_fetch("back from the call at " + address_text(address));
        if (m.steps > 0 && --m.steps == 0)
            return stop_before_fetch("step");
        // Cycles are compared only between instructions, so the stop can come a little after the
        // target.
        if (m.cycles && mc6809_clock() >= m.cycle_target)
            return stop_before_fetch("cycles run");
    }
    if (!checked) {
        std::string error;
        if (const breakpoint* b = hit_breakpoint(address, error)) {
            std::string why = "breakpoint " + std::to_string(b->id) + " at " + address_text(address);
            if (!error.empty())
                why += " (its condition: " + error + ")";
            return stop_before_fetch(why);
        }
        if (const std::string why = caught(address, buffer); !why.empty())
            return stop_before_fetch(why);
    }
    // Returns of nested calls happen with S below finish_s and are ignored. The matching return
    // must still run, so it only sets the flag that the next fetch acts on.
    if (m.finish && is_return(buffer) && current_s() >= m.finish_s)
        m.returning = true;
    // Kept for watched, which needs the start of the instruction while it is being carried out.
    S.instruction_pc = address;
    if (S.trace)
        trace_line(address, buffer);
}

// Only notes the vector: the handler's address is known at the next fetch, where debug_fetch
// reports it.
void debug_interrupt(int vector) { S.pending_vector = vector; }

// Reports the first access of an instruction that a watchpoint covers.
void watched(int address, int kind, int value, int old) {
    // An instruction can touch several watched bytes; the first reason stands.
    if (S.stopped)
        return;
    for (const watchpoint& w : S.watchpoints) {
        if (!(w.kinds & kind) || address < w.first || address > w.last)
            continue;
        char text[128];
        if (kind == WATCH_WRITE)
            std::snprintf(text, sizeof text, "watchpoint %d: $%02X written at $%04X (was $%02X) by the instruction at ",
                          w.id, value & 0xFF, address, old);
        else
            std::snprintf(text, sizeof text, "watchpoint %d: $%02X read at $%04X by the instruction at ", w.id,
                          value & 0xFF, address);
        return stop_after_instruction(text + address_text(S.instruction_pc));
    }
}

int debug_load_byte(int address) {
    // The machine's read is made exactly once, since reading a device can change it; the value
    // then serves as both new and old.
    const int v = S.machine.LoadByte(address);
    watched(address & 0xFFFF, WATCH_READ, v, v);
    return v;
}

int debug_load_word(int address) {
    const int v = S.machine.LoadWord(address);
    // A word is reported as two bytes, high one first, so a watchpoint on either catches it: 1234
    // at 6000 is 12 at 6000 and 34 at 6001. watched masks the value to a byte.
    watched(address & 0xFFFF, WATCH_READ, v >> 8, v >> 8);
    watched((address + 1) & 0xFFFF, WATCH_READ, v, v);
    return v;
}

void debug_store_byte(int address, int value) {
    // The old value must be taken before the store overwrites it, and peek takes it without a call
    // to the machine's load callback.
    const int old = peek(address & 0xFFFF);
    S.machine.StoreByte(address, value);
    watched(address & 0xFFFF, WATCH_WRITE, value, old);
}

void debug_store_word(int address, int value) {
    const int old_high = peek(address & 0xFFFF), old_low = peek((address + 1) & 0xFFFF);
    S.machine.StoreWord(address, value);
    watched(address & 0xFFFF, WATCH_WRITE, value >> 8, old_high);
    watched((address + 1) & 0xFFFF, WATCH_WRITE, value, old_low);
}

// Watchpoints need the fetch hook too, for the address of the instruction they name. A count of
// frames does not, as dbg_after_run keeps it.
bool needs_fetch() {
    const run_mode& m = S.mode;
    return !S.breakpoints.empty() || !S.watchpoints.empty() || S.catches != 0 || S.trace || m.steps > 0 ||
           m.cycles || m.next || m.finish;
}

void print_stop() {
    std::fprintf(S.out, "[%s] %s\n", where_now().c_str(), S.stop_reason.c_str());
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    print_listing(r.pc & 0xFFFF, 1, r.pc & 0xFFFF);
    std::fflush(S.out);
}

}  // namespace

// Must be called after any change to what is armed or to S.stopped. It starts from the machine's
// own callbacks each time, so a wrapper no longer needed drops out by itself, and memory accesses
// are wrapped only while a watchpoint exists.
void update_hooks() {
    MC6809_INTERFACE i = S.machine;
    const bool running = !S.stopped;
    if (running && needs_fetch()) {
        i.FetchInstr = debug_fetch;
        if (!S.watchpoints.empty()) {
            i.LoadByte = debug_load_byte;
            i.LoadWord = debug_load_word;
            i.StoreByte = debug_store_byte;
            i.StoreWord = debug_store_word;
        }
        mc6809_SetInterruptHook(debug_interrupt);
    } else {
        mc6809_SetInterruptHook(nullptr);
    }
    mc6809_SetInterface(&i);
}

// Stops with the instruction at PC not yet run. Remembering its address lets a resume pass the
// breakpoint that caused the stop instead of hitting it again. Only flags are set here;
// report_stop prints later, from dbg_after_run.
void stop_before_fetch(const std::string& why) {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    mc6809_StopExec(1);
    S.checked_pc = r.pc & 0xFFFF;  // the instruction's own address, before the stop moves PC
    S.stopped = true;
    S.reported = false;
    S.stop_reason = why;
}

void stop_after_instruction(const std::string& why) {
    mc6809_StopExec(0);
    // The next instruction has not been checked, so a breakpoint on it must still work after the
    // resume.
    S.checked_pc = -1;
    S.stopped = true;
    S.reported = false;
    S.stop_reason = why;
}

// S.mode must be set before this call, because update_hooks reads it to decide what to wrap. After
// a breakpoint at E812, an unchanged PC runs on; a PC moved to E900 has its own breakpoint tried
// at once.
void resume() {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    S.stopped = false;
    S.resuming = true;
    // A PC changed at the prompt is another instruction: its checks are due.
    if ((r.pc & 0xFFFF) != S.checked_pc)
        S.checked_pc = -1;
    // An interrupt noted before the stop must not be taken for one that happens after it.
    S.pending_vector = -1;
    S.mode.returning = false;
    update_hooks();
}

std::string file_name(const std::string& name) {
    if (S.folder.empty() || name.empty() || name[0] == '/')
        return name;
    return S.folder + "/" + name;
}

bool end_trace() {
    if (!S.trace)
        return true;
    // A full disk often shows only when the last buffer goes out.
    const bool ok = std::fflush(S.trace) == 0 && !std::ferror(S.trace);
    // Closed even when the flush failed, and the pointer is then cleared so that nothing writes to
    // it. The hooks are not updated here; dbg_detach does that afterwards.
    const bool closed = std::fclose(S.trace) == 0;
    S.trace = nullptr;
    std::fprintf(S.out, ok && closed ? "trace to %s ended\n" : "trace to %s ended: write error\n", S.trace_path.c_str());
    std::fflush(S.out);
    if (!(ok && closed))
        S.trace_failed = true;
    return ok && closed;
}

// If a frame were 1000 cycles, clock 2500 in a slice ending at 3000 would be frame 2, 500 cycles
// in. Clock 3004 with that slice done would be frame 3, 4 cycles in.
std::string where_now() {
    const uint64_t clock = mc6809_clock();
    const uint64_t target = mb.target_clock;
    // Stopped inside a slice, the frame is the one the slice belongs to.
    const uint64_t frame = clock < target ? (target - 1) / TO7_CYCLES_PER_FRAME : target / TO7_CYCLES_PER_FRAME;
    // A slice can begin before the frame its end falls in; the test keeps the unsigned difference
    // from wrapping.
    const uint64_t into = clock > frame * TO7_CYCLES_PER_FRAME ? clock - frame * TO7_CYCLES_PER_FRAME : 0;
    uint64_t line = into / TO7_CYCLES_PER_LINE;
    if (line >= TO7_LINES_PER_FRAME)
        line = TO7_LINES_PER_FRAME - 1;
    char text[96];
    std::snprintf(text, sizeof text, "frame %" PRIu64 " line %" PRIu64 " cycle %" PRIu64, frame, line, clock);
    return text;
}

// Prints a stop once, however often it is called. Clearing the mode drops an unfinished step,
// finish or count, and since S.stopped is set, update_hooks puts the machine's own callbacks back.
void report_stop() {
    if (S.reported)
        return;
    S.reported = true;
    S.mode = run_mode{};
    update_hooks();
    print_stop();
}

// Reads the mapped memory directly, so no callback runs and no watchpoint fires. E7C3 is offset
// 7C3 in segment E; an unmapped segment reads as 0.
int peek(int address) {
    const uint8_t* seg = mempager.segment[(address >> 12) & 0xF];
    return seg ? seg[address & 0xFFF] : 0;
}

int peek_word(int address) { return peek(address & 0xFFFF) << 8 | peek((address + 1) & 0xFFFF); }

// Goes through the machine's own store, past the wrapper, so a watchpoint does not report it.
void poke(int address, int value) { S.machine.StoreByte(address & 0xFFFF, value & 0xFF); }

std::string name_of(int address) {
    const auto it = S.names.find(address & 0xFFFF);
    return it == S.names.end() ? "" : it->second;
}

std::string address_text(int address) {
    char text[16];
    std::snprintf(text, sizeof text, "$%04X", address & 0xFFFF);
    const std::string name = name_of(address);
    return name.empty() ? text : std::string(text) + " <" + name + ">";
}

}  // namespace dbg

using namespace dbg;

void dbg_init(std::FILE* out) {
    S.out = out;
    // Must run while no wrapper is installed: debug_fetch calls what is saved here and would
    // otherwise call itself without end.
    mc6809_GetInterface(&S.machine);
    S.stopped = false;
    S.reported = true;
}

// The trace is ended before its result is read, and the flag also covers traces that ended earlier
// in the session. update_hooks comes last, when nothing is armed any more.
bool dbg_detach() {
    S.breakpoints.clear();
    S.watchpoints.clear();
    S.catches = 0;
    end_trace();
    const bool traced = !S.trace_failed;
    S.trace_failed = false;
    S.mode = run_mode{};
    S.stopped = false;
    S.reported = true;
    update_hooks();
    return traced;
}

void dbg_set_folder(const std::string& folder) { S.folder = folder; }

void dbg_set_state_check(std::string (*check)(uint64_t frame)) { S.state_check = check; }

bool dbg_stopped() { return S.stopped; }

void dbg_stop_now(const char* why) {
    S.checked_pc = -1;
    S.stopped = true;
    S.reported = false;
    S.stop_reason = why;
    report_stop();
}

void dbg_after_run(int frame_complete) {
    // A frame counts only when it completed and nothing else stopped the machine in it: with
    // frames at 2, the first brings it to 1 and the second stops.
    if (!S.stopped && frame_complete && S.mode.frames > 0 && --S.mode.frames == 0) {
        S.checked_pc = -1;
        S.stopped = true;
        S.reported = false;
        S.stop_reason = "frames run";
    }
    if (S.stopped)
        report_stop();
}

bool dbg_take_state_loaded() {
    // Reading the flag clears it, so one load is seen once.
    const bool loaded = S.state_loaded;
    S.state_loaded = false;
    return loaded;
}
