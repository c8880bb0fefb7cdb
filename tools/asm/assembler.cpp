// Passes, source files, symbols, the image and the listing.
//
// Pass 1 sizes every statement (see instr.cpp for the rule). Middle passes,
// silent, resolve EQU chains that refer forward and, with optimisation, shrink
// sizes until nothing moves. The final pass reports errors and writes the image.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tools/asm/internal.h"

namespace {

// One past the highest 16-bit address. It sizes the memory image and is the exclusive upper bound
// for `limit`.
constexpr int64_t ADDRESS_SPACE = 0x10000;
constexpr int MAX_PASSES = 12;           // first-pass sizes: EQU chains settle well before
constexpr int MAX_OPTIMISE_PASSES = 100;  // sizes only shrink, or grow once for good
constexpr size_t LIST_BYTES_PER_LINE = 5;
// At five bytes a line, a statement takes at most eight listing lines.
constexpr size_t LIST_MAX_BYTES = 40;
constexpr size_t LIST_CYCLES_WIDTH = 5;

// Appends one line in fixed columns: a head of six characters, 16 for the bytes (five of three
// characters and a blank), five for the cycles, then the source. The blanks at the end are
// trimmed, which stops at the newline of the line before.
void list_line(asm_context& c, const char* head, std::string_view bytes_col, std::string_view cycles,
               std::string_view src) {
    std::string& out = c.res->listing;
    out += head;
    out += bytes_col;
    for (size_t n = bytes_col.size(); n < 16; ++n) out += ' ';
    out += cycles;
    for (size_t n = cycles.size(); n < LIST_CYCLES_WIDTH; ++n) out += ' ';
    out += src;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
}

// Data statements longer than a line continue on lines of their own, up to
// LIST_MAX_BYTES; an EQU or SET line shows its value instead of an address.
void list_statement(asm_context& c, bool has_op, const asm_value* shown_value) {
    const std::vector<uint8_t>& b = c.stmt_bytes;
    size_t shown = std::min(b.size(), LIST_MAX_BYTES);
    size_t at = 0;
    // Runs at least once, so a statement without bytes still gets its line. Twelve bytes at $C000
    // give lines at $C000, $C005 and $C00A with 5, 5 and 2 bytes.
    do {
        char head[24];
        if (at == 0 && shown_value)
            std::snprintf(head, sizeof head, "=%04llX ",
                          static_cast<unsigned long long>(shown_value->v) & 0xFFFFFFFFull);
        else if (at == 0 && !has_op)
            std::snprintf(head, sizeof head, "      ");
        else
            std::snprintf(head, sizeof head, "%04llX  ",
                          static_cast<unsigned long long>(c.stmt_start + static_cast<int64_t>(at)) & 0xFFFF);
        size_t end = std::min(shown, at + LIST_BYTES_PER_LINE);
        std::string col;
        for (size_t k = at; k < end; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", b[k]);
            col += hex;
        }
        // The source stands on the first line; "..." stands on the last one when the statement has
        // more bytes than are shown.
        std::string_view src = at == 0 ? c.text : (end == shown && shown < b.size() ? "..." : "");
        // `+`: the indexed post-byte adds its own cycles.
        std::string cycles;
        if (at == 0 && c.stmt_cycles >= 0) cycles = std::to_string(c.stmt_cycles) + (c.stmt_indexed ? "+" : "");
        list_line(c, head, col, cycles, src);
        at = end;
    } while (at < shown);
}

// Tests the form of a name without looking it up. Labels and -D names both pass through here.
bool valid_name(std::string_view name) {
    if (name.empty() || !asm_is_ident_start(name[0])) return false;
    // @17 is an octal number.
    if (name[0] == '@' && name.size() > 1 && name.find_first_not_of("01234567", 1) == std::string_view::npos)
        return false;
    for (char ch : name)
        if (!asm_is_ident_char(ch)) return false;
    return true;
}

}  // namespace

