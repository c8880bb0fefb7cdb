// Directives: data, location, files and the direct page.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/asm/internal.h"

namespace {

struct directive_row {
    const char* name;
    const char* same_as;  // the directive it is another spelling of, or nullptr
    asm_operand operand;
    bool asm_rules::*only = nullptr;  // the convention's rule that brings it; nullptr: every convention
};

using enum asm_operand;
constexpr auto directives = std::to_array<directive_row>({
    {"ORG", nullptr, expr},      {"EQU", nullptr, expr},         {"=", "EQU", expr},
    {"SET", nullptr, expr},      {"FCB", nullptr, data},         {"FCC", nullptr, data},
    {"FCS", nullptr, data},      {"FCN", nullptr, data},         {"FDB", nullptr, expr},
    {"FQB", nullptr, expr},      {"RMB", nullptr, expr},         {"ZMB", nullptr, expr},
    {"RZB", "ZMB", expr},        {"BSZ", "ZMB", expr},           {"FILL", nullptr, expr},
    {"ALIGN", nullptr, expr},    {"INCLUDE", nullptr, data},     {"USE", "INCLUDE", data},
    {"INCLUDEBIN", nullptr, data}, {"END", nullptr, expr},       {"SETDP", nullptr, expr},
    {"OPT", nullptr, text},      {"NAM", nullptr, text},         {"TTL", nullptr, text},
    {"PAGE", nullptr, none},     {"SPC", nullptr, text},
    // Conditional assembly (conditions.cpp).
    {"IF", nullptr, expr},       {"IFEQ", nullptr, expr},        {"IFNE", nullptr, expr},
    {"IFGT", nullptr, expr},     {"IFGE", nullptr, expr},        {"IFLT", nullptr, expr},
    {"IFLE", nullptr, expr},     {"IFDEF", nullptr, expr},       {"IFNDEF", nullptr, expr},
    {"ELSE", nullptr, none},     {"ENDIF", nullptr, none},       {"ENDC", "ENDIF", none},
    // Macros (macros.cpp).
    {"MACRO", nullptr, none},    {"ENDM", nullptr, none},
    // Reserved or zeroed words (2 bytes) and quads (4 bytes).
    {"RMD", nullptr, expr},      {"RMQ", nullptr, expr},         {"ZMD", nullptr, expr},
    {"ZMQ", nullptr, expr},
    {"PRAGMA", nullptr, expr},   {"CPU", nullptr, expr},
    {"DB", "FCB", data, &asm_rules::db_dw_ds}, {"DW", "FDB", expr, &asm_rules::db_dw_ds},
    {"DS", "RMB", expr, &asm_rules::db_dw_ds},
    {"BSS", nullptr, none, &asm_rules::segments}, {"CODE", nullptr, none, &asm_rules::segments},
    {"LOCAL", nullptr, expr, &asm_rules::local_names},
    {"SECTION", nullptr, expr, &asm_rules::sections}, {"SECT", "SECTION", expr, &asm_rules::sections},
    {"EXPORT", nullptr, expr, &asm_rules::exports},
    {"CODE", nullptr, none, &asm_rules::bare_sections}, {"DATA", nullptr, none, &asm_rules::bare_sections},
    {"RAM", nullptr, none, &asm_rules::bare_sections},
    // TSC's listing directives.
    {"PAG", nullptr, none},      {"STTL", nullptr, text},
    {"MOD", nullptr, expr, &asm_rules::os9_modules}, {"EMOD", nullptr, none, &asm_rules::os9_modules},
    {"OS9", nullptr, expr, &asm_rules::os9_modules},
    {"INCLUD", "INCLUDE", data, &asm_rules::thomson_directives},
    {"INCDAT", "INCLUDEBIN", data, &asm_rules::thomson_directives},
    {"GOTO", nullptr, expr, &asm_rules::thomson_directives},
});

// Where a macro may take another convention's directive name, the directives
// its own sources use keep theirs.
constexpr auto thomson_reserved = std::to_array<std::string_view>({
    "ORG", "EQU", "SET", "FCB", "FCC", "FDB", "FCS", "RMB", "END", "SETDP", "MACRO", "ENDM", "INCLUD",
    "INCLUDE", "INCDAT", "INCLUDEBIN", "GOTO", "IF", "IFEQ", "IFNE", "IFGT", "IFGE", "IFLT", "IFLE", "IFDEF",
    "IFNDEF", "ELSE", "ENDC", "ENDIF", "OPT", "PAGE", "=",
});

// Pragmas of the assemblers that write them (`PRAGMA a,b` or `OPT a`): those
// that ask for what we do anyway, and those that ask for something else.
constexpr auto pragmas_done = std::to_array<std::string_view>({
    "6809", "index0tonone", "nodollarlocal", "dollarnotlocal", "symbolcase", "nocescapes", "list", "nolist",
    "expandcond", "noexpandcond", "cd", "nocd", "ct", "noct", "cc", "nocc", "noforwardrefmax",
    // The other pragmas turned off, as they are by default.
    "no6800compat", "no6809conv", "no6309conv", "nopcaspcr", "noundefextern", "noimportundefexport",
    "nocondundefzero", "noautobranchlength", "noshadow", "noqrts", "nom80ext", "nonewsource",
    "nooperandsizewarning", "noexport", "noemuext", "notestmode",
});
constexpr auto pragmas_refused = std::to_array<std::string_view>({
    "6309", "6800compat", "6809conv", "6309conv", "pcaspcr", "dollarlocal", "noindex0tonone", "cescapes",
    "undefextern", "importundefexport", "condundefzero", "autobranchlength", "forwardrefmax", "shadow",
    "qrts", "m80ext", "newsource", "operandsizewarning", "export", "emuext", "testmode", "nooldlocal",
    "oldlocal", "nosymbolcase",
});

bool listed(std::string_view name, const auto& names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// lowercase, as the pragmas are written
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// PRAGMA refuses a name it does not know; OPT lets its own listing options
// (L, NOL, ...) pass and refuses only the pragmas that would change the bytes.
void pragmas(asm_context& c, std::string_view operand, bool from_opt) {
    if (from_opt) operand = operand.substr(0, operand.find_first_of(" \t"));
    for (std::string_view item : asm_split_commas(operand)) {
        const std::string_view name = asm_trim(item);
        const std::string key = lower(name);
        if (c.rules->pragma_cescapes) {
            // The pragmas of the convention that has them, as it reads them.
            if (key == "cescapes" || key == "nocescapes") {
                c.cescapes = key == "cescapes";
                continue;
            }
            if (key == "index0tonone" || key == "noindex0tonone") {
                c.zero_offset_kept = key == "noindex0tonone";
                continue;
            }
        }
        // Forward references are long where the convention sizes them so.
        if (listed(key, pragmas_done) || (key == "forwardrefmax" && c.rules->forward_long)) continue;
        if (listed(key, pragmas_refused)) {
            asm_error_at(c, name, "pragma " + std::string(name) + " is not supported");
        } else if (!from_opt) {
            asm_error_at(c, name, name.empty() ? std::string("missing pragma") : "unknown pragma " + std::string(name));
        }
    }
}

// A name may have a row in each of several conventions (CODE).
const directive_row* find_directive(const asm_context& c, std::string_view up) {
    for (const directive_row& d : directives)
        if (up == d.name && (!d.only || c.rules->*d.only)) return &d;
    return nullptr;
}

// A string item: quoted with the same quote at both ends and none inside.
bool is_string(std::string_view item) {
    if (item.size() < 2 || (item[0] != '"' && item[0] != '\'') || item.back() != item[0]) return false;
    return item.substr(1, item.size() - 2).find(item[0]) == std::string_view::npos;
}

// The Motorola form FCC /text/: any delimiter that is not part of an expression.
bool delimited_text(const asm_context& c, std::string_view s) {
    if (s.size() < 2 || s.back() != s[0]) return false;
    char d = s[0];
    if (std::isalnum(static_cast<unsigned char>(d)) || d == '"' || d == '\'') return false;
    if (!c.rules->fcc_any_delimiter && std::strchr("$%(-+~*_.@<>#", d)) return false;
    return s.substr(1, s.size() - 2).find(d) == std::string_view::npos;
}

// A string's bytes; with C escapes, `\n` is a line feed, `\xHH` a byte,
// and any other escaped character stands for itself (`\,` is a comma).
void string_bytes(const asm_context& c, std::string_view text, std::vector<uint8_t>& out) {
    for (size_t k = 0; k < text.size(); ++k) {
        char ch = text[k];
        if (!c.cescapes || ch != '\\' || k + 1 >= text.size()) {
            out.push_back(static_cast<uint8_t>(ch));
            continue;
        }
        ch = text[++k];
        static constexpr std::array<std::pair<char, uint8_t>, 9> escapes = {{
            {'n', 10}, {'r', 13}, {'t', 9}, {'0', 0}, {'a', 7}, {'b', 8}, {'f', 12}, {'v', 11}, {'e', 27},
        }};
        uint8_t byte = static_cast<uint8_t>(ch);
        for (const auto& [letter, value] : escapes)
            if (ch == letter) byte = value;
        if ((ch == 'x' || ch == 'X') && k + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k + 1]))) {
            unsigned v = 0;
            for (int n = 0; n < 2 && k + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k + 1])); ++n)
                v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(text[++k]))
                                                       ? text[k] - '0'
                                                       : (std::toupper(static_cast<unsigned char>(text[k])) - 'A' + 10));
            byte = static_cast<uint8_t>(v);
        }
        out.push_back(byte);
    }
}

