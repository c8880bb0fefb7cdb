// The debugger's sessions: the runner under --debug-script on a program of
// ours with its symbols, what the commands print, and the run it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/headless/tests/runner_support.h"

namespace {

using namespace runner_test;

struct Debugger : ::testing::Test {
    scratch tmp;

    // The runner on the program, the script given, symbols loaded, at most
    // `frames` frames so that a session gone wrong ends.
    run_result session(const std::string& script, std::vector<std::string> more = {}, int frames = 200) {
        const fs::path file = tmp.path / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> args = {"--dir",    DEBUG_DIR, "--bench", "--symbols", std::string(DEBUG_DIR) + "/program.sym",
                                         "--frames", std::to_string(frames), "--debug-script", file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    run_result run(const std::vector<std::string>& args) {
        return run_program(RUNNER, args);
    }
};

// Each text must be in the output, in this order.
void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
        const size_t found = out.find(t, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: \"" << t << "\"\nin:\n" << out;
        at = found + t.size();
    }
}

TEST_F(Debugger, StopsBeforeTheFirstInstructionAndQuits) {
    const run_result o = session("regs\nquit\n");
    EXPECT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"11 symbols from", "[frame 0 line 0 cycle 0] the machine stands before its first instruction",
                            "reset:\n=> E800  10 CE 9F 00     LDS  #9F00",
                            "A=00 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=54 -F-I-Z-- PC=E800"});
    EXPECT_EQ(o.out.find("the run ends"), std::string::npos) << "quit ends the run at once";
}

TEST_F(Debugger, BreakpointOnASymbolThenRunToTheReturn) {
    const run_result o = session("b addup\nc\nregs\nfinish\nregs\nc\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"breakpoint 1 at $E833 <addup>\n",
                            "] breakpoint 1 at $E833 <addup>\naddup:\n=> E833  8B 02           ADDA #02",
                            "A=03 ", "PC=E833",
                            // inner's own RTS (deeper on the stack) does not count
                            "] returned to $E822 <after>\nafter:\n=> E822", "A=06 ", "S=9F00", "PC=E822",
                            "] breakpoint 1 at $E833 <addup>"});
}

TEST_F(Debugger, NextStepsOverTheCallAndStepGoesIntoIt) {
    const run_result o = session("b main\nc\ns\nn\nregs\nd\nb main\nc\ns\ns\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"] breakpoint 1 at $E81D <main>", "] step\n=> E81F  BD E8 33        JSR  >E833      <addup>",
                            "] back from the call at $E822 <after>", "A=06 ", "PC=E822",
                            "] breakpoint 2 at $E81D <main>", "] step", "] step\naddup:\n=> E833", "A=03 ", "S=9EFE",
                            "PC=E833"});
}

TEST_F(Debugger, WatchpointCatchesTheWriteAndNamesTheInstruction) {
    // Past the start's CLR of the same byte, the first write is the total's.
    const run_result o = session("b main\nc\nwa total\nc\nregs\nx total 1\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"watchpoint 2: writes of $6101-$6101",
                            "] watchpoint 2: $06 written at $6101 (was $00) by the instruction at $E822 <after>\n"
                            "=> E825  A7 80           STA  ,X+",
                            "PC=E825", "6101: 06"});
}

TEST_F(Debugger, ReadWatchAndRangesAndConditions) {
    const run_result o = session("rw $60FF +2\nc\nd\nb after if [ticks] == 2 && A == 6\nc\np [ticks]\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"watchpoint 1: reads of $60FF-$6100",
                            // the interrupt handler's INC reads the count first
                            "] watchpoint 1: $00 read at $6100 by the instruction at $E83F",
                            "breakpoint 2 at $E822 <after> if [ticks] == 2 && A == 6",
                            "[frame 2 ", "] breakpoint 2 at $E822 <after>", "$0002  2"});
}

