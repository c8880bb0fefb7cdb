// Expression evaluation: C precedence over 64-bit values, Motorola number forms.
#include <array>
#include <bit>
#include <cstdio>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "tools/asm/internal.h"

namespace {

constexpr int MAX_DEPTH = 64;  // deeper nesting is refused rather than risking the stack

struct parser {
    asm_context& c;
    std::string_view s;
    size_t i = 0;
    int depth = 0;
    bool failed = false;
    // One level, left to right, for | ^ & (as some assemblers read them), to
    // warn where that reading differs; `bitwise` collects the ones met.
    bool flat = false;
    unsigned bitwise = 0;
    // Every binary operator on one level, left to right (the Motorola
    // freeware assemblers' reading).
    bool left_to_right = false;
    // A second reading to compare with: it reports nothing.
    bool quiet = false;
    unsigned levels = 0;  // the precedence levels met, as bits
    bool scaled_address = false;  // an address multiplied, divided or shifted
    bool uses_guess = false;      // a symbol whose value is itself C's reading of a mix

    void skip() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool peek(char ch) {
        skip();
        return i < s.size() && s[i] == ch;
    }
    bool peek2(const char* two) {
        skip();
        return i + 1 < s.size() && s[i] == two[0] && s[i + 1] == two[1];
    }
    // Points at the text from `from` up to the parser's position (to the end when none is read).
    void fail(const std::string& msg, size_t from = std::string_view::npos) {
        if (from == std::string_view::npos) from = i;
        std::string_view where = i > from ? s.substr(from, i - from) : asm_trim(s.substr(std::min(from, s.size())));
        if (where.empty()) where = s.substr(std::min(from, s.size()), 0);
        if (!failed && !quiet) asm_error_at(c, where, msg);
        failed = true;
    }

    // Wrapping arithmetic: the language has no overflow, C++ signed overflow is undefined.
    static int64_t wrap(uint64_t u) { return static_cast<int64_t>(u); }

    asm_value binary(int level);
    asm_value flat_binary();
    bool apply(char op, asm_value& left, const asm_value& right, size_t from);
    asm_value unary();
    asm_value primary();
    asm_value number();
};

constexpr const char* kOverflow = "overflow: the value leaves 64 bits";

int digit_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return 99;
}

// Prefixes $ % @ 0x 0b, suffixes H (hex), Q or O (octal), B (binary).
asm_value parser::number() {
    int radix = 10;
    const size_t token = i;
    size_t start = i, end = i;
    if (s[i] == '$' || s[i] == '%' || s[i] == '@') {
        radix = s[i] == '$' ? 16 : s[i] == '%' ? 2 : 8;
        start = ++i;
    }
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
    end = i;
    std::string_view digits = s.substr(start, end - start);
    // $80h: a hex suffix after the prefix, where the convention writes both.
    if (radix == 16 && c.rules->dollar_hex_suffix && digits.size() > 1 &&
        (digits.back() == 'h' || digits.back() == 'H'))
        digits.remove_suffix(1);
    if (radix == 10 && (digits.size() == 2 || digits.size() == 3)) {
        // 1B and 1F: numeric local labels. nB is binary when no label n comes before.
        const char dir = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
        const int n = asm_numeric_label(digits.substr(0, digits.size() - 1));
        int64_t value = 0;
        if (n && (dir == 'F' || dir == 'B')) {
            if (asm_numeric_ref(c, n, dir == 'F', value)) return {value, true};
            if (dir == 'F') {
                if (c.final_pass) fail("undefined label " + std::string(digits), token);
                return {0, false};
            }
        }
    }
    if (radix == 10 && !digits.empty()) {
        const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
        const bool prefixed = digits.size() > 2 && digits[0] == '0';
        const char second = prefixed ? static_cast<char>(std::toupper(static_cast<unsigned char>(digits[1]))) : 0;
        if (last == 'H') {
            radix = 16;
            digits.remove_suffix(1);
        } else if (second == 'X' || second == 'B') {
            radix = second == 'X' ? 16 : 2;
            digits.remove_prefix(2);
        } else if (last == 'B' || last == 'Q' || last == 'O') {
            radix = last == 'B' ? 2 : 8;
            digits.remove_suffix(1);
        }
    }
    uint64_t v = 0;
    bool too_big = false;
    for (char ch : digits) {
        if (ch == '_') continue;
        int d = digit_value(ch);
        if (d >= radix) {
            fail("bad number", token);
            return {};
        }
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) too_big = true;
    }
    if (digits.empty()) {
        fail("bad number", token);
        return {};
    }
    if (too_big) {
        fail("value out of range", token);
        return {};
    }
    return {static_cast<int64_t>(v), true};
}