// Bytes and strings, comma separated. FCS sets bit 7 of the last byte, FCN
// adds a zero.
void bytes(asm_context& c, const std::string& up, std::string_view operand) {
    std::vector<uint8_t> out;
    if (up != "FCB" && delimited_text(c, operand)) {
        string_bytes(c, operand.substr(1, operand.size() - 2), out);
    } else {
        for (std::string_view raw : asm_split_commas(operand, asm_quotes::data)) {
            // Trimmed for its kind, read untrimmed: `' ` is the blank.
            const std::string_view item = asm_trim(raw);
            if (item == "''" || item == "\"\"") {
                asm_error(c, "empty string");
                continue;
            }
            if (is_string(item)) {
                string_bytes(c, item.substr(1, item.size() - 2), out);
                continue;
            }
            if (!item.empty() && item[0] == '"') {
                asm_error(c, "unterminated string");
                continue;
            }
            asm_value v;
            asm_eval(c, raw, v);
            out.push_back(static_cast<uint8_t>(asm_cut(c, v, 8, item)));
        }
    }
    if (up == "FCS" && !out.empty()) out.back() |= 0x80;
    if (up == "FCN") out.push_back(0);
    for (uint8_t b : out) asm_emit(c, b);
}

// FDB words or FQB 32-bit quads, big-endian.
void words(asm_context& c, std::string_view operand, int size) {
    for (std::string_view item : asm_split_commas(operand)) {
        asm_value v;
        asm_eval(c, item, v);
        int64_t value = v.v;
        if (size == 2) value = asm_cut(c, v, 16, asm_trim(item));
        else asm_in_range(c, v, -2147483648LL, 4294967295LL);
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) asm_emit(c, static_cast<int>((value >> shift) & 0xFF));
    }
}