TEST_F(Debugger, BreaksOnTheTimersInterrupt) {
    const run_result o = session("catch irq\nc\nregs\nc\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // The timer counts 20000 cycles from its start in the first frame.
    expect_in_order(o.out, {"caught: irq", "[frame 1 line 1 ", "] IRQ: entry through $FFF8 to $E83C <irq>\nirq:\n=> E83C",
                            "S=9EF4", "CC=D0 EF-I----", "[frame 2 line 1 ", "] IRQ: entry"});
}

// Code stored in RAM and run there: each kind of instruction caught stops
// before it runs, and not again on the way on.
TEST_F(Debugger, CatchesSoftwareInterruptsIllegalOpcodesAndTraps) {
    const run_result o = session("catch swi swi2 swi3 illegal trap\n"
                              "poke $7000 3F\nr pc 7000\nc\nregs\n"
                              "poke $7010 10 3F\nr pc 7010\nc\n"
                              "poke $7020 11 3F\nr pc 7020\nc\n"
                              "poke $7030 01\nr pc 7030\nc\n"
                              "poke $7040 10 01\nr pc 7040\nc\n"
                              "poke $7050 02\nr pc 7050\nc\ns\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"caught: swi swi2 swi3 illegal trap", "] SWI at $7000\n=> 7000  3F              SWI",
                            "S=0000", "PC=7000", "] SWI2 at $7010", "] SWI3 at $7020",
                            "] illegal opcode $01 at $7030", "] illegal opcode $10 $01 at $7040",
                            "] ROM service trap at $7050", "] step", "PC=7051"});
}

TEST_F(Debugger, RegistersAndMemorySetAndSeen) {
    const run_result o = session("b after\nc\nr a 41 x=5000 CC $01\nregs\np D\npoke total 7 8\nx total 2\n"
                              "fill $6200 $6203 #255\nx $6200 4\ns 2\nx $5000 1\nregs\nr q 1\nr a 100\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"A=41 B=1F X=5000 Y=0000 U=0000 S=9F00 DP=00 CC=01 -------C PC=E822",
                            "A=41 B=1F X=5000", "$411F  16671", "6101: 07 08", "$6200-$6203 filled with $FF",
                            "6200: FF FF FF FF",
                            // the program stores the A set here where X was set
                            "] step", "5000: 41", "X=5001", "q: registers are A B D X Y U S PC DP CC",
                            "100 does not fit in the register"});
}

TEST_F(Debugger, DisassemblyNamesSymbols) {
    const run_result o = session("b addup\nc\ndis\ndis main 3\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"keep:\n   E82F  8D 09           BSR  >E83A      <twice>\n",
                            "addup:\n=> E833  8B 02           ADDA #02\n", "   E835  8D 01           BSR  >E838      <inner>",
                            "main:\n   E81D  86 03           LDA  #03\n   E81F  BD E8 33        JSR  >E833      <addup>\n"
                            "after:\n   E822  B7 61 01        STA  >6101      <total>\n"});
}

TEST_F(Debugger, FramesCyclesTraceAndStates) {
    const fs::path trace = tmp.path / "trace.txt", state = tmp.path / "two.sta";
    const run_result o = session("fr 2\nsave " + state.string() + "\ncy 500\ntrace " + trace.string() +
                              "\ns 3\ntrace off\nfr 1\nload " + state.string() + "\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"[frame 2 line 0 cycle 39938] frames run", "state saved in", "] cycles run",
                            "tracing every instruction into", "] step", "ended", "[frame 3 line 0 cycle 59904] frames run",
                            "[frame 2 line 0 cycle 39938] state loaded from"});
    const std::string lines = slurp(trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
}

