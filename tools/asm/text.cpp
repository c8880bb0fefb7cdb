// Small text helpers shared by the assembler's parsers.
#include <algorithm>
#include <cctype>
#include <string>

#include "tools/asm/internal.h"

std::string_view asm_trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string asm_upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// Length of the quoted item starting at s[i]. In expressions a quote opens a
// character constant, 'c or 'c' (two characters in double quotes: "ab or
// "ab"). In data lists it may also open a string, up to its closing quote.
size_t asm_quoted_length(std::string_view s, size_t i, asm_quotes mode) {
    const char q = s[i];
    const size_t left = s.size() - i;
    const size_t width = q == '"' ? 2 : 1;  // characters of an open constant
    if (left > width + 1 && s[i + width + 1] == q) return width + 2;
    if (q == '"' && left > 2 && s[i + 2] == q) return 3;
    if (mode == asm_quotes::data && !(q == '\'' && (left <= 2 || s[i + 2] == ','))) {
        size_t end = s.find(q, i + 1);
        if (end != std::string_view::npos) return end - i + 1;
        if (q == '"') return left;
    }
    return std::min(left, width + 1);
}

std::vector<std::string_view> asm_split_commas(std::string_view s, asm_quotes mode) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    int parens = 0;
    for (size_t i = 0; i < s.size();) {
        char ch = s[i];
        if (ch == '\'' || ch == '"') {
            i += asm_quoted_length(s, i, mode);
            continue;
        }
        if (ch == '(') ++parens;
        if (ch == ')' && parens > 0) --parens;
        if (ch == ',' && parens == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.push_back(s.substr(start));
    return parts;
}

bool asm_is_ident_start(char ch) {
    return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.' || ch == '@' || ch == '?';
}

// `$` goes inside names (F$Exit) but cannot start one: $1F is a number.
bool asm_is_ident_char(char ch) {
    return asm_is_ident_start(ch) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '$';
}

namespace {

// @name, ?name and name@ live in a block; .name under the last global label.
bool block_local(std::string_view name) {
    return !name.empty() && (name[0] == '@' || name[0] == '?' || name.back() == '@');
}

}  // namespace

bool asm_is_local(const asm_context& c, std::string_view name) {
    return block_local(name) || (!name.empty() && name[0] == '.' && !c.rules->dot_names_global);
}

std::string asm_symbol_name(const asm_context& c, std::string_view name) {
    if (block_local(name)) return std::to_string(c.at_block) + std::string(name);
    if (asm_is_local(c, name)) return c.scope + std::string(name);
    return std::string(name);
}

int asm_numeric_label(std::string_view name) {
    if (name.empty() || name.size() > 2 || name.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    int n = 0;
    for (char ch : name) n = n * 10 + (ch - '0');
    return n;
}

bool asm_numeric_ref(const asm_context& c, int n, bool forward, int64_t& value) {
    auto it = c.numeric.find(n);
    if (it == c.numeric.end()) return false;
    const auto& defs = it->second;
    auto at = defs.upper_bound(c.stmt);
    if (!forward) {
        if (at == defs.begin()) return false;
        --at;
    } else if (at == defs.end()) {
        return false;
    }
    value = at->second;
    return true;
}
