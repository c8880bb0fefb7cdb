// State shared by the assembler's files: one record per run.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/asm/asm.h"

struct asm_symbol {
    int64_t value = 0;
    bool known = false;   // value available in the current pass
    bool is_set = false;  // SET symbols may be redefined
    bool address = false; // a label of an address, not an EQU or SET value
    bool guess = false;   // its value is C's reading of a precedence mix; `other` the left-to-right one
    int64_t other = 0;
    int def_stmt = -1;    // statement that defines it; -2 for command-line defines
    std::string file;     // where it is (last) defined, for the symbol table
    int line = 0;
};

struct asm_value {
    int64_t v = 0;
    bool known = false;
    bool address = false;  // `*` or an address label, as written alone
    // With no convention given: read left to right the expression gives
    // `other` instead (the operators' precedence decides).
    bool guess = false;
    int64_t other = 0;
};

struct asm_condition {
    bool outer = true;       // the enclosing lines are assembled
    bool taking = true;      // this branch is assembled
    bool seen_else = false;
    std::string file;        // where the IF is, for an IF left open
    int line = 0;
};

struct asm_macro {
    std::vector<std::string> lines;
    int def_stmt = -1;
    std::string file;
    int line = 0;
};

// What a convention reads its own way. `ours` has every rule off but the
// first; each other convention turns on those its assembler follows.
struct asm_rules {
    const char* name = "";
    asm_syntax syntax = asm_syntax::ours;
    bool refuse_guesses = false;             // a value that the convention would change is an error
    bool left_to_right = false;              // binary operators without precedence
    bool low_byte_direct = false;            // `<addr` is the low byte of any address
    bool cpx = false;                        // CPX is CMPX
    bool dot_names_global = false;           // `.name` is an ordinary name
    bool fcc_any_delimiter = false;          // FCC ;text; and the like
    bool blocks_end_at_blank = false;        // @name blocks end at a blank line only
    bool brace_parameters = false;           // {1} in macro bodies
    bool pragma_cescapes = false;            // PRAGMA cescapes reads C escapes in strings
    bool zero_offset_kept = false;           // 0,R is the 5-bit offset 0, not ,R
    bool forward_long = false;               // a forward reference takes the long form
    bool dollar_hex_suffix = false;          // $80h
    bool pc_is_pcr = false;                  // label,PC means label,PCR
    bool blank_before_operator = false;      // `#A / 256`: a blank then an operator goes on
    bool dp_by_setdp_only = false;           // no direct page until SETDP names one
    bool segments = false;                   // BSS and CODE, each with its own counter
    bool local_names = false;                // LOCAL names in macro bodies
    bool db_dw_ds = false;                   // DB DW DS
    bool sections = false;                   // SECTION name, placed in order
    bool delimited_include = false;          // INCLUDE /file/
    bool slash_arguments = false;            // a macro argument /a,b/ keeps its commas
    bool exports = false;                    // EXPORT names (accepted: one image, no linker)
    bool bare_sections = false;              // CODE, DATA, RAM alone: SECTION CODE and so on
    bool empty_operand_direct = false;       // `LSR` alone is LSR $00, with a warning
    bool zero_before_increment = false;      // 0,X+ is ,X+, with a warning
    bool forward_set = false;                // a SET symbol used before its first SET: the passes' value
    bool dot_is_here = false;                // `.` alone is the location counter (in a module, the data's)
    bool os9_modules = false;                // MOD ... EMOD, OS9 n, a module's data counter
    bool shift_operators = false;            // <+n and <-n shift left and right
    bool containers = false;                 // (main) and (include) parts of one file
    bool parameters_from_0 = false;          // \0 is a macro's first argument
    bool block_comments = false;             // a line holding only / opens or closes a comment
    bool thomson_directives = false;         // INCLUD, INCDAT, GOTO
    bool macros_over_directives = false;     // a macro may take another convention's directive name
};
const asm_rules& asm_rules_of(asm_syntax syntax);

// A named section: its own location counter. One never moved by ORG starts
// where the section named before it ends (in the order they first appear).
struct asm_section {
    std::string name;
    int64_t loc = 0;
    int64_t end = 0;            // highest address reached in this pass
    int64_t last_end = -1;      // the same in the pass before
    bool entered = false;       // in this pass
};

inline constexpr int ASM_NO_DP = -1;  // SETDP without operand: never choose direct automatically

// Lines of a file to assemble, numbered from `first_line`: the whole file,
// or one part of a container file.
struct asm_part {
    std::string name;
    std::string_view text;
    int first_line = 1;
};
struct asm_source {
    asm_part main;
    std::vector<asm_part> parts;  // the (include) parts of a container
};