TEST_F(Debugger, MistakesAreSaidAndTheSessionGoesOn) {
    const run_result o = session("bogus\nb nowhere\nb 12345\nwa $6100 $60FF\ns 0\nsave /nonexistent/dir/x.sta\n"
                              "symbols /nonexistent.sym\nb main if (A\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"bogus: no such command (help lists them)", "no register or symbol is called \"nowhere\"",
                            "12345 is not an address of the machine", "the range ends before it starts",
                            "0 is not a count of instructions", "Erreur", "/nonexistent.sym cannot be read",
                            "a \")\" is missing", "PC=E800"});
}

TEST_F(Debugger, TheScriptsEndLeavesTheRunToItsOptions) {
    const run_result o = session("b addup\nc\n", {}, 5);
    EXPECT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"] breakpoint 1 at $E833 <addup>"});
    EXPECT_EQ(o.out.find("the run ends"), std::string::npos) << "past the script, the debugger is gone";
    const run_result limited = session("c\n", {}, 5);
    expect_in_order(limited.out, {"the run ends after frame 4"});
}

// A run under the debugger, stopped often or never, is the run without it.
TEST_F(Debugger, SamePictureAndSoundWithAndWithoutIt) {
    const auto outputs = [&](const std::string& name) {
        return std::vector<std::string>{"--png", (tmp.path / (name + ".png")).string(), "--wav",
                                        (tmp.path / (name + ".wav")).string()};
    };
    std::vector<std::string> plain = {"--dir", DEBUG_DIR, "--bench", "--frames", "40"};
    const auto plain_out = outputs("plain");
    plain.insert(plain.end(), plain_out.begin(), plain_out.end());
    ASSERT_EQ(run(plain).status, 0);

    const std::string never = "b addup if A == #200\nwa $9000 $90FF\naw $A000\ncatch swi swi2 swi3 illegal firq nmi\nc\n";
    const std::string often = "b irq\nc\nc\nc\ns 50\nn\nfinish\nd\nwa total\nc\nc\nd\ncatch irq\nc\nfr 3\ncy 12345\nc\n"
                              "uncatch\nc\n";
    for (const auto& [name, script] : {std::pair{"never", never}, {"often", often}}) {
        const run_result o = session(script, outputs(name), 40);
        ASSERT_EQ(o.status, 0) << name << o.err;
        EXPECT_NE(o.out.find("the run ends after frame 39"), std::string::npos) << name << o.out;
        EXPECT_EQ(slurp_bytes(tmp.path / (std::string(name) + ".png")), slurp_bytes(tmp.path / "plain.png")) << name;
        EXPECT_EQ(slurp_bytes(tmp.path / (std::string(name) + ".wav")), slurp_bytes(tmp.path / "plain.wav")) << name;
    }
}

// A step runs one instruction whatever stop came before: the start, a
// frame's end, a watchpoint, a breakpoint; a count runs that many.
TEST_F(Debugger, EachStepRunsExactlyOneInstruction) {
    const run_result o = session("s\nregs\ns 3\nregs\nwa total\nc\nregs\ns\nregs\nd\nfr 1\nregs\ns\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"] step\n=> E804", "S=9F00 DP=00 CC=58 -F-IN--- PC=E804",  // LDS #9F00 run
                            "] step\n=> E80D", "PC=E80D",                                // CLR, CLR, LDD
                            "] watchpoint 1:", "PC=", "] step", "] frames run", "PC=", "] step", "PC="});
    // After the watchpoint and after the frame's end, one instruction each.
    const auto pcs = [&] {
        std::vector<unsigned> found;
        for (size_t at = 0; (at = o.out.find("PC=", at)) != std::string::npos; at += 3)
            found.push_back(static_cast<unsigned>(std::stoul(o.out.substr(at + 3, 4), nullptr, 16)));
        return found;
    }();
    ASSERT_EQ(pcs.size(), 6u) << o.out;
    EXPECT_NE(pcs[3], pcs[2]) << "the step after the watchpoint ran nothing\n" << o.out;
    EXPECT_NE(pcs[5], pcs[4]) << "the step after the frame's end ran nothing\n" << o.out;
    // And from the start, s 3 is three instructions, as three steps are.
    const run_result three = session("s\ns\ns\nregs\nq\n");
    expect_in_order(three.out, {"PC=E80A"});
}