// Takes one source line through a pass: split it, offer it to macro recording and then to the
// conditionals, define its label, run its operation, and compare the location with earlier passes.
// INCLUDE and macro calls lead to further statements before this one returns, so c.stmt and the
// other statement fields change under it.
void asm_statement(asm_context& c, std::string_view raw, bool comment) {
    if (c.aborted || !asm_expand(c, 0)) return;
    // The number identifies the statement from pass to pass: stmt_loc and def_stmt rely on it.
    // Comment, skipped and recorded lines take a number too, so the count doesn't depend on what a
    // line does.
    const int idx = c.next_stmt++;
    c.stmt = idx;
    c.text = raw;
    c.stmt_failed = false;
    c.stmt_bytes.clear();
    c.stmt_cycles = -1;
    c.stmt_indexed = false;
    // The address shown in the listing, and the mark by which asm_emit knows a statement's first
    // byte. ORG sets it again below.
    c.stmt_start = c.loc;

    if (comment) {
        // Inside a block comment: not even a macro body records it.
        if (c.final_pass && c.opt->listing) list_statement(c, false, nullptr);
        return;
    }
    const asm_fields f = asm_split_fields(c, raw);
    std::string_view label = f.label, op = f.op, rest = f.operand;
    c.label_field = label;
    c.op_field = op;
    c.operand_field = rest;
    c.operator_follows = f.operator_follows;
    const std::string up = asm_operation_name(c, f.up);
    const bool has_op = !op.empty();
    const asm_value* shown = nullptr;
    asm_value value;

    // An empty line starts a new block for @-local labels, whatever the convention.
    if (!has_op && label.empty() && asm_trim(raw).empty()) c.at_block = ++c.blocks;
    // Asked before the conditionals, so that an IF inside a macro body is recorded as text and not
    // evaluated at the definition.
    if (asm_macro_recording(c, up, raw)) {
        if (c.final_pass && c.opt->listing) list_statement(c, false, nullptr);
        return;
    }
    // A skipped line defines no label and emits nothing, but still goes on to the location check
    // and the listing below.
    const bool skipped = asm_conditional(c, up, rest);
    if (!skipped && up == "MACRO") {
        asm_macro_begin(c, label);
        if (c.final_pass && c.opt->listing) list_statement(c, false, nullptr);
        return;
    }
    if (!skipped && up == "ENDM") asm_error(c, "ENDM without MACRO");
    if (!skipped && (has_op || !label.empty())) {
        // A bad label is kept out of the symbols while its operation still runs, so later
        // addresses stay the same and one mistake doesn't bring on others.
        bool label_ok = true;
        const int numeric = asm_numeric_label(label);
        if (numeric && (up == "EQU" || up == "SET")) {
            asm_error_at(c, label, "a numeric label names an address");
            label_ok = false;
        } else if (!label.empty() && !numeric && !valid_name(label)) {
            asm_error_at(c, label, "bad label " + std::string(label));
            label_ok = false;
        } else if (!label.empty() && !numeric && up != "MACRO") {
            // Often an instruction written in the first column, where it reads as a label. It is a
            // legal name all the same, so this is just a warning.
            const std::string spelt = asm_upper(label);
            if (asm_is_mnemonic(spelt) || asm_is_directive(c, spelt))
                asm_warning(c, label, "label " + std::string(label) + " is spelt like the " +
                                          (asm_is_mnemonic(spelt) ? "instruction " : "directive ") + spelt);
        }
        // When the expression can't be evaluated, the name is still entered with a default value:
        // the symbol then exists with this statement as its definer, and a later pass can fill it
        // in.
        if (up == "EQU" || up == "SET") {
            if (label.empty())
                asm_error_at(c, op, "missing label");
            else if (asm_eval(c, rest, value) && label_ok)
                asm_define(c, label, value, up == "SET");
            else if (label_ok)
                asm_define(c, label, asm_value{}, up == "SET");
            shown = &value;
        } else {
            // ORG runs before its label is defined, so that `START ORG $C000` gives START the
            // value $C000 and not the location before it. The general dispatch further down leaves
            // ORG out, or it would run twice.
            if (up == "ORG") {
                asm_directive(c, up, rest);
                c.stmt_start = c.loc;
            }
            // In an OS-9 module, a reservation's label is an offset in the module's data.
            const bool data_label = c.in_module && (up == "RMB" || up == "RMD" || up == "RMQ");
            if (numeric) {
                // Keyed by statement as well as by number, so the same numeric label may stand in
                // many places, and each pass overwrites its own entries.
                c.numeric[numeric][c.stmt] = c.loc;
            } else if (!label.empty() && label_ok) {
                asm_define(c, label, data_label ? asm_value{c.data_loc, true} : asm_value{c.loc, true, true}, false);
                // An ordinary label becomes the scope for the local names after it. It also opens
                // a new @ block, unless the convention ends blocks at blank lines.
                if (!asm_is_local(c, label)) {
                    c.scope = std::string(label);
                    if (!c.rules->blocks_end_at_blank) c.at_block = ++c.blocks;
                }
            }
            if (up == "INCLUDE") {
                // Listed before the lines it brings in.
                if (c.final_pass && c.opt->listing) list_statement(c, true, nullptr);
                asm_directive(c, up, rest);
                // The included lines moved c.stmt on. The return skips the location check, since
                // those lines have recorded their own locations.
                c.stmt = idx;
                return;
            }
            // A macro may be named like a directive this convention does not use.
            const std::string& macro = c.rules->macros_over_directives ? f.up : up;
            if (has_op && !asm_is_reserved_directive(c, macro) && !asm_is_mnemonic(macro) &&
                c.macros.contains(macro)) {
                // Listed before its expansion.
                if (c.final_pass && c.opt->listing) list_statement(c, true, nullptr);
                // Reserved directives and instructions win over a macro of the same name. If the
                // call isn't taken, control falls through to the dispatch below.
                if (asm_macro_call(c, macro, rest)) {
                    c.stmt = idx;
                    return;
                }
            }
            if (has_op && up != "ORG" && up != "ENDM") {
                if (asm_is_directive(c, up))
                    asm_directive(c, up, rest);
                else if (asm_is_mnemonic(up))
                    asm_instruction(c, up, rest);
                else
                    asm_error_at(c, op, "unknown mnemonic " + std::string(op));
            }
        }
    }

    // stmt_loc holds the location after each statement. Sizing passes record it and set `changed`
    // when it moves; the other passes must reproduce it. If a statement ended at $C010 before and
    // at $C011 now, it gets an error and the location goes back to $C010, so the statements after
    // it don't each report the same shift.
    auto i = static_cast<size_t>(idx);
    if (c.pass == 1 || (c.opt->optimise && !c.final_pass)) {
        if (c.stmt_loc.size() <= i) {
            c.stmt_loc.resize(i + 1, 0);
            c.changed = true;
        } else if (c.stmt_loc[i] != c.loc) {
            c.changed = true;
        }
        c.stmt_loc[i] = c.loc;
    } else if (i >= c.stmt_loc.size() || c.stmt_loc[i] != c.loc) {
        // A statement that already failed has its own message, and its odd size is a consequence.
        if (!c.stmt_failed) asm_error(c, "size changed between passes");
        if (i < c.stmt_loc.size()) c.loc = c.stmt_loc[i];
    }
    // Listed last, because the bytes and cycles are complete only now.
    if (c.final_pass && c.opt->listing) list_statement(c, !skipped && (has_op || !label.empty()), shown);
}

