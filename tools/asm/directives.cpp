// Directives: data, location, files and the direct page.
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/asm/internal.h"

namespace {

constexpr std::array<const char*, 12> directives = {
    "ORG", "EQU", "SET", "FCB", "FDB", "FCC", "RMB", "FILL", "INCLUDE", "INCLUDEBIN", "END", "SETDP",
};

// A string item: quoted with the same quote at both ends and none inside.
bool is_string(std::string_view item) {
    if (item.size() < 2 || (item[0] != '"' && item[0] != '\'') || item.back() != item[0]) return false;
    return item.substr(1, item.size() - 2).find(item[0]) == std::string_view::npos;
}

// The Motorola form FCC /text/: any delimiter that is not part of an expression.
bool delimited_text(std::string_view s) {
    if (s.size() < 2 || s.back() != s[0]) return false;
    char d = s[0];
    if (std::isalnum(static_cast<unsigned char>(d)) || std::strchr("\"'$%(-+~*_.@<>#", d)) return false;
    return s.substr(1, s.size() - 2).find(d) == std::string_view::npos;
}

// Bytes and strings, comma separated.
void bytes(asm_context& c, std::string_view operand) {
    for (std::string_view item : asm_split_commas(operand, asm_quotes::data)) {
        item = asm_trim(item);
        if (item == "''" || item == "\"\"") {
            asm_error(c, "empty string");
            continue;
        }
        if (is_string(item)) {
            for (char ch : item.substr(1, item.size() - 2)) asm_emit(c, static_cast<unsigned char>(ch));
            continue;
        }
        if (!item.empty() && item[0] == '"') {
            asm_error(c, "unterminated string");
            continue;
        }
        asm_value v;
        asm_eval(c, item, v);
        asm_in_range(c, v, -128, 255);
        asm_emit(c, static_cast<int>(v.v & 0xFF));
    }
}

void words(asm_context& c, std::string_view operand) {
    for (std::string_view item : asm_split_commas(operand)) {
        asm_value v;
        asm_eval(c, item, v);
        asm_in_range(c, v, -32768, 65535);
        asm_emit_word(c, static_cast<int>(v.v & 0xFFFF));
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

// File name operand, quotes optional; relative to the including file's folder.
std::string file_operand(asm_context& c, std::string_view operand) {
    operand = asm_trim(operand);
    if (operand.size() >= 2 && (operand[0] == '"' || operand[0] == '\'') && operand.back() == operand[0])
        operand = operand.substr(1, operand.size() - 2);
    if (operand.empty()) {
        asm_error(c, "missing file name");
        return {};
    }
    std::filesystem::path p(operand);
    if (p.is_relative()) p = std::filesystem::path(c.file).parent_path() / p;
    return p.lexically_normal().string();
}

void include_binary(asm_context& c, std::string_view operand) {
    std::string path = file_operand(c, operand);
    if (path.empty()) return;
    const std::string* data = asm_load(c, path);
    if (!data) {
        asm_error(c, "cannot open " + path);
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

}  // namespace

asm_operand asm_operand_kind(const std::string& up) {
    if (up.empty()) return asm_operand::none;
    if (up == "FCB" || up == "FCC" || up == "INCLUDE" || up == "INCLUDEBIN") return asm_operand::data;
    if (asm_is_directive(up)) return asm_operand::expr;
    return asm_takes_operand(up) ? asm_operand::expr : asm_operand::none;
}

bool asm_is_directive(const std::string& upper) {
    for (const char* d : directives)
        if (upper == d) return true;
    return false;
}

void asm_directive(asm_context& c, const std::string& up, std::string_view operand) {
    asm_value v;
    if (up == "FCC" && delimited_text(operand)) {
        for (char ch : operand.substr(1, operand.size() - 2)) asm_emit(c, static_cast<unsigned char>(ch));
        return;
    }
    if (up == "FCB" || up == "FCC") return bytes(c, operand);
    if (up == "FDB") return words(c, operand);
    if (up == "ORG") {
        if (first_pass_value(c, operand, v, 0, 0xFFFF)) c.loc = v.v;
        return;
    }
    if (up == "RMB") {
        if (first_pass_value(c, operand, v, 0, 0x10000)) c.loc += v.v;
        if (c.loc > 0x10000) asm_error(c, "address beyond $FFFF");
        return;
    }
    if (up == "FILL") {
        auto parts = asm_split_commas(operand);
        if (parts.size() != 2) return asm_error(c, "bad operand");
        asm_value fill;
        asm_eval(c, parts[0], fill);
        asm_in_range(c, fill, -128, 255);
        if (!first_pass_value(c, parts[1], v, 0, 0x10000)) return;
        for (int64_t n = 0; n < v.v && c.loc <= 0xFFFF; ++n) asm_emit(c, static_cast<int>(fill.v & 0xFF));
        if (c.loc - c.stmt_start < v.v) asm_error(c, "address beyond $FFFF");
        return;
    }
    if (up == "SETDP") {
        if (operand.empty()) {
            c.dp = ASM_NO_DP;
            return;
        }
        if (first_pass_value(c, operand, v, 0, 0xFF)) c.dp = static_cast<int>(v.v);
        return;
    }
    if (up == "INCLUDE") {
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
