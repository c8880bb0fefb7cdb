#include "debugger/expression.h"

#include <strings.h>

#include <cctype>
#include <charconv>

#include "cpu/mc6809.h"
#include "debugger/session.h"

namespace dbg {
namespace {

struct register_name {
    const char* name;
    long (*get)(const MC6809_REGS&);
};
constexpr register_name kRegisters[] = {
    {"A", [](const MC6809_REGS& r) { return long{r.ar}; }},
    {"B", [](const MC6809_REGS& r) { return long{r.br}; }},
    {"D", [](const MC6809_REGS& r) { return long{r.ar} << 8 | r.br; }},
    {"X", [](const MC6809_REGS& r) { return long{r.xr}; }},
    {"Y", [](const MC6809_REGS& r) { return long{r.yr}; }},
    {"U", [](const MC6809_REGS& r) { return long{r.ur}; }},
    {"S", [](const MC6809_REGS& r) { return long{r.sr}; }},
    {"PC", [](const MC6809_REGS& r) { return long{r.pc}; }},
    {"DP", [](const MC6809_REGS& r) { return long{r.dp}; }},
    {"CC", [](const MC6809_REGS& r) { return long{r.cc}; }},
};

bool name_char(char c, bool first) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' ||
           (!first && std::isdigit(static_cast<unsigned char>(c)));
}

class parser {
public:
    explicit parser(std::string_view text) : t_(text) { mc6809_GetRegs(&regs_); }

    bool whole(long& value, std::string& error) {
        value = logical_or();
        skip();
        if (error_.empty() && p_ != t_.size())
            error_ = "unexpected \"" + std::string(t_.substr(p_)) + "\"";
        error = error_;
        return error_.empty();
    }

private:
    std::string_view t_;
    size_t p_ = 0;
    std::string error_;
    MC6809_REGS regs_{};

    void skip() {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    bool take(std::string_view s) {
        skip();
        if (t_.substr(p_, s.size()) != s) return false;
        p_ += s.size();
        return true;
    }
    long fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return 0;
    }

    long logical_or() {
        long v = logical_and();
        while (take("||")) {
            const long w = logical_and();
            v = (v || w) ? 1 : 0;
        }
        return v;
    }
    long logical_and() {
        long v = comparison();
        while (take("&&")) {
            const long w = comparison();
            v = (v && w) ? 1 : 0;
        }
        return v;
    }
    long comparison() {
        const long v = bits();
        if (take("==")) return v == bits();
        if (take("!=")) return v != bits();
        if (take("<=")) return v <= bits();
        if (take(">=")) return v >= bits();
        if (take("<")) return v < bits();
        if (take(">")) return v > bits();
        return v;
    }
    long bits() {
        long v = sum();
        for (;;) {
            skip();
            if (t_.substr(p_, 2) == "&&" || t_.substr(p_, 2) == "||") return v;
            if (take("&")) v &= sum();
            else if (take("|")) v |= sum();
            else if (take("^")) v ^= sum();
            else return v;
        }
    }
    long sum() {
        long v = unary();
        for (;;) {
            if (take("+")) v += unary();
            else if (take("-")) v -= unary();
            else return v;
        }
    }
    long unary() {
        if (take("-")) return -unary();
        if (take("!")) return unary() == 0;
        if (take("~")) return ~unary() & 0xFFFF;
        return primary();
    }
    long primary() {
        skip();
        if (take("(")) {
            const long v = logical_or();
            if (!take(")")) return fail("a \")\" is missing");
            return v;
        }
        if (take("[")) {
            const long a = logical_or();
            if (!take("]")) return fail("a \"]\" is missing");
            if (take(".w") || take(".W")) return peek_word(static_cast<int>(a));
            return peek(static_cast<int>(a));
        }
        if (take("$")) return number(16);
        if (take("#")) return number(10);
        if (take("%")) return number(2);
        if (t_.substr(p_, 2) == "0x" || t_.substr(p_, 2) == "0X") {
            p_ += 2;
            return number(16);
        }
        if (p_ < t_.size() && name_char(t_[p_], true)) return name();
        return number(16);
    }
    long number(int base) {
        long v = 0;
        const char* first = t_.data() + p_;
        const auto [end, ec] = std::from_chars(first, t_.data() + t_.size(), v, base);
        if (ec != std::errc() || end == first) return fail("a number is expected at \"" + std::string(t_.substr(p_)) + "\"");
        p_ += static_cast<size_t>(end - first);
        if (p_ < t_.size() && name_char(t_[p_], false)) return fail("\"" + std::string(first, end + 1) + "\" is not a number");
        return v;
    }
    // A register, else a symbol, else hex digits.
    long name() {
        size_t end = p_;
        while (end < t_.size() && name_char(t_[end], end == p_)) ++end;
        const std::string word(t_.substr(p_, end - p_));
        for (const register_name& r : kRegisters)
            if (strcasecmp(word.c_str(), r.name) == 0) {
                p_ = end;
                return r.get(regs_);
            }
        if (const auto it = S.symbols.find(word); it != S.symbols.end()) {
            p_ = end;
            return it->second;
        }
        if (word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) return number(16);
        return fail("no register or symbol is called \"" + word + "\"");
    }
};

}  // namespace

bool evaluate(std::string_view text, long& value, std::string& error) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        error = "a value is missing";
        return false;
    }
    return parser(text).whole(value, error);
}

bool parse_count(std::string_view text, long max, long& count) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count, 10);
    return ec == std::errc() && end == text.data() + text.size() && count >= 1 && count <= max;
}

}  // namespace dbg