struct asm_context {
    const asm_options* opt = nullptr;
    const asm_rules* rules = nullptr;
    // Pragmas of the run: the 5-bit zero offset, C escapes in strings.
    bool zero_offset_kept = false;
    bool cescapes = false;
    asm_result* res = nullptr;
    int pass = 0;
    bool final_pass = false;

    std::unordered_map<std::string, asm_symbol> symbols;
    std::string scope;  // last global address label, prefix of .local names
    // Blocks of @local names, ended by a blank line or a global label; each
    // macro expansion is a block of its own. Numbered anew in each pass.
    int at_block = 0;
    int blocks = 0;

    std::vector<asm_condition> conditions;

    std::map<std::string, asm_macro> macros;  // by upper-case name
    std::string recording;                    // macro whose body is being read
    int record_depth = 0;                     // MACRO lines nested in that body
    int record_stmt = -1;
    int macro_depth = 0;
    int expansions = 0;                       // numbers the \@ suffixes

    // Numeric local labels 1-99: the value of each definition, by statement.
    std::map<int, std::map<int, int64_t>> numeric;

    int64_t loc = 0;         // location counter
    // BSS and CODE segments, each with its counter; the other one's is kept here.
    bool in_bss = false;
    int64_t other_segment_loc = 0;
    std::vector<asm_section> sections;  // kept across passes
    int section = -1;                   // current one; -1 before the first

    // An OS-9 module from MOD to EMOD: where it starts, for its CRC, and its
    // data counter, which RMB moves instead of the code's address.
    bool in_module = false;
    int64_t module_start = 0;
    int64_t data_loc = 0;
    std::string module_file;
    int module_line = 0;

    int64_t stmt_start = 0;  // value of `*`
    int stmt = 0;            // current statement's number, the same in every pass
    int next_stmt = 0;
    int dp = 0;
    bool ended = false;      // END seen
    bool stmt_failed = false;
    bool overflow_reported = false;

    // Sizing decisions of the first pass, kept by the later ones.
    std::vector<uint8_t> stmt_unknown;  // an operand value was unknown in the first pass
    std::vector<int64_t> stmt_loc;      // location counter after each statement
    // With optimisation: the form each statement took in the last pass (see
    // instr.cpp), and whether a pass moved a statement or changed a value.
    std::vector<int8_t> stmt_form;
    bool changed = false;

    // Where the current statement comes from, and its fields (views into text).
    std::string file;
    int line = 0;
    std::string_view text;
    std::string_view label_field, op_field, operand_field;
    bool operator_follows = false;  // see asm_fields

    // Image being built, whole address space; only the final pass writes it.
    std::vector<uint8_t> mem;
    std::vector<uint8_t> written;
    int64_t low = -1, high = -1;     // emitted range of the first pass
    int64_t base = 0, limit = 0;     // image bounds in the final pass
    std::vector<uint8_t> stmt_bytes; // bytes of the current statement, for the listing
    int stmt_cycles = -1;            // base cycles of the current instruction, for the listing
    bool stmt_indexed = false;       // the indexed mode adds cycles of its own

    std::map<std::string, std::string> file_cache;
    // Each file's lines to assemble and, in a container file, its parts by name.
    std::unordered_map<std::string, asm_source> sources;
    // Where a file name written in a file was found, by that file and name.
    std::unordered_map<std::string, std::string> resolved;
    int depth = 0;

    // What this pass expanded, against the options' bounds; `aborted` ends
    // the run once one is passed.
    int64_t pass_lines = 0;
    int64_t pass_bytes = 0;
    std::chrono::steady_clock::time_point deadline;
    bool aborted = false;
};

// Counts `bytes` of text more for this pass; false (the run ended with an
// error naming the bound and the line) once a bound is passed.
bool asm_expand(asm_context& c, int64_t bytes);

// Reports an error at the current line (final pass only), pointing at the
// operand field, else the operation, else the label.
void asm_error(asm_context& c, const std::string& msg);
// Points at `where`, a part of the current line (an empty view: its position only).
void asm_error_at(asm_context& c, std::string_view where, const std::string& msg);
void asm_warning(asm_context& c, std::string_view where, const std::string& msg);
// The low `bits` bits of a value, with a warning when that cuts it (it fits
// neither as a signed nor as an unsigned number of that size).
int64_t asm_cut(asm_context& c, const asm_value& v, int bits, std::string_view where);
void asm_emit(asm_context& c, int byte);
void asm_emit_word(asm_context& c, int word);