namespace {

// A file's own noise is no line: a UTF-8 byte-order mark before the first, a
// Ctrl-Z (the old end-of-file mark) after the last.
std::string_view file_lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    size_t end = text.find_last_not_of("\r\n");
    if (end != std::string_view::npos && text[end] == '\x1A') {
        while (end > 0 && text[end - 1] == '\x1A') --end;
        text = text.substr(0, end);
    }
    return text;
}

// The line at `pos` (without its end: CR, LF or CR LF); `pos` moves past it.
std::string_view next_line(std::string_view text, size_t& pos) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size()) pos += text.substr(pos, 2) == "\r\n" ? 2 : 1;
    return line;
}

// Compares a prefix without regard to case; it doesn't ask for a word's end after it.
bool starts_with_word(std::string_view line, std::string_view word) {
    return line.size() >= word.size() && asm_upper(line.substr(0, word.size())) == asm_upper(word);
}

// A container file begins with `(main)NAME`; each `(include)NAME` line starts
// a part that INCLUDE takes by that name. Elsewhere the whole file is one part.
asm_source split_source(const asm_context& c, std::string_view text) {
    asm_source src{{"", text, 1}, {}};
    constexpr std::string_view MAIN = "(main)", PART = "(include)";
    if (!c.rules->containers || !starts_with_word(text, MAIN)) return src;
    size_t pos = 0;
    int line = 1;
    src.main.name = std::string(asm_trim(next_line(text, pos).substr(MAIN.size())));
    // Points at the part being read, either src.main or the last element of src.parts.
    asm_part* part = &src.main;
    size_t from = pos;
    part->first_line = 2;
    while (pos < text.size()) {
        const size_t at = pos;
        const std::string_view l = next_line(text, pos);
        ++line;
        if (!starts_with_word(l, PART)) continue;
        // Must come before the push_back, which may move the vector's elements and leave `part`
        // dangling; the pointer is taken again right after it.
        part->text = text.substr(from, at - from);
        src.parts.push_back({std::string(asm_trim(l.substr(PART.size()))), {}, line + 1});
        part = &src.parts.back();
        from = pos;
    }
    part->text = text.substr(from);
    return src;
}

