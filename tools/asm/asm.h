// Public interface of the 6809 assembler: a multi-pass assembler for Motorola
// syntax that turns a source file into a raw binary image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The convention a source was written for, where conventions read the same
// line differently; `ours` refuses such a line rather than guess.
enum class asm_syntax { ours, motorola, lwasm, a09, a09_flex, as09, asm6809, c6809 };

struct asm_options {
    int org = -1;        // address of the image's first byte; -1: the lowest address assembled
    int size = -1;       // exact image length in bytes; -1: up to the last byte assembled
    uint8_t fill = 0xFF; // gaps and padding
    std::vector<std::pair<std::string, std::string>> defines;  // NAME, value expression
    std::vector<std::string> include_dirs;  // searched after the including file's folder
    bool listing = false;
    bool werror = false;  // warnings fail the run as errors do
    // Forward references take their shortest forms too (passes until no size
    // changes); false keeps every size the first pass chose.
    bool optimise = true;
    asm_syntax syntax = asm_syntax::ours;
    // Bounds on what macros and includes may expand to, so that no source
    // runs for ever: statements and bytes of text in one pass, and seconds
    // for the whole run.
    int64_t max_lines = 1'000'000;
    int64_t max_bytes = 64 << 20;
    int max_seconds = 20;
};

struct asm_symbol_entry {
    std::string name;  // as written (@-local names without their block)
    int64_t value = 0;
    std::string file;  // "-D" for a command-line define
    int line = 0;
};

struct asm_result {
    bool ok = false;
    int base = 0;                     // address of image[0]
    int start = -1;                   // END's operand; -1 when END gives none
    std::vector<uint8_t> image;
    // The assembled bytes as runs of (address, length), by address: the gaps
    // between ORGs and the space RMB reserves are in no run.
    std::vector<std::pair<int, int>> runs;
    std::vector<std::string> errors;  // "FILE:LINE: message (column N: text)", in source order
    std::vector<std::string> warnings;  // "FILE:LINE: warning: message (column N: text)"
    std::string listing;              // when asked for: address, bytes, source line
    std::vector<std::string> files;   // every file read, for build dependencies
    std::vector<asm_symbol_entry> symbols;  // sorted by name, when ok
};

// The convention of a `--syntax` name ("motorola", "a09-flex"...); false when there is none.
bool asm_SyntaxByName(std::string_view name, asm_syntax& out);
// The names, separated by blanks, for a usage text.
std::string asm_SyntaxNames();
// The convention a source file's name implies when none is given: `c6809`
// for a name ending `.ass`, else ours.
asm_syntax asm_SyntaxOfFile(std::string_view path);

// One line per symbol: name, value in hex, where it is defined.
std::string asm_SymbolTable(const std::vector<asm_symbol_entry>& symbols);

// Include paths are relative to the folder of the including file, then to
// each of the include folders.
asm_result asm_AssembleFile(const std::string& path, const asm_options& options);

// Assembles text held in memory as if it were the file `name`.
asm_result asm_AssembleText(const std::string& name, const std::string& text,
                            const asm_options& options);