// Nesting without end is refused with a message, not a crashed runner;
// arithmetic past 64 bits is an error, not a wrapped value.
TEST_F(Debugger, DeepNestingAndOverflowAreErrors) {
    // Within a line's bound, far past the nesting's.
    const std::string deep = std::string(2000, '(') + "1" + std::string(2000, ')');
    const std::string bytes = std::string(2000, '[') + "0" + std::string(2000, ']');
    const std::string minus(4000, '-');
    const run_result o = session("p " + deep + "\np " + bytes + "\np " + minus + "1\nb main if " + deep +
                                 "\np $7FFFFFFFFFFFFFFF+1\np 0-$7FFFFFFFFFFFFFFF-2\np -(0-$7FFFFFFFFFFFFFFF-1)\n"
                                 "p $7FFFFFFFFFFFFFFF\np ((((2))))+[0]-[0]\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"expression too deep", "expression too deep", "expression too deep",
                            "expression too deep", "overflow", "overflow", "overflow", "$7FFFFFFFFFFFFFFF  9223372036854775807",
                            "$0002  2"});
    EXPECT_EQ(o.out.find("breakpoint 1"), std::string::npos) << "a condition too deep is no breakpoint";
}

// What is not a regular file is refused at once, status 1: a FIFO would
// block and /dev/zero never end. A line past the bound is refused too.
TEST_F(Debugger, ScriptsAndSymbolsAreRegularFilesOfBoundedLines) {
    const fs::path fifo = tmp.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string quit = (tmp.path / "quit.txt").string();
    std::ofstream(quit) << "q\n";
    for (const std::string& bad : {std::string("/dev/zero"), fifo.string(), tmp.path.string()}) {
        for (const std::vector<std::string>& given : {std::vector<std::string>{"--debug-script", bad},
                                                      std::vector<std::string>{"--debug-script", quit, "--symbols", bad}}) {
            std::vector<std::string> args = {"--dir", DEBUG_DIR, "--bench", "--frames", "5"};
            args.insert(args.end(), given.begin(), given.end());
            const run_result o = run(args);
            EXPECT_EQ(o.status, 1) << bad << o.out << o.err;
            EXPECT_NE((o.out + o.err).find("not a regular file"), std::string::npos) << bad << o.out << o.err;
        }
    }
    std::ofstream(tmp.path / "long.sym") << "first $0001 x\n" << std::string(100000, 'x') << " $0002 x\n";
    const run_result o = session("symbols /dev/zero\nsymbols " + fifo.string() + "\ntrace " + fifo.string() +
                                 "\nsymbols " + (tmp.path / "long.sym").string() + "\n" + std::string(100000, 'p') +
                                 "\np #1\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"/dev/zero: not a regular file", fifo.string() + ": not a regular file",
                            fifo.string() + ": not a regular file", "long.sym:2: not a line of a symbol table",
                            "script.txt:5: a line longer than 4096 characters, skipped",
                            "$0001  1"});
}

// A script that ends without quit, with no --frames, leaves the run to its
// 50 frames; a `continue` under it ends there too.
TEST_F(Debugger, AScriptAloneRunsTheDefaultFifty) {
    std::ofstream(tmp.path / "go.txt") << "c\n";
    const run_result go = run({"--dir", DEBUG_DIR, "--bench", "--debug-script", (tmp.path / "go.txt").string()});
    EXPECT_EQ(go.status, 0) << go.err;
    expect_in_order(go.out, {"the run ends after frame 49"});
    std::ofstream(tmp.path / "end.txt") << "b addup\nc\n";
    const fs::path picture = tmp.path / "end.png";
    const run_result end = run({"--dir", DEBUG_DIR, "--bench", "--debug-script", (tmp.path / "end.txt").string(),
                                "--png", picture.string()});
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_TRUE(fs::exists(picture)) << "the run ended of itself";
}