// Splits each file once and keeps the result for all passes. The views point into the cached text,
// so that string must stay in place; run_lines also holds a part by reference while nested
// includes add entries to the map.
const asm_source& source_of(asm_context& c, const std::string& path, const std::string& whole) {
    auto it = c.sources.find(path);
    if (it == c.sources.end()) it = c.sources.emplace(path, split_source(c, file_lines(whole))).first;
    return it->second;
}

// Feeds a part's lines to asm_statement. `ended` and `aborted` live in the context, so setting
// either inside an included file stops the loops of the including files too. The comment state is
// local: a block comment does not run into or out of an include.
void run_lines(asm_context& c, const asm_part& part) {
    const std::string_view text = part.text;
    size_t pos = 0;
    // One less than the first line, since it is raised before each statement.
    int line = part.first_line - 1;
    // A line holding only `/` opens or closes a comment, where the convention writes them.
    bool comment = false;
    int opened = 0;
    while (pos < text.size() && !c.ended && !c.aborted) {
        const std::string_view l = next_line(text, pos);
        c.line = ++line;
        const bool slash = c.rules->block_comments && asm_trim(l) == "/";
        if (slash) {
            comment = !comment;
            opened = line;
        }
        // The `/` lines are comment themselves, the closing one included, though `comment` is
        // already false there.
        asm_statement(c, l, comment || slash);
    }
    if (comment && !c.ended && !c.aborted) {
        c.line = opened;
        // The warning is placed at the opening line, whose text is no longer at hand, so no column
        // can be given.
        c.text = {};
        asm_warning(c, {}, "the comment opened by / goes on to the end of the file");
    }
}

// Runs the whole source once. What belongs to one pass is reset here; symbols, statement
// locations, section ends and cached files carry over, and that is how forward references get
// their values. Anything new in the context that a pass changes needs a decision here, or passes
// will start from different states.
void run_pass(asm_context& c, int pass, bool final_pass, const std::string& path) {
    c.pass = pass;
    c.final_pass = final_pass;
    c.loc = c.opt->org >= 0 ? c.opt->org : 0;
    c.stmt = 0;
    c.next_stmt = 0;
    c.dp = c.rules->dp_by_setdp_only ? ASM_NO_DP : 0;
    c.zero_offset_kept = c.rules->zero_offset_kept;
    c.in_bss = false;
    c.other_segment_loc = 0;
    c.section = -1;
    // The end each section reached in the last pass is kept in last_end before this pass starts
    // counting again.
    for (asm_section& s : c.sections) {
        s.last_end = s.end;
        s.end = 0;
        s.entered = false;
    }
    c.cescapes = false;
    c.in_module = false;
    c.data_loc = 0;
    c.scope.clear();
    c.at_block = 0;
    c.blocks = 0;
    c.conditions.clear();
    c.recording.clear();
    c.macro_depth = 0;
    c.expansions = 0;
    c.ended = false;
    c.depth = 0;
    c.pass_lines = 0;
    c.pass_bytes = 0;
    // Sizes may change between passes: the emitted range is the last one's.
    if (c.opt->optimise && !final_pass) c.low = c.high = -1;
    // A SET symbol has no value before its first assignment in the pass,
    // unless the convention reads the last pass's value there.
    for (auto& [name, s] : c.symbols)
        if (s.is_set && !c.rules->forward_set) s.known = false;
    const std::string* text = asm_load(c, path);
    c.file = path;
    c.line = 0;
    if (!text) {
        // Goes straight to the errors, past the test in asm_error that silences earlier passes, so
        // it has to check for the final pass itself.
        if (final_pass) c.res->errors.push_back(asm_cannot_load(path, path + ": cannot open file"));
        return;
    }
    if (asm_expand(c, static_cast<int64_t>(text->size()))) run_lines(c, source_of(c, path, *text).main);
    asm_close_section(c);
    // The messages below concern the end of the source: with text and fields empty they carry no
    // column.
    c.text = {};
    c.label_field = c.op_field = c.operand_field = {};
    // `recording` holds the name of the macro still open. The message goes to the line of its
    // MACRO rather than to the end of the file; IF and MOD below do likewise.
    if (!c.recording.empty()) {
        const asm_macro& m = c.macros[c.recording];
        c.file = m.file;
        c.line = m.line;
        asm_error(c, "MACRO without ENDM");
    }
    if (!c.conditions.empty()) {
        c.file = c.conditions.back().file;
        c.line = c.conditions.back().line;
        asm_error(c, "IF without ENDIF");
    }
    // After an abort the EMOD may simply not have been reached, so its absence says nothing.
    if (c.in_module && !c.aborted) {
        c.file = c.module_file;
        c.line = c.module_line;
        asm_error(c, "MOD without EMOD: the module has no CRC");
    }
}

