// The commands, with the short forms gdb and monitor users type.
#include <strings.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/mc6809.h"
#include "debugger/debugger.h"
#include "debugger/expression.h"
#include "debugger/listing.h"
#include "debugger/session.h"
#include "machine/error.h"
#include "machine/file.h"
#include "machine/registers.h"
#include "machine/to7.h"
#include "media/state.h"

namespace dbg {
namespace {

using args = std::vector<std::string>;

// Stays below the largest 32-bit int (2,147,483,647), so the casts from long to int in cmd_step
// and cmd_frames cannot lose bits. Raising it past that would break them.
constexpr long kMaxCount = 1000000000L;
constexpr int kDefaultDump = 64;
constexpr int kDefaultListing = 10;

// The format goes straight to fprintf, so it may hold at most one %s, and anything the user typed
// must travel in text, where a % is harmless. Returning DBG_STAY lets a handler report and finish
// in one statement, "return say(...)".
int say(const char* format, const std::string& text = "") {
    std::fprintf(S.out, format, text.c_str());
    return DBG_STAY;
}

// Words split at spaces, except inside brackets and parentheses.
args split(std::string_view line) {
    args words;
    std::string word;
    // Counts open brackets of both kinds together. "break [6000 + 2] if A" gives four words, the
    // second being "[6000 + 2]" with its spaces. A bracket left open keeps the rest of the line in
    // one word, and a stray closing one is kept as text without taking the depth below zero.
    int depth = 0;
    for (char c : line) {
        if ((c == ' ' || c == '\t') && depth == 0) {
            // Runs of blanks add no empty words, so handlers can read a[i][0] without testing the
            // length first.
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Evaluates an expression and prints the evaluator's message on failure. Callers therefore just
// return DBG_STAY when this is false, without a second message.
bool value_of(const std::string& text, int64_t& v) {
    std::string error;
    if (evaluate(text, v, error)) return true;
    say("%s\n", error);
    return false;
}

// Range-checks in 64 bits before narrowing, so a value such as $10000 is refused instead of
// wrapping to 0. On failure address keeps what the caller had put there.
bool address_of(const std::string& text, int& address) {
    int64_t v = 0;
    if (!value_of(text, v)) return false;
    if (v < 0 || v > 0xFFFF) {
        say("%s is not an address of the machine ($0000-$FFFF)\n", text);
        return false;
    }
    address = static_cast<int>(v);
    return true;
}

// Accepts both signed and unsigned spellings of a byte and stores the 8-bit pattern: -1 becomes
// $FF, -128 becomes $80, 255 stays $FF, while 256 and -129 are refused.
bool byte_of(const std::string& text, int& byte) {
    int64_t v = 0;
    if (!value_of(text, v)) return false;
    if (v < -128 || v > 255) {
        say("%s does not fit in a byte\n", text);
        return false;
    }
    byte = static_cast<int>(v & 0xFF);
    return true;
}

// Shared ending of the commands that let the machine go. They fill in S.mode first, as the stop
// conditions have to be in place when DBG_RUN reaches the caller.
int run() {
    resume();
    return DBG_RUN;
}

// ---- breakpoints, watchpoints, catches

int cmd_break(const args& a, std::string_view line) {
    // The condition is cut from the raw line, not rebuilt from the words, so its own spacing
    // survives. The address and the condition are both evaluated before anything is stored, so a
    // mistyped command adds no breakpoint.
    if (a.size() < 2) return say("usage: break ADDRESS [if CONDITION]\n");
    int address = 0;
    if (!address_of(a[1], address)) return DBG_STAY;
    std::string condition;
    if (a.size() > 2) {
        if (strcasecmp(a[2].c_str(), "if") != 0 || a.size() < 4) return say("usage: break ADDRESS [if CONDITION]\n");
        // Searches for "if" only after the address, and as the user typed it, since the test above
        // ignores case. For "break 6000 if A == 1" the condition becomes " A == 1"; its leading
        // blank is why the messages print " if" with no space after it.
        const size_t at = line.find(a[2], line.find(a[1]) + a[1].size());
        condition = std::string(line.substr(at + a[2].size()));
        // The value is thrown away: this run only proves that the condition can be evaluated, so
        // the error shows now and not when the breakpoint is reached.
        int64_t v = 0;
        if (!value_of(condition, v)) return DBG_STAY;
    }
    S.breakpoints.push_back({S.next_id++, address, condition});
    std::fprintf(S.out, "breakpoint %d at %s%s%s\n", S.breakpoints.back().id, address_text(address).c_str(),
                 condition.empty() ? "" : " if", condition.c_str());
    return DBG_STAY;
}

// Common body of watch, rwatch and awatch, which differ only in the kinds mask. Both ends of the
// range are inclusive; without a second argument the range is the single address first. The usage
// line prints a[0], so it names the command as typed.
int add_watch(const args& a, int kinds) {
    if (a.size() < 2 || a.size() > 3) return say("usage: %s FIRST [LAST | +LENGTH]\n", a[0]);
    int first = 0, last = 0;
    if (!address_of(a[1], first)) return DBG_STAY;
    last = first;
    if (a.size() == 3) {
        if (a[2][0] == '+') {
            int64_t length = 0;
            if (!value_of(a[2].substr(1), length)) return DBG_STAY;
            // The length counts the first byte: 6000 +10 (hex) covers $6000-$600F, and +1 is the
            // same as giving no length. A range may end at $FFFF but not wrap past it.
            if (length < 1 || first + length - 1 > 0xFFFF) return say("%s: the range leaves the address space\n", a[2]);
            last = first + static_cast<int>(length) - 1;
        } else if (!address_of(a[2], last)) {
            return DBG_STAY;
        }
        if (last < first) return say("the range ends before it starts\n");
    }
    // Takes its number from the same counter as breakpoints, so a number names one entry across
    // both lists and delete needs no hint about the kind.
    S.watchpoints.push_back({S.next_id++, first, last, kinds});
    const char* what = kinds == WATCH_READ ? "reads" : kinds == WATCH_WRITE ? "writes" : "reads and writes";
    std::fprintf(S.out, "watchpoint %d: %s of $%04X-$%04X\n", S.watchpoints.back().id, what, first, last);
    return DBG_STAY;
}
int cmd_watch(const args& a, std::string_view) { return add_watch(a, WATCH_WRITE); }
int cmd_rwatch(const args& a, std::string_view) { return add_watch(a, WATCH_READ); }
int cmd_awatch(const args& a, std::string_view) { return add_watch(a, WATCH_READ | WATCH_WRITE); }

// Numbers are handled one at a time, so when one is bad the ones before it are already gone and
// the ones after it are untouched.
int cmd_delete(const args& a, std::string_view) {
    if (a.size() == 1 || (a.size() == 2 && a[1] == "all")) {
        S.breakpoints.clear();
        S.watchpoints.clear();
        return say("every breakpoint and watchpoint deleted\n");
    }
    for (size_t i = 1; i < a.size(); ++i) {
        long id = 0;
        if (!parse_count(a[i], kMaxCount, id)) return say("%s is not a breakpoint number\n", a[i]);
        // remove_if moves the entries to keep to the front and returns where they end. If nothing
        // matched, that is end() and the list is unchanged, which is how an unknown number is told
        // apart before either erase.
        const auto b = std::remove_if(S.breakpoints.begin(), S.breakpoints.end(), [&](auto& x) { return x.id == id; });
        const auto w = std::remove_if(S.watchpoints.begin(), S.watchpoints.end(), [&](auto& x) { return x.id == id; });
        if (b == S.breakpoints.end() && w == S.watchpoints.end()) return say("no breakpoint or watchpoint %s\n", a[i]);
        S.breakpoints.erase(b, S.breakpoints.end());
        S.watchpoints.erase(w, S.watchpoints.end());
        say("deleted %s\n", a[i]);
    }
    return DBG_STAY;
}

// Ties the word the user types to its CATCH_ bit. The same table serves to parse names and to
// print the active ones, so a new kind needs an entry here as well as its place in the help and
// usage texts.
struct catch_name {
    const char* name;
    unsigned bit;
};
constexpr catch_name kCatches[] = {
    {"irq", CATCH_IRQ},   {"firq", CATCH_FIRQ}, {"nmi", CATCH_NMI},         {"swi", CATCH_SWI},
    {"swi2", CATCH_SWI2}, {"swi3", CATCH_SWI3}, {"illegal", CATCH_ILLEGAL}, {"trap", CATCH_TRAP},
};

// ORs together the bits of every word after the command. With no words the result is 0, so callers
// deal with that case themselves. On false, bits may hold part of the list and must not be used.
bool catch_bits(const args& a, unsigned& bits) {
    bits = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        if (strcasecmp(a[i].c_str(), "all") == 0) {
            // Goes on to the next word and does not return, so "all foo" is still refused for its
            // second word.
            bits = ~0u;
            continue;
        }
        const auto c = std::find_if(std::begin(kCatches), std::end(kCatches),
                                    [&](const catch_name& n) { return strcasecmp(n.name, a[i].c_str()) == 0; });
        if (c == std::end(kCatches)) {
            say("%s: catch irq, firq, nmi, swi, swi2, swi3, illegal, trap or all\n", a[i]);
            return false;
        }
        bits |= c->bit;
    }
    return true;
}

void print_catches() {
    std::string list;
    for (const catch_name& c : kCatches)
        if (S.catches & c.bit) list += std::string(list.empty() ? "" : " ") + c.name;
    say("caught: %s\n", list.empty() ? "nothing" : list);
}

int cmd_catch(const args& a, std::string_view) {
    if (a.size() < 2) return say("usage: catch irq|firq|nmi|swi|swi2|swi3|illegal|trap|all...\n");
    unsigned bits = 0;
    if (!catch_bits(a, bits)) return DBG_STAY;
    // Adds to what is already caught; only uncatch takes kinds away.
    S.catches |= bits;
    if (bits & (CATCH_FIRQ | CATCH_NMI))
        say("note: the machine's processor has no FIRQ or NMI input wired, so those never come\n");
    print_catches();
    return DBG_STAY;
}

int cmd_uncatch(const args& a, std::string_view) {
    // With no argument the mask stays all ones and everything is cleared. With arguments
    // catch_bits resets it to 0 first, so only the named kinds are cleared.
    unsigned bits = ~0u;
    if (a.size() > 1 && !catch_bits(a, bits)) return DBG_STAY;
    S.catches &= ~bits;
    print_catches();
    return DBG_STAY;
}

// A bare "info" lists breakpoints and watchpoints, then the catches; naming a list shows just that
// one. Unlike command names, these words are compared with case.
int cmd_info(const args& a, std::string_view) {
    const std::string what = a.size() > 1 ? a[1] : "";
    if (what.empty() || what == "b" || what == "break" || what == "watch") {
        if (S.breakpoints.empty() && S.watchpoints.empty()) say("no breakpoints or watchpoints\n");
        for (const breakpoint& b : S.breakpoints)
            std::fprintf(S.out, "%d  break  %s%s%s\n", b.id, address_text(b.address).c_str(),
                         b.condition.empty() ? "" : " if", b.condition.c_str());
        for (const watchpoint& w : S.watchpoints)
            std::fprintf(S.out, "%d  %s  $%04X-$%04X\n", w.id,
                         w.kinds == WATCH_READ ? "rwatch" : w.kinds == WATCH_WRITE ? "watch " : "awatch", w.first, w.last);
        if (what.empty()) print_catches();
        return DBG_STAY;
    }
    if (what == "catch") {
        print_catches();
        return DBG_STAY;
    }
    if (what == "r" || what == "registers") return say("%s\n", registers_text());
    if (what == "symbols") return say("%s symbols\n", std::to_string(S.symbols.size()));
    return say("info break, watch, catch, registers or symbols\n");
}

// ---- running

int cmd_continue(const args& a, std::string_view) {
    if (a.size() > 1) return say("usage: continue (frames N and cycles N run a given time)\n");
    return run();
}

// The count defaults to 1, and a refused count returns before S.mode is touched.
int cmd_step(const args& a, std::string_view) {
    long n = 1;
    if (a.size() > 1 && !parse_count(a[1], kMaxCount, n)) return say("%s is not a count of instructions\n", a[1]);
    S.mode.steps = static_cast<int>(n);
    return run();
}

// The 6809's five subroutine calls: short and long relative, then JSR direct, indexed and
// extended. Each is a single byte with no prefix, so testing the byte at PC is enough to recognise
// one.
constexpr int OP_BSR = 0x8D, OP_LBSR = 0x17, OP_JSR_DIR = 0x9D, OP_JSR_IDX = 0xAD, OP_JSR_EXT = 0xBD;

// Only a subroutine call is stepped over. Anything else, software interrupts and plain branches
// included, runs as a single step, so control is followed wherever it goes.
int cmd_next(const args& a, std::string_view) {
    if (a.size() > 1) return say("usage: next\n");
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    const int op = peek(r.pc & 0xFFFF);
    if (op == OP_BSR || op == OP_LBSR || op == OP_JSR_DIR || op == OP_JSR_IDX || op == OP_JSR_EXT) {
        int length = 1;
        // Called for the length it writes back; the text is dropped. A three-byte JSR at $6000
        // makes next_pc $6003, the address its return lands on.
        instruction_text(r.pc & 0xFFFF, length);
        S.mode.next = true;
        S.mode.next_pc = (r.pc + length) & 0xFFFF;
        // S from before the call is kept with the address because a recursive routine can reach
        // the same address deeper in the stack, where S is lower.
        S.mode.next_s = r.sr & 0xFFFF;
    } else {
        S.mode.steps = 1;
    }
    return run();
}

int cmd_finish(const args& a, std::string_view) {
    if (a.size() > 1) return say("usage: finish\n");
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    S.mode.finish = true;
    // The stack grows downwards and a return pulls its address, so S afterwards lies above the
    // point where the routine was entered. The value noted here is the level to compare with.
    S.mode.finish_s = r.sr & 0xFFFF;
    return run();
}

int cmd_frames(const args& a, std::string_view) {
    long n = 0;
    if (a.size() != 2 || !parse_count(a[1], kMaxCount, n)) return say("usage: frames N (N from 1)\n");
    S.mode.frames = static_cast<int>(n);
    return run();
}

int cmd_cycles(const args& a, std::string_view) {
    long n = 0;
    if (a.size() != 2 || !parse_count(a[1], kMaxCount, n)) return say("usage: cycles N (N from 1)\n");
    S.mode.cycles = true;
    // The target is an absolute clock value: at clock 1000, "cycles 500" aims for 1500.
    // Instructions are not split, so the run may end a few cycles later.
    S.mode.cycle_target = mc6809_clock() + static_cast<uint64_t>(n);
    return run();
}

// ---- registers and memory

struct settable {
    const char* name;
    int mask;
    int MC6809_REGS::*field;
    int max;
};
constexpr settable kSettable[] = {
    {"A", MC6809_REG_A, &MC6809_REGS::ar, 0xFF},      {"B", MC6809_REG_B, &MC6809_REGS::br, 0xFF},
    {"X", MC6809_REG_X, &MC6809_REGS::xr, 0xFFFF},    {"Y", MC6809_REG_Y, &MC6809_REGS::yr, 0xFFFF},
    {"U", MC6809_REG_U, &MC6809_REGS::ur, 0xFFFF},    {"S", MC6809_REG_S, &MC6809_REGS::sr, 0xFFFF},
    {"PC", MC6809_REG_PC, &MC6809_REGS::pc, 0xFFFF},  {"DP", MC6809_REG_DP, &MC6809_REGS::dp, 0xFF},
    {"CC", MC6809_REG_CC, &MC6809_REGS::cc, 0xFF},
};

// Works on a fresh copy of the registers and writes back only the one in the mask. Values must be
// unsigned and fit the width: unlike poke, -1 is refused here.
bool set_register(const std::string& name, const std::string& text) {
    int64_t v = 0;
    if (!value_of(text, v)) return false;
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    if (strcasecmp(name.c_str(), "D") == 0) {
        if (v < 0 || v > 0xFFFF) return say("%s does not fit in D\n", text), false;
        // D is A in the high byte and B in the low one: $1234 sets A to $12 and B to $34, both in
        // a single write.
        r.ar = static_cast<int>(v >> 8);
        r.br = static_cast<int>(v & 0xFF);
        mc6809_SetRegs(&r, MC6809_REG_A | MC6809_REG_B);
        return true;
    }
    for (const settable& s : kSettable) {
        if (strcasecmp(name.c_str(), s.name) != 0) continue;
        if (v < 0 || v > s.max) return say("%s does not fit in the register\n", text), false;
        r.*s.field = static_cast<int>(v);
        mc6809_SetRegs(&r, s.mask);
        return true;
    }
    say("%s: registers are A B D X Y U S PC DP CC\n", name);
    return false;
}

// Both spellings can be mixed, as in "regs A 5 X=6000". Settings are applied from left to right,
// so those before a bad one remain in force; the listing is printed only when all succeed.
int cmd_regs(const args& a, std::string_view) {
    for (size_t i = 1; i < a.size(); ++i) {
        // Splits at the first equals sign, so the value may hold further ones: "A=B==1" sets A
        // from "B==1".
        const size_t eq = a[i].find('=');
        if (eq != std::string::npos) {
            if (!set_register(a[i].substr(0, eq), a[i].substr(eq + 1))) return DBG_STAY;
        } else if (i + 1 < a.size()) {
            if (!set_register(a[i], a[i + 1])) return DBG_STAY;
            ++i;
        } else {
            return say("usage: regs [NAME VALUE | NAME=VALUE]...\n");
        }
    }
    return say("%s\n", registers_text());
}

int cmd_memory(const args& a, std::string_view) {
    if (a.size() < 2 || a.size() > 3) return say("usage: mem ADDRESS [LENGTH]\n");
    int address = 0;
    int64_t length = kDefaultDump;
    if (!address_of(a[1], address) || (a.size() == 3 && !value_of(a[2], length))) return DBG_STAY;
    // Reading a[2] is fine here: without it the length is the default 64, which passes the test.
    // The upper limit, $10000, is the whole address space.
    if (length < 1 || length > 0x10000) return say("%s: a length from 1 to 10000 (hex)\n", a[2]);
    print_memory(address, static_cast<int>(length));
    return DBG_STAY;
}

int cmd_poke(const args& a, std::string_view) {
    if (a.size() < 3) return say("usage: poke ADDRESS BYTE...\n");
    int address = 0;
    if (!address_of(a[1], address)) return DBG_STAY;
    // All bytes are evaluated before the first store, so an error in a later one leaves memory
    // untouched.
    std::vector<int> bytes;
    for (size_t i = 2; i < a.size(); ++i) {
        int b = 0;
        if (!byte_of(a[i], b)) return DBG_STAY;
        bytes.push_back(b);
    }
    for (size_t i = 0; i < bytes.size(); ++i) poke(address + static_cast<int>(i), bytes[i]);
    print_memory(address, static_cast<int>(bytes.size()));
    return DBG_STAY;
}

int cmd_fill(const args& a, std::string_view) {
    if (a.size() != 4) return say("usage: fill FIRST LAST BYTE\n");
    int first = 0, last = 0, b = 0;
    if (!address_of(a[1], first) || !address_of(a[2], last) || !byte_of(a[3], b)) return DBG_STAY;
    if (last < first) return say("the range ends before it starts\n");
    // The counter is an int, wider than 16 bits, so the loop ends even when last is $FFFF.
    for (int i = first; i <= last; ++i) poke(i, b);
    std::fprintf(S.out, "$%04X-$%04X filled with $%02X\n", first, last, b);
    return DBG_STAY;
}

int cmd_print(const args& a, std::string_view line) {
    if (a.size() < 2) return say("usage: print EXPRESSION\n");
    int64_t v = 0;
    // Takes everything after the command word from the raw line, so "p 1 + 2" is a single
    // expression although it was split into four words.
    if (!value_of(std::string(line.substr(line.find(a[0]) + a[0].size())), v)) return DBG_STAY;
    // Negative values in 32 bits' complement unless they need all 64.
    const bool wide = v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX);
    // At least four hex digits, then the signed decimal: 5 prints "$0005  5" and -1 prints
    // "$FFFFFFFF  -1".
    std::fprintf(S.out, "$%04" PRIX64 "  %" PRId64 "\n", static_cast<uint64_t>(v) & (wide ? ~uint64_t{0} : 0xFFFFFFFFu), v);
    return DBG_STAY;
}

// The registers are read even when an address is given, because print_listing is passed PC along
// with the range it lists.
int cmd_disassemble(const args& a, std::string_view) {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    if (a.size() == 1) {
        print_around(r.pc & 0xFFFF);
        return DBG_STAY;
    }
    int address = 0;
    long count = kDefaultListing;
    if (!address_of(a[1], address)) return DBG_STAY;
    if (a.size() > 2 && !parse_count(a[2], 1000, count)) return say("%s: a count from 1 to 1000\n", a[2]);
    print_listing(address, static_cast<int>(count), r.pc & 0xFFFF);
    return DBG_STAY;
}

// ---- files

// The core's messages are ISO-8859-1; the terminal's are UTF-8.
int say_error() { return say("%s\n", to7_latin1_to_utf8(to7_error_msg)); }

int cmd_trace(const args& a, std::string_view) {
    if (a.size() != 2) return say("usage: trace FILE | trace off\n");
    // Ends any running trace before the new file is opened, so "trace off" needs nothing more, and
    // a file that cannot be created leaves tracing off instead of going on in the old one.
    end_trace();
    if (a[1] == "off") return DBG_STAY;
    const std::string path = file_name(a[1]);
    to7_open_failure why{};
    to7_file f = to7_open_output(path.c_str(), "w", &why);
    if (!f) return say(why == to7_open_failure::not_regular ? "%s: not a regular file\n" : "%s cannot be created\n", a[1]);
    // The handle leaves its owning wrapper here, which would otherwise close it on return. From
    // now on S.trace holds it.
    S.trace = f.release();
    S.trace_path = a[1];
    return say("tracing every instruction into %s\n", a[1]);
}

// Two things must hold: the target clock falls on a frame boundary, and the processor has reached
// it. A clock slightly past the target passes, as the last instruction can overrun it.
int cmd_save(const args& a, std::string_view) {
    if (a.size() != 2) return say("usage: save FILE\n");
    // A state resumes at a frame's start: the program and the runner run
    // whole frames from there.
    if (mb.target_clock % TO7_CYCLES_PER_FRAME != 0 || mc6809_clock() < mb.target_clock)
        return say("a state is saved between frames: \"frames 1\" runs to the end of this one\n");
    if (!to7_SaveState(file_name(a[1]).c_str())) return say_error();
    return say("state saved in %s\n", a[1]);
}

// The host's checks of --load-state apply: a refused state leaves the
// machine exactly as it was.
int cmd_load(const args& a, std::string_view) {
    if (a.size() != 2) return say("usage: load FILE\n");
    if (!to7_LoadStateIf(file_name(a[1]).c_str(), S.state_check))
        return say("%s\n", a[1] + ": not loaded: " + to7_latin1_to_utf8(to7_error_msg));
    // Reached only after a successful load. The stop reason is then replaced, since the old one
    // described the machine before it.
    S.state_loaded = true;
    dbg_stop_now(("state loaded from " + a[1]).c_str());
    return DBG_STAY;
}

int cmd_symbols(const args& a, std::string_view) {
    if (a.size() != 2) return say("usage: symbols FILE\n");
    dbg_load_symbols(file_name(a[1]));
    return DBG_STAY;
}

int cmd_where(const args&, std::string_view) {
    MC6809_REGS r{};
    mc6809_GetRegs(&r);
    std::fprintf(S.out, "[%s] %s\n", where_now().c_str(), S.stop_reason.c_str());
    print_listing(r.pc & 0xFFFF, 1, r.pc & 0xFFFF);
    return DBG_STAY;
}

int cmd_quit(const args&, std::string_view) { return DBG_QUIT; }
// Declared early because the table below needs its address while its body walks that table.
int cmd_help(const args&, std::string_view);

// Handlers share one signature so the table can hold them all. Each gets the split words, with the
// command itself in a[0], and the raw line for those that need the original spacing. The result
// tells the caller to stay, run or quit.
struct command {
    const char* name;
    const char* brief;  // the short form, or ""
    int (*run)(const args&, std::string_view line);
    const char* help;
};

constexpr command kCommands[] = {
    {"break", "b", cmd_break, "break ADDR [if COND]   stop before the instruction at ADDR (a symbol, an expression)"},
    {"watch", "wa", cmd_watch, "watch FIRST [LAST|+N]  stop after an instruction writes there"},
    {"rwatch", "rw", cmd_rwatch, "rwatch FIRST [LAST|+N] stop after an instruction reads there"},
    {"awatch", "aw", cmd_awatch, "awatch FIRST [LAST|+N] stop after a read or a write there"},
    {"delete", "d", cmd_delete, "delete [N...|all]      delete breakpoints and watchpoints"},
    {"catch", "ca", cmd_catch, "catch KIND...          stop at irq firq nmi swi swi2 swi3 illegal trap, or all"},
    {"uncatch", "unc", cmd_uncatch, "uncatch [KIND...]      stop catching them (all without KIND)"},
    {"info", "i", cmd_info, "info [break|catch|registers|symbols]"},
    {"continue", "c", cmd_continue, "continue               run until something stops the machine"},
    {"step", "s", cmd_step, "step [N]               run N instructions (1)"},
    {"next", "n", cmd_next, "next                   step over a JSR, BSR or LBSR"},
    {"finish", "fin", cmd_finish, "finish                 run until the current routine returns"},
    {"frames", "fr", cmd_frames, "frames N               run N frames, to a frame's end"},
    {"cycles", "cy", cmd_cycles, "cycles N               run at least N processor cycles"},
    {"regs", "r", cmd_regs, "regs [NAME VALUE]...   show the registers, or set them (A B D X Y U S PC DP CC)"},
    {"mem", "x", cmd_memory, "mem ADDR [LEN]         show memory as mapped (64 bytes by default)"},
    {"poke", "pk", cmd_poke, "poke ADDR BYTE...      store bytes as the processor would"},
    {"fill", "f", cmd_fill, "fill FIRST LAST BYTE   store one byte over a range"},
    {"print", "p", cmd_print, "print EXPR             a value: $hex #decimal %binary, A..CC, symbols, [addr] [addr].w"},
    {"dis", "u", cmd_disassemble, "dis [ADDR [N]]         disassemble around PC, or N instructions from ADDR"},
    {"trace", "t", cmd_trace, "trace FILE|off         write every instruction run into FILE"},
    {"save", "", cmd_save, "save FILE              save the machine's state"},
    {"load", "", cmd_load, "load FILE              load a saved state"},
    {"symbols", "sym", cmd_symbols, "symbols FILE           load the symbols that to7-asm --symbols wrote"},
    {"where", "w", cmd_where, "where                  where the machine stands and why"},
    {"help", "h", cmd_help, "help                   this list"},
    {"quit", "q", cmd_quit, "quit                   end the session"},
};

// Prints the table in its own order. The full name is not printed separately, so each help text
// has to begin with it.
int cmd_help(const args&, std::string_view) {
    for (const command& c : kCommands)
        std::fprintf(S.out, "  %-4s %s\n", c.brief, c.help);
    return say("Numbers are hex unless written #decimal; counts are decimal. An empty line repeats step or next.\n");
}

// The line an empty input runs again, or "" when there is none. Comments and unknown commands
// leave it alone; any other known command clears it.
std::string last_repeatable;

}  // namespace

}  // namespace dbg

using namespace dbg;

// Runs one line of input and returns what the session does next. Names and short forms match whole
// words without regard to case, and the first entry found wins, so a new short form must not
// repeat an earlier one.
int dbg_command(const std::string& input) {
    std::string line = input;
    // Only a # that opens the line makes it a comment; later ones introduce decimal numbers, as in
    // "mem 6000 #16".
    if (const size_t first = line.find_first_not_of(" \t"); first != std::string::npos && line[first] == '#')
        return DBG_STAY;  // a comment, in scripts
    args a = split(line);
    if (a.empty()) {
        if (last_repeatable.empty()) return DBG_STAY;
        // Line and words are both replaced, because the handler receives both. A line of blanks
        // counts as empty too.
        line = last_repeatable;
        a = split(line);
    }
    const auto c = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const command& k) {
        return strcasecmp(k.name, a[0].c_str()) == 0 || (k.brief[0] && strcasecmp(k.brief, a[0].c_str()) == 0);
    });
    if (c == std::end(kCommands)) {
        std::fprintf(S.out, "%s: no such command (help lists them)\n", a[0].c_str());
        std::fflush(S.out);
        return DBG_STAY;
    }
    // Compares handlers, not names, so "s 5" and "step 5" are both remembered, count included.
    // Repeating one stores the same line again, which lets empty lines keep stepping.
    last_repeatable = c->run == cmd_step || c->run == cmd_next ? line : "";
    const int action = c->run(a, line);
    // Pushes the output out before the caller acts on the result, so the reply is visible before
    // the machine runs on.
    std::fflush(S.out);
    return action;
}