// A value that moves the location counter must be known in the first pass.
bool first_pass_value(asm_context& c, std::string_view text, asm_value& v, int64_t lo, int64_t hi) {
    bool size_known = false;
    if (!asm_eval_sized(c, text, v, size_known)) return false;
    if (!size_known) {
        asm_error(c, "value must be defined before this line");
        return false;
    }
    return asm_in_range(c, v, lo, hi) && v.known;
}

std::string find_file(asm_context& c, std::string_view operand);

// File name operand, quotes optional; relative to the including file's
// folder. Found once per run: a file read many times is looked for once.
std::string file_operand(asm_context& c, std::string_view operand) {
    std::string key = c.file + '\n' + std::string(operand);
    if (auto it = c.resolved.find(key); it != c.resolved.end()) return it->second;
    std::string path = find_file(c, operand);
    if (!path.empty()) c.resolved.emplace(std::move(key), path);
    return path;
}

std::string find_file(asm_context& c, std::string_view operand) {
    operand = asm_trim(operand);
    const bool delimited = c.rules->delimited_include && operand.size() >= 2 &&
                           !std::isalnum(static_cast<unsigned char>(operand[0])) && operand[0] != '.' &&
                           operand.back() == operand[0];
    if (operand.size() >= 2 && (operand[0] == '"' || operand[0] == '\'' || delimited) && operand.back() == operand[0])
        operand = operand.substr(1, operand.size() - 2);
    if (operand.empty()) {
        asm_error(c, "missing file name");
        return {};
    }
    std::filesystem::path p(operand);
    if (p.is_absolute()) return p.lexically_normal().string();
    const std::filesystem::path here = (std::filesystem::path(c.file).parent_path() / p).lexically_normal();
    std::error_code ec;
    if (!c.file_cache.contains(here.string()) && !std::filesystem::exists(here, ec))
        for (const std::string& dir : c.opt->include_dirs) {
            std::filesystem::path there = (std::filesystem::path(dir) / p).lexically_normal();
            if (std::filesystem::exists(there, ec)) return there.string();
        }
    return here.string();
}

