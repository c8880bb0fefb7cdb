// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct key_press {
    int key;    // key number 0 to 80
    int frame;  // pressed before this frame runs
    int hold;   // frames held down
};

struct typed_text {
    std::string text;
    int frame;  // typing starts before this frame runs
};

struct memory_dump {
    int address;
    int length;
};

struct runner_options {
    std::string dir;   // empty: the current directory
    std::string cart;  // empty: the default cartridge when it exists
    std::string k7;
    bool k7_writable = false;  // the tape may be recorded onto (a .k7 the user may write)
    std::string sap[2];
    int frames = 50;
    std::vector<key_press> keys;
    std::vector<typed_text> texts;
    std::string png;
    std::string wav;
    std::vector<memory_dump> dumps;
    std::string trace;
    bool bench = false;
    std::string save_state;      // written once this many frames have run:
    int save_state_frame = -1;   // -1 for none
    std::string load_state;      // replaces the machine before the first frame
    // The debugger: a prompt, a script of commands, symbols for both. Under
    // it the run has no end but `quit` unless --frames gives one.
    bool debug = false;
    std::string debug_script;
    std::string symbols;
    bool frames_given = false;
};

extern const char* const runner_usage;  // one line, for mistakes
extern const char* const runner_help;   // every option, for --help

// The options, or nothing after printing what is wrong and the usage line.
std::optional<runner_options> parse_options(int argc, char** argv);