// Expressions. `text` is the whole expression; false on a syntax error (reported).
bool asm_eval(asm_context& c, std::string_view text, asm_value& out);
// A value whose size the first pass decides: `size_known` tells whether it was known then.
bool asm_eval_sized(asm_context& c, std::string_view text, asm_value& out, bool& size_known);
// Checks a value against a range; reports "value out of range" when known and outside.
bool asm_in_range(asm_context& c, const asm_value& v, int64_t lo, int64_t hi);

// Text helpers.
std::string_view asm_trim(std::string_view s);
std::string asm_upper(std::string_view s);
// Quotes in expressions open character constants; in data lists, strings too.
enum class asm_quotes { expr, data };
// Splits at top-level commas (outside quotes and parentheses).
std::vector<std::string_view> asm_split_commas(std::string_view s, asm_quotes mode = asm_quotes::expr);
// Length of the quoted item at s[i] (s[i] is a quote).
size_t asm_quoted_length(std::string_view s, size_t i, asm_quotes mode);

// What follows an operation: nothing (the rest is a comment), an expression
// operand, a data list with strings, or free text read to the line's end.
enum class asm_operand { none, expr, data, text };
asm_operand asm_operand_kind(const asm_context& c, const std::string& upper_op);

struct asm_fields {
    std::string_view label, op, operand;
    bool operator_follows = false;  // a blank, then a binary operator and a blank, after the operand
    std::string up;          // the operation in upper case
    int operand_column = 0;  // 1-based column where the operand starts
};
asm_fields asm_split_fields(const asm_context& c, std::string_view line);
bool asm_is_ident_start(char ch);
bool asm_is_ident_char(char ch);
// Full name of a symbol as written: local names get the current scope.
std::string asm_symbol_name(const asm_context& c, std::string_view name);
bool asm_is_local(const asm_context& c, std::string_view name);
inline constexpr int ASM_MAX_NUMERIC_LABEL = 99;
// 1-99 written in the label field; 0 when it is no numeric label.
int asm_numeric_label(std::string_view name);
// `n` referred to backward (at or before this line) or forward; false when there is none.
bool asm_numeric_ref(const asm_context& c, int n, bool forward, int64_t& value);

// Symbols, files and directives.
inline constexpr uint64_t ASM_MAX_FILE = 1u << 20;
inline constexpr int ASM_MAX_INCLUDE_DEPTH = 16;
void asm_define(asm_context& c, std::string_view name, asm_value v, bool is_set);
// Every known symbol, sorted, with where it is defined.
std::vector<asm_symbol_entry> asm_collect_symbols(const asm_context& c);
// Contents of a file, read once per run; nullptr when it cannot be read.
const std::string* asm_load(asm_context& c, const std::string& path);
// The message for a file asm_load gave nothing for: its size bound when it
// is over it, else `otherwise`.
std::string asm_cannot_load(const std::string& path, const std::string& otherwise);
void asm_include(asm_context& c, const std::string& path);
// Assembles the part `name` of the current container file; false when it has none of that name.
bool asm_include_part(asm_context& c, std::string_view name);
bool asm_is_directive(const asm_context& c, const std::string& upper);
// A directive that no macro may be named after: in a convention where macros
// take other conventions' directive names, only its own directives.
bool asm_is_reserved_directive(const asm_context& c, const std::string& upper);
// The operation another spelling stands for (`=` is EQU, USE is INCLUDE,
// CPX is CMPX where the convention says so...).
std::string asm_operation_name(const asm_context& c, const std::string& upper);
void asm_directive(asm_context& c, const std::string& upper, std::string_view operand);
// The current section's end is noted at the end of each pass.
void asm_close_section(asm_context& c);

// Conditional assembly. asm_conditional takes an IF, ELSE or ENDIF line, or a
// line the conditions skip, and says whether it did.
bool asm_is_conditional(const std::string& upper);
bool asm_assembling(const asm_context& c);
bool asm_conditional(asm_context& c, const std::string& upper, std::string_view operand);

// Macros. asm_macro_recording takes the lines of a body being defined.
inline constexpr int ASM_MAX_MACRO_DEPTH = 16;
bool asm_macro_recording(asm_context& c, const std::string& upper, std::string_view raw);
void asm_macro_begin(asm_context& c, std::string_view name);
// Expands the macro `upper` if there is one defined before this line.
bool asm_macro_call(asm_context& c, const std::string& upper, std::string_view operand);
// Assembles one line (macro expansions call it); a `comment` line is only listed.
void asm_statement(asm_context& c, std::string_view raw, bool comment = false);

// Instructions. Returns false when `mne` is no instruction.
bool asm_is_mnemonic(std::string_view upper_mne);
// False for the inherent instructions, whose operand field is a comment.
bool asm_takes_operand(std::string_view upper_mne);
void asm_instruction(asm_context& c, std::string_view upper_mne, std::string_view operand);