// @ followed by octal digits alone is a number; @name is a label.
bool octal_at(std::string_view s, size_t i) {
    size_t j = i + 1;
    while (j < s.size() && s[j] >= '0' && s[j] <= '7') ++j;
    return j > i + 1 && (j == s.size() || !asm_is_ident_char(s[j]));
}

asm_value parser::primary() {
    skip();
    if (i >= s.size()) {
        fail("bad expression");
        return {};
    }
    char ch = s[i];
    if (ch == '(') {
        ++i;
        asm_value v = binary(0);
        if (!peek(')')) {
            fail("missing )");
            return {};
        }
        ++i;
        return v;
    }
    if (ch == '*') {
        ++i;
        return {c.stmt_start, true, true};
    }
    // `.` alone: the location counter, in an OS-9 module the data counter.
    if (ch == '.' && c.rules->dot_is_here && (i + 1 >= s.size() || !asm_is_ident_char(s[i + 1]))) {
        ++i;
        return c.in_module ? asm_value{c.data_loc, true} : asm_value{c.stmt_start, true, true};
    }
    if (ch == '\'' || ch == '"') {
        // 'A' 'A "AB "AB" "A": one or two characters, the closing quote optional
        const size_t width = ch == '"' ? 2 : 1;
        size_t n = 0;
        int64_t v = 0;
        ++i;
        while (n < width && i < s.size() && !(n > 0 && s[i] == ch)) {
            v = v << 8 | static_cast<unsigned char>(s[i++]);
            ++n;
        }
        if (n == 0) {
            fail("bad character constant");
            return {};
        }
        if (i < s.size() && s[i] == ch) ++i;
        return {v, true};
    }
    if (ch == '@' && octal_at(s, i)) return number();
    if (ch == '$' || ch == '%' || std::isdigit(static_cast<unsigned char>(ch))) return number();
    if (asm_is_ident_start(ch)) {
        size_t start = i;
        while (i < s.size() && asm_is_ident_char(s[i])) ++i;
        std::string_view name = s.substr(start, i - start);
        auto it = c.symbols.find(asm_symbol_name(c, name));
        if (it != c.symbols.end() && it->second.known) {
            const asm_symbol& sym = it->second;
            uses_guess = uses_guess || sym.guess;
            // The left-to-right reading goes on with the symbol's own such value.
            return {quiet && left_to_right && sym.guess ? sym.other : sym.value, true, sym.address};
        }
        if (c.final_pass) fail("undefined label " + std::string(name), start);
        return {0, false};
    }
    fail("bad expression");
    return {};
}

asm_value parser::unary() {
    skip();
    if (i < s.size() && (s[i] == '-' || s[i] == '+' || s[i] == '~' || (s[i] == '!' && s.substr(i, 2) != "!="))) {
        char op = s[i++];
        if (++depth > MAX_DEPTH) {
            fail("expression too deep");
            return {};
        }
        asm_value v = unary();
        --depth;
        if (op == '-' && v.known && v.v == std::numeric_limits<int64_t>::min()) {
            fail(kOverflow);
            return {};
        }
        if (op == '-') v.v = wrap(0 - static_cast<uint64_t>(v.v));
        if (op == '~') v.v = ~v.v;
        if (op == '!') v.v = v.v == 0;
        v.address = v.address && op == '+';
        return v;
    }
    if (++depth > MAX_DEPTH) {
        fail("expression too deep");
        return {};
    }
    asm_value v = primary();
    --depth;
    return v;
}

// Levels, loosest first, as in C: || && | ^ & equality relational shifts
// additive multiplicative. Operators of two characters are matched first.
constexpr int LEVELS = 10;
constexpr std::array<std::array<const char*, 4>, LEVELS> operators = {{
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"},
    {"<<", ">>", "<+", "<-"}, {"+", "-"}, {"*", "/", "%"},
}};