// The debugger's load applies --load-state's checks: a state past the run's
// end or past the state to save is refused and the machine is untouched.
TEST_F(Debugger, LoadRefusesAStatePastTheRunsEnd) {
    const fs::path state = tmp.path / "three.sta";
    ASSERT_EQ(session("fr 3\nsave " + state.string() + "\nq\n").status, 0);
    const fs::path saved = tmp.path / "saved.sta";
    for (const auto& more : {std::vector<std::string>{}, {"--save-state", saved.string() + "@1"}}) {
        const run_result o = session("load " + state.string() + "\nregs\nq\n", more, more.empty() ? 2 : 10);
        EXPECT_EQ(o.status, 0) << o.err;
        expect_in_order(o.out, {"three.sta: not loaded: ", "lies before the loaded state's frame 3", "PC=E800"});
        EXPECT_EQ(o.out.find("state loaded"), std::string::npos) << o.out;
    }
    const run_result later = session("load " + state.string() + "\nc\n", {}, 5);
    expect_in_order(later.out, {"[frame 3 line 0 cycle 59904] state loaded from", "the run ends after frame 4"});
}

// A trace that does not reach its file whole fails the run, at quit as at
// `trace off`.
TEST_F(Debugger, ATraceCutShortFailsTheRun) {
    const fs::path trace = tmp.path / "trace.txt";
    const fs::path file = tmp.path / "cut.txt";
    std::ofstream(file) << "trace " << trace.string() << "\nfr 3\nq\n";
    const run_result o = run_program("/bin/sh", {"-c", "ulimit -f 8; exec \"$0\" \"$@\"", RUNNER, "--dir", DEBUG_DIR,
                                                 "--bench", "--debug-script", file.string()});
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_NE(o.out.find("ended: write error"), std::string::npos) << o.out;
    std::ofstream(file) << "trace " << trace.string() << "\nfr 3\ntrace off\nfr 1\nq\n";
    const run_result off = run_program("/bin/sh", {"-c", "ulimit -f 8; exec \"$0\" \"$@\"", RUNNER, "--dir",
                                                   DEBUG_DIR, "--bench", "--debug-script", file.string()});
    EXPECT_EQ(off.status, 1) << off.out << off.err;
    expect_in_order(off.out, {"ended: write error", "] frames run"});
}

// $hex is always the number; a bare word is the symbol, which loading the
// table notes. Relative names in commands start where the runner started.
TEST_F(Debugger, HexNumbersSymbolsAndFileNames) {
    std::ofstream(tmp.path / "hex.sym") << "BEEF   $1234  x.asm:1\nADD    $0042  x.asm:2\nloop   $E800  x.asm:3\n";
    std::ofstream(tmp.path / "script.txt") << "symbols hex.sym\np BEEF\np $BEEF\np 0xBEEF\np ADD\np $ADD\n"
                                           << "save here.sta\nload script.txt\nq\n";
    const run_result o = run_program(RUNNER, {"--dir", DEBUG_DIR, "--bench", "--frames", "5", "--debug-script",
                                              "script.txt"}, tmp.path);
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"3 symbols from " + (tmp.path / "hex.sym").string(), "note: the symbol ADD is also a hex number",
                            "note: the symbol BEEF is also a hex number", "$1234  4660", "$BEEF  48879",
                            "$BEEF  48879", "$0042  66", "$0ADD  2781", "state saved in here.sta",
                            // the core's message, in UTF-8
                            "Erreur: ce fichier n'est pas un \xC3\xA9tat de la machine."});
    EXPECT_TRUE(fs::exists(tmp.path / "here.sta"));
    EXPECT_FALSE(fs::exists(fs::path(DEBUG_DIR) / "here.sta"));
}

}  // namespace