// The count measures progress: as long as a pass makes more symbols known, EQU chains are still
// resolving.
size_t known_symbols(const asm_context& c) {
    size_t n = 0;
    for (const auto& [name, s] : c.symbols) n += s.known ? 1 : 0;
    return n;
}

// Checks the -D definitions and the image bounds, runs the sizing passes until they settle, fixes
// the image range, then runs the final pass that writes bytes and reports. Each early return
// leaves ok false with at least one error recorded.
asm_result assemble(const std::string& path, const std::string* text, const asm_options& options) {
    asm_result res;
    asm_context c;
    c.rules = &asm_rules_of(options.syntax);
    // Sizes decided at first reading: a forward reference is long.
    asm_options opt = options;
    if (c.rules->forward_long) opt.optimise = false;
    c.opt = &opt;
    c.res = &res;
    // asm_load finds the text under this name and doesn't go to the disk, so the name isn't added
    // to res.files.
    if (text) c.file_cache[path] = *text;

    c.file = path;
    c.line = 0;
    for (const auto& [name, expr] : opt.defines) {
        // A define without an expression has the value 1.
        asm_value v{1, true};
        // Errors are recorded in the final pass alone, so the flag is raised for the evaluation,
        // then lowered again.
        c.final_pass = true;
        bool ok = valid_name(name) && !asm_is_local(c, name) && (expr.empty() || asm_eval(c, expr, v));
        c.final_pass = false;
        if (!ok || !v.known) {
            res.errors.push_back("-D " + name + "=" + expr + ": bad definition");
            continue;
        }
        // Statements count from 0, so -2 matches none of them: a label of the same name in the
        // source is reported as a duplicate.
        c.symbols[name] = asm_symbol{v.v, true, false, false, false, 0, -2, {}, 0};
    }
    c.text = {};
    // With org $C000, a size of $4000 ends exactly at $10000 and is accepted; $4001 is not.
    if (opt.org > 0xFFFF || (opt.org >= 0 && opt.size >= 0 && opt.org + static_cast<int64_t>(opt.size) > ADDRESS_SPACE) ||
        opt.size > ADDRESS_SPACE)
        res.errors.push_back(path + ": image does not fit below $10000");
    if (!res.errors.empty()) return res;

    // One deadline for all passes together; asm_expand looks at it.
    c.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.max_seconds);
    run_pass(c, 1, false, path);
    if (c.aborted) return res;
    size_t known = known_symbols(c);
    // Without optimisation, running out of passes is no error here: sizes were fixed in pass 1.
    bool settled = !opt.optimise;
    for (int pass = 2; pass < (opt.optimise ? MAX_OPTIMISE_PASSES : MAX_PASSES); ++pass) {
        c.changed = false;
        run_pass(c, pass, false, path);
        if (c.aborted) return res;
        size_t now = known_symbols(c);
        // Settled when a pass makes no more symbols known and, with optimisation, moves no
        // location or value. For A EQU B, B EQU C, C EQU 5 in that order, passes 1 to 3 know one,
        // two and three symbols, and pass 4 finds nothing new.
        if (now == known && (!opt.optimise || !c.changed)) {
            settled = true;
            break;
        }
        known = now;
    }
    if (!settled) {
        res.errors.push_back(path + ": sizes still change after " + std::to_string(MAX_OPTIMISE_PASSES) +
                             " passes; --no-optimise keeps the first pass's");
        return res;
    }

    // Without an org, the image starts at the lowest address emitted while sizing, or at 0 when
    // nothing was.
    c.base = opt.org >= 0 ? opt.org : (c.low >= 0 ? c.low : 0);
    if (opt.size >= 0)
        c.limit = c.base + opt.size;
    else
        c.limit = c.high >= c.base ? c.high + 1 : c.base;
    // `limit` is exclusive and bounds the copy out of `mem`, which has just ADDRESS_SPACE bytes.
    // The check on the options could not cover a base that was found by assembling.
    if (c.limit > ADDRESS_SPACE) c.limit = ADDRESS_SPACE;
    c.mem.assign(ADDRESS_SPACE, opt.fill);
    // Kept apart from `mem`, because an assembled byte may equal the fill value and must still
    // count as written.
    c.written.assign(ADDRESS_SPACE, 0);
    res.listing.clear();
    run_pass(c, MAX_PASSES, true, path);
    if (c.aborted) {
        res.listing.clear();
        return res;
    }

    // The warnings go before the errors and leave the warnings list empty; a run without other
    // errors then fails through res.errors.
    if (opt.werror && !res.warnings.empty()) {
        res.errors.insert(res.errors.begin(), res.warnings.begin(), res.warnings.end());
        res.warnings.clear();
    }
    res.ok = res.errors.empty();
    res.base = static_cast<int>(c.base);
    if (res.ok) {
        res.image.assign(c.mem.begin() + c.base, c.mem.begin() + c.limit);
        // Collects maximal stretches of written bytes. Bytes at $C000 to $C002 and at $C010 give
        // (C000, 3) and (C010, 1), with addresses in hex.
        for (int64_t a = c.base; a < c.limit;) {
            if (!c.written[static_cast<size_t>(a)]) {
                ++a;
                continue;
            }
            const int64_t from = a;
            while (a < c.limit && c.written[static_cast<size_t>(a)]) ++a;
            res.runs.emplace_back(static_cast<int>(from), static_cast<int>(a - from));
        }
        res.symbols = asm_collect_symbols(c);
        if (opt.listing && !res.symbols.empty()) res.listing += "\nSymbols:\n" + asm_SymbolTable(res.symbols);
    } else {
        res.listing.clear();
    }
    return res;
}

}  // namespace