// The operator's code: its character, or a letter for the two-character ones.
constexpr int BITWISE_OR = 2, BITWISE_AND = 4;
constexpr std::array<const char*, 4> flat_bitwise = {"|", "^", "&"};

bool match_op(parser& p, int level, char& op) {
    p.skip();
    std::string_view rest = p.s.substr(p.i);
    const bool bitwise = level >= BITWISE_OR && level <= BITWISE_AND;
    if (p.flat && bitwise && level != BITWISE_OR) return false;
    const auto& ops = p.flat && bitwise ? flat_bitwise : operators[static_cast<size_t>(level)];
    for (const char* o : ops) {
        if (!o) break;
        std::string_view t(o);
        if (rest.substr(0, t.size()) != t) continue;
        // | and & are not the first half of || and &&.
        if (t.size() == 1 && rest.size() > 1 && (t[0] == '|' || t[0] == '&') && rest[1] == t[0]) return false;
        // < and > are not the first half of << >> <= >=.
        if (t.size() == 1 && (t[0] == '<' || t[0] == '>') && rest.size() > 1 &&
            (rest[1] == '<' || rest[1] == '>' || rest[1] == '=')) return false;
        // <+n and <-n: shifts where the convention writes them, else less than a signed value.
        const bool signed_after = t == "<" && rest.size() > 1 && (rest[1] == '+' || rest[1] == '-');
        if ((t == "<+" || t == "<-" || signed_after) && p.c.rules->shift_operators != (t.size() == 2)) return false;
        if (signed_after && !p.quiet)
            asm_warning(p.c, rest.substr(0, 2),
                        std::string(rest.substr(0, 2)) + " is a comparison here, less than a signed value; it shifts " +
                            (rest[1] == '+' ? "left" : "right") +
                            " in --syntax c6809: add parentheses around the signed value, or give the source's "
                            "--syntax");
        static constexpr std::array<std::pair<const char*, char>, 10> codes = {{
            {"||", 'o'}, {"&&", 'a'}, {"==", 'e'}, {"!=", 'n'}, {"<=", 'l'}, {">=", 'g'}, {"<<", 'L'}, {">>", 'R'},
            {"<+", 'L'}, {"<-", 'R'},
        }};
        op = t[0];
        for (const auto& [name, code] : codes)
            if (t == name) op = code;
        if (bitwise) p.bitwise |= 1u << (level - BITWISE_OR);
        p.i += t.size();
        return true;
    }
    return false;
}

bool parser::apply(char op, asm_value& left, const asm_value& right, size_t from) {
    bool known = left.known && right.known;
    int64_t a = left.v, b = right.v, r = 0;
    const auto ua = static_cast<uint64_t>(a);
    switch (op) {
    case 'o': r = (a != 0 || b != 0) ? 1 : 0; break;
    case 'a': r = (a != 0 && b != 0) ? 1 : 0; break;
    case 'e': r = a == b; break;
    case 'n': r = a != b; break;
    case '<': r = a < b; break;
    case 'l': r = a <= b; break;
    case '>': r = a > b; break;
    case 'g': r = a >= b; break;
    case '|': r = a | b; break;
    case '^': r = a ^ b; break;
    case '&': r = a & b; break;
    case '+':
    case '-':
    case '*': {
        // A value that leaves 64 bits is no value: an error, not a wrap.
        const bool over = op == '+' ? __builtin_add_overflow(a, b, &r)
                          : op == '-' ? __builtin_sub_overflow(a, b, &r)
                                      : __builtin_mul_overflow(a, b, &r);
        if (over && known) {
            fail(kOverflow, from);
            return false;
        }
        break;
    }
    case 'L':
    case 'R':
        if (known && (b < 0 || b > 63)) {
            fail("value out of range", from);
            return false;
        }
        if (b >= 0 && b <= 63) r = op == 'L' ? wrap(ua << b) : a >> b;
        break;
    default:  // '/' and '%'
        if (known && b == 0) {
            fail("division by zero", from);
            return false;
        }
        if (b == 0) break;
        if (a == std::numeric_limits<int64_t>::min() && b == -1)
            r = op == '/' ? a : 0;
        else
            r = op == '/' ? a / b : a % b;
        break;
    }
    if (std::strchr("*/%LR", op) && (left.address || right.address)) scaled_address = true;
    left = {known ? r : 0, known};
    return true;
}