void include_binary(asm_context& c, std::string_view operand) {
    std::string path = file_operand(c, operand);
    if (path.empty()) return;
    const std::string* data = asm_load(c, path);
    if (!data) {
        asm_error(c, asm_cannot_load(path, "cannot open " + path));
        return;
    }
    for (char ch : *data) {
        if (c.loc > 0xFFFF) {
            asm_error(c, "address beyond $FFFF");
            return;
        }
        asm_emit(c, static_cast<unsigned char>(ch));
    }
}

void enter_section(asm_context& c, std::string_view operand) {
    std::string_view name = asm_trim(operand);
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0])
        name = name.substr(1, name.size() - 2);
    if (name.empty()) return asm_error(c, "missing section name");
    asm_close_section(c);
    const std::string key = asm_upper(name);
    size_t k = 0;
    while (k < c.sections.size() && c.sections[k].name != key) ++k;
    if (k == c.sections.size()) c.sections.push_back({key});
    asm_section& s = c.sections[k];
    if (!s.entered) {
        // The first starts where the counter is; the others after the one
        // before, where it ended in the last pass (the passes go on until
        // that no longer moves), else where it has got to.
        const asm_section* before = k > 0 ? &c.sections[k - 1] : nullptr;
        s.loc = !before                   ? c.loc
                : before->last_end >= 0   ? before->last_end
                : before->entered         ? before->end
                                          : c.loc;
        s.end = s.loc;
        s.entered = true;
    }
    c.section = static_cast<int>(k);
    c.loc = s.loc;
    c.stmt_start = c.loc;
}

std::string_view unquoted(std::string_view name) {
    name = asm_trim(name);
    if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0])
        name = name.substr(1, name.size() - 2);
    return name;
}

// MOD size,name,type,attributes[,exec,data]: an OS-9 module's header, whose
// ninth byte makes the XOR of the first nine $FF.
void os9_module(asm_context& c, std::string_view operand) {
    const std::vector<std::string_view> parts = asm_split_commas(operand);
    if (parts.size() != 4 && parts.size() != 6)
        return asm_error(c, "MOD takes size,name,type,attributes and, for a program, exec,data");
    if (c.in_module) asm_error(c, "MOD inside a module: EMOD ends the one before");
    c.in_module = true;
    c.module_start = c.loc;
    c.data_loc = 0;
    c.module_file = c.file;
    c.module_line = c.line;
    std::vector<int> header = {0x87, 0xCD};
    for (size_t k = 0; k < parts.size(); ++k) {
        asm_value v;
        asm_eval(c, parts[k], v);
        const bool word = k < 2 || k >= 4;
        const int value = static_cast<int>(asm_cut(c, v, word ? 16 : 8, asm_trim(parts[k])));
        if (word) header.push_back(value >> 8);
        header.push_back(value & 0xFF);
        if (k == 3) {
            int parity = 0;
            for (int b : header) parity ^= b;
            header.push_back(~parity & 0xFF);
        }
    }
    for (int b : header) asm_emit(c, b);
}