namespace {

// " (column N: text)" when `where` lies in the current line; tabs count as one column.
std::string position(const asm_context& c, std::string_view where) {
    // `where` may point into another buffer. The built-in < on unrelated pointers has no specified
    // result, while std::less gives a consistent order.
    const std::less<const char*> before;
    const char* line = c.text.data();
    if (!line || !where.data() || before(where.data(), line) ||
        before(line + c.text.size(), where.data() + where.size()))
        return {};
    std::string at = " (column " + std::to_string(where.data() - line + 1);
    if (!where.empty()) at += ": " + std::string(where);
    return at + ")";
}

// The operand is the likeliest place of a fault, then the operation, then the label.
std::string_view default_where(const asm_context& c) {
    if (!c.operand_field.empty()) return c.operand_field;
    if (!c.op_field.empty()) return c.op_field;
    return c.label_field;
}

}  // namespace

void asm_error(asm_context& c, const std::string& msg) { asm_error_at(c, default_where(c), msg); }

void asm_error_at(asm_context& c, std::string_view where, const std::string& msg) {
    // Set in silent passes too, because asm_statement reads it to hold back a message about
    // changed sizes.
    c.stmt_failed = true;
    if (!c.final_pass) return;
    const std::string head = c.file + ":" + std::to_string(c.line) + ": " + msg;
    // One fault found twice on a line (a value read by two checks) is reported once.
    if (!c.res->errors.empty() && c.res->errors.back().starts_with(head)) return;
    c.res->errors.push_back(head + position(c, where));
}

void asm_warning(asm_context& c, std::string_view where, const std::string& msg) {
    if (!c.final_pass) return;
    c.res->warnings.push_back(c.file + ":" + std::to_string(c.line) + ": warning: " + msg + position(c, where));
}

// Cuts a value to `bits` bits and complains when it doesn't fit. Signed and unsigned readings are
// both accepted: 8 bits take -128 to 255. So -1 gives $FF without a word, and 300 gives $2C with a
// warning.
int64_t asm_cut(asm_context& c, const asm_value& v, int bits, std::string_view where) {
    const int64_t size = int64_t{1} << bits;
    const auto fits = [&](int64_t x) { return x >= -size / 2 && x < size; };
    // The value depends on operator precedence and is out of range, a sign that the source meant
    // the other reading. That makes it an error and not a mere cut. It comes before the plainer
    // checks so that the message can name both values.
    if (v.known && v.guess && !fits(v.v)) {
        char msg[320];
        std::snprintf(msg, sizeof msg,
                      "value $%llX does not fit in %d bits; read left to right it is $%llX: the operators' "
                      "precedence decides (--syntax motorola reads left to right); add parentheses, or give the "
                      "source's --syntax",
                      static_cast<unsigned long long>(v.v), bits, static_cast<unsigned long long>(v.other));
        asm_error_at(c, where, msg);
        return v.v & (size - 1);
    }
    if (v.known && !fits(v.v) && c.operator_follows && c.rules->refuse_guesses) {
        char msg[320];
        std::snprintf(msg, sizeof msg,
                      "value $%llX does not fit in %d bits, and an operator follows after a blank: the comment "
                      "here, part of the operand in some conventions (--syntax a09-flex); remove the blank, or "
                      "give the source's --syntax",
                      static_cast<unsigned long long>(v.v), bits);
        asm_error_at(c, where, msg);
        return v.v & (size - 1);
    }
    if (v.known && !fits(v.v)) {
        char msg[80];
        std::snprintf(msg, sizeof msg, "value %lld cut to %d bits ($%0*llX)", static_cast<long long>(v.v), bits,
                      bits / 4, static_cast<unsigned long long>(v.v & (size - 1)));
        asm_warning(c, where, msg);
    }
    return v.v & (size - 1);
}