asm_value parser::binary(int level) {
    if (left_to_right) return flat_binary();
    if (level == LEVELS) return unary();
    if (++depth > MAX_DEPTH) {
        fail("expression too deep");
        return {};
    }
    skip();
    const size_t from = i;
    asm_value left = binary(level + 1);
    char op = 0;
    while (!failed && match_op(*this, level, op)) {
        levels |= 1u << level;
        asm_value right = binary(level + 1);
        if (!apply(op, left, right, from)) return {};
    }
    --depth;
    return left;
}

// Operands and operators read in turn, each operator applied as it comes.
asm_value parser::flat_binary() {
    if (++depth > MAX_DEPTH) {
        fail("expression too deep");
        return {};
    }
    skip();
    const size_t from = i;
    asm_value left = unary();
    for (char op = 0; !failed;) {
        bool found = false;
        for (int level = 0; level < LEVELS && !found; ++level) found = match_op(*this, level, op);
        if (!found) break;
        asm_value right = unary();
        if (!apply(op, left, right, from)) return {};
    }
    --depth;
    return left;
}

}  // namespace

bool asm_eval(asm_context& c, std::string_view text, asm_value& out) {
    parser p{c, text};
    p.left_to_right = c.rules->left_to_right;
    p.skip();
    if (p.i >= text.size()) {
        asm_error(c, "missing operand");
        out = {};
        return false;
    }
    out = p.binary(0);
    p.skip();
    if (!p.failed && p.i < text.size()) p.fail("bad expression");
    if (p.failed) {
        out = {};
        return false;
    }
    if (c.final_pass && out.known && c.rules->refuse_guesses && (std::popcount(p.levels) > 1 || p.uses_guess)) {
        // Operators of several levels: where reading them left to right
        // gives another value, the source's convention decides; not known, no guess.
        parser other{c, text};
        other.left_to_right = true;
        other.quiet = true;
        const asm_value v = other.binary(0);
        if (!other.failed && v.known && v.v != out.v && !p.scaled_address) {
            // Kept as read in C, unless it must be cut to fit (asm_cut).
            out.guess = true;
            out.other = v.v;
        } else if (!other.failed && v.known && v.v != out.v) {
            // An address scaled without parentheses (`*-TAB/2`): hardly meant in C.
            char msg[320];
            std::snprintf(msg, sizeof msg,
                          "the value depends on the operators' precedence: $%llX as in C, $%llX left to right "
                          "(--syntax motorola); add parentheses, or give the source's --syntax",
                          static_cast<unsigned long long>(out.v), static_cast<unsigned long long>(v.v));
            asm_error_at(c, asm_trim(text), msg);
            out = {};
            return false;
        }
    }
    if (c.final_pass && out.known && std::popcount(p.bitwise) > 1) {
        parser flat{c, text};
        flat.flat = true;
        flat.quiet = true;
        const asm_value other = flat.binary(0);
        if (!flat.failed && other.known && other.v != out.v) {
            char msg[160];
            std::snprintf(msg, sizeof msg,
                          "| ^ & mixed without parentheses: here $%llX (C precedence), $%llX where they share one level",
                          static_cast<unsigned long long>(out.v), static_cast<unsigned long long>(other.v));
            asm_warning(c, asm_trim(text), msg);
        }
    }
    return true;
}

bool asm_eval_sized(asm_context& c, std::string_view text, asm_value& out, bool& size_known) {
    bool ok = asm_eval(c, text, out);
    auto idx = static_cast<size_t>(c.stmt);
    if (c.pass == 1) {
        if (c.stmt_unknown.size() <= idx) c.stmt_unknown.resize(idx + 1, 0);
        c.stmt_unknown[idx] = out.known ? 0 : 1;
    }
    size_known = idx < c.stmt_unknown.size() && c.stmt_unknown[idx] == 0;
    return ok;
}

bool asm_in_range(asm_context& c, const asm_value& v, int64_t lo, int64_t hi) {
    if (!v.known) return true;
    if (v.v >= lo && v.v <= hi) return true;
    asm_error(c, "value out of range");
    return false;
}