// The module's CRC: OS-9's 24-bit CRC of every byte from the header on, complemented.
void os9_module_end(asm_context& c) {
    if (!c.in_module) return asm_error(c, "EMOD without MOD");
    c.in_module = false;
    uint32_t crc = 0xFFFFFF;
    if (c.final_pass)
        for (int64_t a = c.module_start; a < c.loc && a < static_cast<int64_t>(c.mem.size()); ++a) {
            crc ^= static_cast<uint32_t>(c.mem[static_cast<size_t>(a)]) << 16;
            for (int bit = 0; bit < 8; ++bit) {
                crc <<= 1;
                if (crc & 0x1000000) crc ^= 0x800063;
            }
            crc &= 0xFFFFFF;
        }
    crc = ~crc & 0xFFFFFF;
    asm_emit(c, static_cast<int>(crc >> 16));
    asm_emit(c, static_cast<int>(crc >> 8 & 0xFF));
    asm_emit(c, static_cast<int>(crc & 0xFF));
}

}  // namespace

void asm_close_section(asm_context& c) {
    if (c.section < 0) return;
    asm_section& s = c.sections[static_cast<size_t>(c.section)];
    s.loc = c.loc;
    s.end = std::max(s.end, c.loc);
}

asm_operand asm_operand_kind(const asm_context& c, const std::string& spelt) {
    if (spelt.empty()) return asm_operand::none;
    // A macro named like a directive, once defined: a macro call, as every pass reads it.
    if (c.rules->macros_over_directives && !asm_is_reserved_directive(c, spelt))
        if (auto it = c.macros.find(spelt); it != c.macros.end() && it->second.def_stmt < c.stmt)
            return asm_operand::data;
    const std::string up = asm_operation_name(c, spelt);
    if (const directive_row* d = find_directive(c, up)) return d->operand;
    // Not ours: a macro call, whose quoted arguments are strings.
    if (!asm_is_mnemonic(up)) return asm_operand::data;
    return asm_takes_operand(up) ? asm_operand::expr : asm_operand::none;
}

bool asm_is_directive(const asm_context& c, const std::string& upper) { return find_directive(c, upper) != nullptr; }

bool asm_is_reserved_directive(const asm_context& c, const std::string& upper) {
    if (!asm_is_directive(c, upper)) return false;
    return !c.rules->macros_over_directives || listed(upper, thomson_reserved);
}

std::string asm_operation_name(const asm_context& c, const std::string& upper) {
    if (c.rules->cpx && upper == "CPX") return "CMPX";
    const directive_row* d = find_directive(c, upper);
    return d && d->same_as ? d->same_as : upper;
}

