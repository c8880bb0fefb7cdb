// The debugger's sessions: the runner under --debug-script on a program of
// ours with its symbols, what the commands print, and the run it leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/headless/tests/runner_support.h"

namespace {

using namespace runner_test;

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

struct Debugger : ::testing::Test {
    scratch tmp;

    // The runner on the program, the script given, symbols loaded, at most
    // `frames` frames so that a session gone wrong ends.
    outcome session(const std::string& script, std::vector<std::string> more = {}, int frames = 200) {
        const fs::path file = tmp.path / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> args = {"--dir",    DEBUG_DIR, "--bench", "--symbols", std::string(DEBUG_DIR) + "/program.sym",
                                         "--frames", std::to_string(frames), "--debug-script", file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    outcome run(const std::vector<std::string>& args) {
        std::string cmd = quoted(RUNNER);
        for (const auto& a : args)
            cmd += " " + quoted(a);
        cmd += " </dev/null >" + quoted((tmp.path / "out").string()) + " 2>" + quoted((tmp.path / "err").string());
        outcome o;
        const int raw = std::system(cmd.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(tmp.path / "out");
        o.err = slurp(tmp.path / "err");
        return o;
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
    const outcome o = session("regs\nquit\n");
    EXPECT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"11 symbols from", "[frame 0 line 0 cycle 0] the machine stands before its first instruction",
                            "reset:\n=> E800  10 CE 9F 00     LDS  #9F00",
                            "A=00 B=00 X=0000 Y=0000 U=0000 S=0000 DP=00 CC=54 -F-I-Z-- PC=E800"});
    EXPECT_EQ(o.out.find("the run ends"), std::string::npos) << "quit ends the run at once";
}

TEST_F(Debugger, BreakpointOnASymbolThenRunToTheReturn) {
    const outcome o = session("b addup\nc\nregs\nfinish\nregs\nc\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"breakpoint 1 at $E833 <addup>\n",
                            "] breakpoint 1 at $E833 <addup>\naddup:\n=> E833  8B 02           ADDA #02",
                            "A=03 ", "PC=E833",
                            // inner's own RTS (deeper on the stack) does not count
                            "] returned to $E822 <after>\nafter:\n=> E822", "A=06 ", "S=9F00", "PC=E822",
                            "] breakpoint 1 at $E833 <addup>"});
}

TEST_F(Debugger, NextStepsOverTheCallAndStepGoesIntoIt) {
    const outcome o = session("b main\nc\ns\nn\nregs\nd\nb main\nc\ns\ns\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"] breakpoint 1 at $E81D <main>", "] step\n=> E81F  BD E8 33        JSR  >E833      <addup>",
                            "] back from the call at $E822 <after>", "A=06 ", "PC=E822",
                            "] breakpoint 2 at $E81D <main>", "] step", "] step\naddup:\n=> E833", "A=03 ", "S=9EFE",
                            "PC=E833"});
}

TEST_F(Debugger, WatchpointCatchesTheWriteAndNamesTheInstruction) {
    // Past the start's CLR of the same byte, the first write is the total's.
    const outcome o = session("b main\nc\nwa total\nc\nregs\nx total 1\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"watchpoint 2: writes of $6101-$6101",
                            "] watchpoint 2: $06 written at $6101 (was $00) by the instruction at $E822 <after>\n"
                            "=> E825  A7 80           STA  ,X+",
                            "PC=E825", "6101: 06"});
}

TEST_F(Debugger, ReadWatchAndRangesAndConditions) {
    const outcome o = session("rw $60FF +2\nc\nd\nb after if [ticks] == 2 && A == 6\nc\np [ticks]\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"watchpoint 1: reads of $60FF-$6100",
                            // the interrupt handler's INC reads the count first
                            "] watchpoint 1: $00 read at $6100 by the instruction at $E83F",
                            "breakpoint 2 at $E822 <after> if [ticks] == 2 && A == 6",
                            "[frame 2 ", "] breakpoint 2 at $E822 <after>", "$0002  2"});
}