// Called with 0 for each statement and with a text's size for each file or part, so an empty file
// counts as a line. It returns false once a bound is passed, and from then on for the rest of the
// run: callers must stop when they see it.
bool asm_expand(asm_context& c, int64_t bytes) {
    if (c.aborted) return false;
    constexpr int64_t CLOCK_EVERY = 1024;  // statements between looks at the clock
    std::string passed;
    if (bytes == 0 && ++c.pass_lines > c.opt->max_lines)
        passed = "more than " + std::to_string(c.opt->max_lines) + " lines in a pass";
    else if ((c.pass_bytes += bytes) > c.opt->max_bytes)
        passed = "more than " + std::to_string(c.opt->max_bytes) + " bytes of text in a pass";
    else if (bytes == 0 && c.pass_lines % CLOCK_EVERY == 0 && std::chrono::steady_clock::now() > c.deadline)
        passed = "more than " + std::to_string(c.opt->max_seconds) + " seconds";
    if (passed.empty()) return true;
    c.aborted = true;
    // Written directly and not through asm_error, since the bound may be passed in a silent pass
    // and the run ends there.
    c.res->errors.push_back(c.file + ":" + std::to_string(c.line) + ": macros and includes expand to " + passed +
                            " (" + std::to_string(c.macro_depth) + " macro calls and " + std::to_string(c.depth) +
                            " includes deep)");
    return false;
}

// Puts one byte at the location and moves on. The location advances in every branch, even after an
// error, so that sizes agree between passes.
void asm_emit(asm_context& c, int byte) {
    if (c.in_bss) {
        // Reported at the statement's first byte only, not once for each byte.
        if (c.stmt_start == c.loc) asm_error(c, "BSS holds no bytes: reserve them with DS or RMB");
        ++c.loc;
        return;
    }
    int64_t a = c.loc++;
    if (a >= ADDRESS_SPACE) {
        // One message where the code crosses the end, and one for each later statement that starts
        // beyond it, rather than one per byte.
        if (a == ADDRESS_SPACE || c.stmt_start >= a) asm_error(c, "address beyond $FFFF");
        return;
    }
    // The same condition as for stmt_loc: the range comes from passes that decide sizes, and
    // `base` and `limit` are derived from it before the final pass.
    if (c.pass == 1 || (c.opt->optimise && !c.final_pass)) {
        if (c.low < 0 || a < c.low) c.low = a;
        if (a > c.high) c.high = a;
    }
    if (!c.final_pass) return;
    c.stmt_bytes.push_back(static_cast<uint8_t>(byte));
    if (a < c.base) {
        asm_error(c, "code below the image start");
    } else if (a >= c.limit) {
        asm_error(c, "image larger than its size");
    } else {
        auto i = static_cast<size_t>(a);
        // An overlap is an error, yet the new byte is stored, so the statement goes on normally.
        if (c.written[i]) {
            char msg[48];
            std::snprintf(msg, sizeof msg, "code overlaps earlier code at $%04X", static_cast<unsigned>(a));
            asm_error(c, msg);
        }
        c.mem[i] = static_cast<uint8_t>(byte);
        c.written[i] = 1;
    }
}

// High byte first, as the 6809 stores words: $1234 gives $12, $34.
void asm_emit_word(asm_context& c, int word) {
    asm_emit(c, (word >> 8) & 0xFF);
    asm_emit(c, word & 0xFF);
}