void asm_directive(asm_context& c, const std::string& up, std::string_view operand) {
    asm_value v;
    if (up == "FCB" || up == "FCC" || up == "FCS" || up == "FCN") return bytes(c, up, operand);
    if (up == "FDB" || up == "FQB") return words(c, operand, up == "FDB" ? 2 : 4);
    if (up == "ORG") {
        if (first_pass_value(c, operand, v, 0, 0xFFFF)) c.loc = v.v;
        return;
    }
    if (up == "RMB" || up == "RMD" || up == "RMQ") {
        const int64_t unit = up == "RMB" ? 1 : up == "RMD" ? 2 : 4;
        if (c.in_module) {
            // A module's variables: offsets in the data area OS-9 gives it, not code.
            if (first_pass_value(c, operand, v, 0, 0x10000 / unit)) c.data_loc += v.v * unit;
            if (c.data_loc > 0x10000) asm_error(c, "module data beyond $FFFF");
            return;
        }
        if (first_pass_value(c, operand, v, 0, 0x10000 / unit)) c.loc += v.v * unit;
        if (c.loc > 0x10000) asm_error(c, "address beyond $FFFF");
        return;
    }
    if (up == "ZMD" || up == "ZMQ") {
        const int64_t unit = up == "ZMD" ? 2 : 4;
        if (!first_pass_value(c, operand, v, 0, 0x10000 / unit)) return;
        for (int64_t n = 0; n < v.v * unit && c.loc <= 0xFFFF; ++n) asm_emit(c, 0);
        if (c.loc - c.stmt_start < v.v * unit) asm_error(c, "address beyond $FFFF");
        return;
    }
    if (up == "PRAGMA") return pragmas(c, operand, false);
    if (up == "CPU") {
        const std::string_view name = asm_trim(operand);
        if (name != "6809" && name != "6809E" && name != "6809e")
            asm_error_at(c, name, "cpu " + std::string(name) + " is not supported: only the 6809");
        return;
    }
    if (c.rules->bare_sections && (up == "CODE" || up == "DATA" || up == "RAM")) return enter_section(c, up);
    if (up == "MOD") return os9_module(c, operand);
    if (up == "EMOD") return os9_module_end(c);
    if (up == "OS9" || up == "GOTO") {
        // A system call: SWI2 and its number on OS-9, SWI and its number on the MO machines.
        if (up == "OS9") asm_emit(c, 0x10);
        asm_emit(c, 0x3F);
        asm_eval(c, operand, v);
        asm_emit(c, static_cast<int>(asm_cut(c, v, 8, operand)));
        return;
    }
    if (up == "BSS" || up == "CODE") {
        if (c.in_bss != (up == "BSS")) {
            std::swap(c.loc, c.other_segment_loc);
            c.in_bss = up == "BSS";
        }
        return;
    }
    // LOCAL names are made unique by the macro expansion (macros.cpp).
    if (up == "LOCAL") {
        if (c.macro_depth == 0) asm_error(c, "LOCAL outside a macro");
        return;
    }
    if (up == "EXPORT") return;
    if (up == "SECTION") return enter_section(c, operand);
    if (up == "FILL" || up == "ZMB" || up == "ALIGN") {
        // FILL value,count; ZMB count[,value]; ALIGN n[,value] (no value: reserved)
        auto parts = asm_split_commas(operand);
        const bool fill_first = up == "FILL";
        if (parts.size() > 2 || (fill_first && parts.size() != 2)) return asm_error(c, "bad operand");
        asm_value fill{0, true};
        const bool has_fill = parts.size() == 2;
        if (has_fill) {
            asm_eval(c, parts[fill_first ? 0 : 1], fill);
            asm_in_range(c, fill, -128, 255);
        }
        if (!first_pass_value(c, parts[fill_first ? 1 : 0], v, up == "ALIGN" ? 1 : 0, 0x10000)) return;
        int64_t count = v.v;
        if (up == "ALIGN") {
            count = (v.v - c.loc % v.v) % v.v;
            if (!has_fill) {
                c.loc += count;
                return;
            }
        }
        for (int64_t n = 0; n < count && c.loc <= 0xFFFF; ++n) asm_emit(c, static_cast<int>(fill.v & 0xFF));
        if (c.loc - c.stmt_start < count) asm_error(c, "address beyond $FFFF");
        return;
    }
    if (up == "OPT") return pragmas(c, operand, true);
    if (up == "NAM" || up == "TTL" || up == "PAGE" || up == "SPC" || up == "PAG" || up == "STTL") return;
    if (up == "SETDP") {
        if (operand.empty()) {
            c.dp = ASM_NO_DP;
            return;
        }
        if (first_pass_value(c, operand, v, 0, 0xFF)) c.dp = static_cast<int>(v.v);
        return;
    }
    if (up == "INCLUDE") {
        if (c.depth >= ASM_MAX_INCLUDE_DEPTH) return asm_error(c, "INCLUDE nested too deeply");
        // A part of the same container file comes before a file of that name.
        if (c.rules->containers && asm_include_part(c, unquoted(operand))) return;
        std::string path = file_operand(c, operand);
        if (!path.empty()) asm_include(c, path);
        return;
    }
    if (up == "INCLUDEBIN") return include_binary(c, operand);
    if (up == "END") {
        // The start address, if given, goes into cassette files only.
        if (!operand.empty() && asm_eval(c, operand, v) && asm_in_range(c, v, 0, 0xFFFF) && c.final_pass && v.known)
            c.res->start = static_cast<int>(v.v);
        c.ended = true;
        return;
    }
    asm_error(c, "unknown mnemonic " + up);
}