TEST_F(Debugger, BreaksOnTheTimersInterrupt) {
    const outcome o = session("catch irq\nc\nregs\nc\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // The timer counts 20000 cycles from its start in the first frame.
    expect_in_order(o.out, {"caught: irq", "[frame 1 line 1 ", "] IRQ: entry through $FFF8 to $E83C <irq>\nirq:\n=> E83C",
                            "S=9EF4", "CC=D0 EF-I----", "[frame 2 line 1 ", "] IRQ: entry"});
}

// Code stored in RAM and run there: each kind of instruction caught stops
// before it runs, and not again on the way on.
TEST_F(Debugger, CatchesSoftwareInterruptsIllegalOpcodesAndTraps) {
    const outcome o = session("catch swi swi2 swi3 illegal trap\n"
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
    const outcome o = session("b after\nc\nr a 41 x=5000 CC $01\nregs\np D\npoke total 7 8\nx total 2\n"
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
    const outcome o = session("b addup\nc\ndis\ndis main 3\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"keep:\n   E82F  8D 09           BSR  >E83A      <twice>\n",
                            "addup:\n=> E833  8B 02           ADDA #02\n", "   E835  8D 01           BSR  >E838      <inner>",
                            "main:\n   E81D  86 03           LDA  #03\n   E81F  BD E8 33        JSR  >E833      <addup>\n"
                            "after:\n   E822  B7 61 01        STA  >6101      <total>\n"});
}

TEST_F(Debugger, FramesCyclesTraceAndStates) {
    const fs::path trace = tmp.path / "trace.txt", state = tmp.path / "two.sta";
    const outcome o = session("fr 2\nsave " + state.string() + "\ncy 500\ntrace " + trace.string() +
                              "\ns 3\ntrace off\nfr 1\nload " + state.string() + "\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"[frame 2 line 0 cycle 39938] frames run", "state saved in", "] cycles run",
                            "tracing every instruction into", "] step", "ended", "[frame 3 line 0 cycle 59904] frames run",
                            "[frame 2 line 0 cycle 39938] state loaded from"});
    const std::string lines = slurp(trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
}

TEST_F(Debugger, MistakesAreSaidAndTheSessionGoesOn) {
    const outcome o = session("bogus\nb nowhere\nb 12345\nwa $6100 $60FF\ns 0\nsave /nonexistent/dir/x.sta\n"
                              "symbols /nonexistent.sym\nb main if (A\nregs\nq\n");
    ASSERT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"bogus: no such command (help lists them)", "no register or symbol is called \"nowhere\"",
                            "12345 is not an address of the machine", "the range ends before it starts",
                            "0 is not a count of instructions", "Erreur", "/nonexistent.sym cannot be read",
                            "a \")\" is missing", "PC=E800"});
}

TEST_F(Debugger, TheScriptsEndLeavesTheRunToItsOptions) {
    const outcome o = session("b addup\nc\n", {}, 5);
    EXPECT_EQ(o.status, 0) << o.err;
    expect_in_order(o.out, {"] breakpoint 1 at $E833 <addup>"});
    EXPECT_EQ(o.out.find("the run ends"), std::string::npos) << "past the script, the debugger is gone";
    const outcome limited = session("c\n", {}, 5);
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
        const outcome o = session(script, outputs(name), 40);
        ASSERT_EQ(o.status, 0) << name << o.err;
        EXPECT_NE(o.out.find("the run ends after frame 39"), std::string::npos) << name << o.out;
        EXPECT_EQ(slurp_bytes(tmp.path / (std::string(name) + ".png")), slurp_bytes(tmp.path / "plain.png")) << name;
        EXPECT_EQ(slurp_bytes(tmp.path / (std::string(name) + ".wav")), slurp_bytes(tmp.path / "plain.wav")) << name;
    }
}

}  // namespace