// Enters a symbol or updates it. SET may assign again from any statement; another symbol belongs
// to the statement that first defined it, which may update it in later passes. Definition from a
// second statement, or mixing SET with another kind, is a duplicate.
void asm_define(asm_context& c, std::string_view name, asm_value v, bool is_set) {
    std::string full = asm_symbol_name(c, name);
    auto [it, fresh] = c.symbols.try_emplace(full);
    asm_symbol& s = it->second;
    if (fresh) {
        s = asm_symbol{v.v, v.known, is_set, v.address, v.guess, v.other, c.stmt, c.file, c.line};
        return;
    }
    if (is_set && s.is_set) {
        s.value = v.v;
        s.known = v.known;
        s.guess = v.guess;
        s.other = v.other;
        s.def_stmt = c.stmt;
        s.file = c.file;
        s.line = c.line;
        return;
    }
    // The same statement number means the same definition met again in a later pass. This holds as
    // long as statements are numbered alike in each pass.
    if (s.def_stmt != c.stmt || is_set != s.is_set) {
        asm_error_at(c, name, "duplicate label " + std::string(name));
        return;
    }
    // An unknown result leaves the earlier value alone. A moved value sets `changed`, which asks
    // for another pass under optimisation.
    if (v.known) {
        if (!s.known || s.value != v.v) c.changed = true;
        s.value = v.v;
        s.known = true;
        s.guess = v.guess;
        s.other = v.other;
    }
}

std::string asm_cannot_load(const std::string& path, const std::string& otherwise) {
    std::error_code ec;
    // file_size returns the largest value when it fails, which would pass for a huge file; `!ec`
    // rules that out.
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > ASM_MAX_FILE && !ec)
        return path + ": larger than " + std::to_string(ASM_MAX_FILE) + " bytes, the bound of a source file";
    return otherwise;
}

// Returns the file's text, or null when it can't be had. The first success is cached, so all
// passes read the same text even if the file changes on disk meanwhile. The pointer goes into the
// cache and must not be kept beyond the context.
const std::string* asm_load(asm_context& c, const std::string& path) {
    auto it = c.file_cache.find(path);
    if (it != c.file_cache.end()) return &it->second;
    std::error_code ec;
    // Leaves out folders and devices, whose size or end can't be relied on.
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > ASM_MAX_FILE) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return nullptr;
    c.res->files.push_back(path);
    return &c.file_cache.emplace(path, buf.str()).first->second;
}

namespace {

// Runs a part as nested source and then restores the position and fields of the INCLUDE line, so
// that messages after it name the including file. `size` is charged against the bound on text in
// each pass.
void include_lines(asm_context& c, const std::string& path, const asm_part& part, size_t size) {
    if (c.depth >= ASM_MAX_INCLUDE_DEPTH) {
        asm_error(c, "INCLUDE nested too deeply");
        return;
    }
    // A copy, because c.file is overwritten while the part runs.
    std::string file = c.file;
    int line = c.line;
    std::string_view saved_text = c.text, saved_label = c.label_field, saved_op = c.op_field,
                     saved_operand = c.operand_field;
    if (!asm_expand(c, static_cast<int64_t>(size))) return;
    ++c.depth;
    c.file = path;
    run_lines(c, part);
    --c.depth;
    c.file = file;
    c.line = line;
    c.text = saved_text;
    c.label_field = saved_label;
    c.op_field = saved_op;
    c.operand_field = saved_operand;
}

// A part's name matches with or without its extension (`(include)DEFS.ASM` for `INCLUD DEFS`).
std::string stem(std::string_view name) {
    const size_t dot = name.rfind('.');
    return asm_upper(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

void asm_include(asm_context& c, const std::string& path) {
    const std::string* text = asm_load(c, path);
    if (!text) {
        asm_error(c, asm_cannot_load(path, "cannot open " + path));
        return;
    }
    // The whole file's size is charged, even when only the main part of a container is run.
    include_lines(c, path, source_of(c, path, *text).main, text->size());
}

// Looks for the name among the parts of the current file. False means there is no such part, and
// nothing was reported. True means one was found, even if running it then failed.
bool asm_include_part(asm_context& c, std::string_view name) {
    auto it = c.sources.find(c.file);
    if (it == c.sources.end() || it->second.parts.empty()) return false;
    const std::string path = it->first;
    const std::vector<asm_part>& parts = it->second.parts;
    const asm_part* found = nullptr;
    // Full names are tried over all parts before stems are, so with DEFS.ASM and DEFS both
    // present, `DEFS` takes the second one. Among equals, the first in the file wins.
    for (const asm_part& p : parts)
        if (!found && asm_upper(p.name) == asm_upper(name)) found = &p;
    for (const asm_part& p : parts)
        if (!found && stem(p.name) == stem(name)) found = &p;
    if (!found) return false;
    include_lines(c, path, *found, found->text.size());
    return true;
}

asm_result asm_AssembleFile(const std::string& path, const asm_options& options) {
    // A null text makes the source come from the disk.
    return assemble(path, nullptr, options);
}

asm_result asm_AssembleText(const std::string& name, const std::string& text, const asm_options& options) {
    return assemble(name, &text, options);
}
