/*
 * Evaluates the text of a command as one signed 64-bit value by recursive descent, each level
 * calling the next tighter one: logical_or, logical_and, comparison, bits, sum, unary, primary.
 * They share the position p_ and the first error. A failure yields 0 and the parse goes on, so a
 * value means something only once whole has found no error and no text left over. Registers are
 * copied when the parser is built, while memory is read through peek as the brackets are met.
 */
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
    int64_t (*get)(const MC6809_REGS&);
};
// Deeper nesting is no expression a person writes, and each level costs
// stack: past it the text is refused rather than the stack overflowed.
constexpr int kMaxDepth = 200;

// Tried before symbols and hex digits, in any letter case, so A is the register and 0A or $A the
// number ten. D is put together from its halves: A=12 and B=34 give 1234.
constexpr register_name kRegisters[] = {
    {"A", [](const MC6809_REGS& r) { return int64_t{r.ar}; }},
    {"B", [](const MC6809_REGS& r) { return int64_t{r.br}; }},
    {"D", [](const MC6809_REGS& r) { return int64_t{r.ar} << 8 | r.br; }},
    {"X", [](const MC6809_REGS& r) { return int64_t{r.xr}; }},
    {"Y", [](const MC6809_REGS& r) { return int64_t{r.yr}; }},
    {"U", [](const MC6809_REGS& r) { return int64_t{r.ur}; }},
    {"S", [](const MC6809_REGS& r) { return int64_t{r.sr}; }},
    {"PC", [](const MC6809_REGS& r) { return int64_t{r.pc}; }},
    {"DP", [](const MC6809_REGS& r) { return int64_t{r.dp}; }},
    {"CC", [](const MC6809_REGS& r) { return int64_t{r.cc}; }},
};

// A digit cannot begin a name, which is how primary tells 0A, a number, from A, a name.
bool name_char(char c, bool first) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' ||
           (!first && std::isdigit(static_cast<unsigned char>(c)));
}

class parser {
public:
    explicit parser(std::string_view text) : t_(text) { mc6809_GetRegs(&regs_); }

    // Anything left after a complete expression is an error: "12 34" reads 12 and then reports
    // "34". An earlier error takes precedence over that one, and value is written even when the
    // result is false.
    bool whole(int64_t& value, std::string& error) {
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
    int depth_ = 0;

    // Counts a level of nesting for as long as it lives.
    struct level {
        // Both unary and primary hold a level, so a bracket pair costs two and a repeated sign
        // one: 99 nested pairs around a number still pass, 100 do not.
        parser& p;
        explicit level(parser& owner) : p(owner) { ++p.depth_; }
        ~level() { --p.depth_; }
        bool too_deep() const { return p.depth_ > kMaxDepth; }
    };
    int64_t overflow() { return fail("overflow: the value leaves 64 bits"); }

    void skip() {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    bool take(std::string_view s) {
        skip();
        if (t_.substr(p_, s.size()) != s) return false;
        p_ += s.size();
        return true;
    }
    int64_t fail(const std::string& why) {
        // Later errors mostly follow from the first, so only the first is kept.
        if (error_.empty()) error_ = why;
        return 0;
    }

    int64_t logical_or() {
        int64_t v = logical_and();
        while (take("||")) {
            // The right side is parsed even when the left already decides, since its text must be
            // consumed; an error in it therefore counts too.
            const int64_t w = logical_and();
            v = (v || w) ? 1 : 0;
        }
        return v;
    }
    int64_t logical_and() {
        int64_t v = comparison();
        while (take("&&")) {
            const int64_t w = comparison();
            v = (v && w) ? 1 : 0;
        }
        return v;
    }
    int64_t comparison() {
        const int64_t v = bits();
        // The two-character operators come before < and >, or "<=" would be taken as "<" with a
        // stray "=". Comparisons do not chain: in 1<2<3 the second "<" is left over and refused.
        if (take("==")) return v == bits();
        if (take("!=")) return v != bits();
        if (take("<=")) return v <= bits();
        if (take(">=")) return v >= bits();
        if (take("<")) return v < bits();
        if (take(">")) return v > bits();
        return v;
    }
    // The three operators share one rank, left to right: 1|2&2 is (1|2)&2, which is 2. They bind
    // tighter than comparisons, so A&1==1 tests the low bit of A.
    int64_t bits() {
        int64_t v = sum();
        for (;;) {
            skip();
            // Without this look ahead, take("&") would eat half of an "&&" that belongs to
            // logical_and.
            if (t_.substr(p_, 2) == "&&" || t_.substr(p_, 2) == "||") return v;
            if (take("&")) v &= sum();
            else if (take("|")) v |= sum();
            else if (take("^")) v ^= sum();
            else return v;
        }
    }
    int64_t sum() {
        int64_t v = unary();
        for (;;) {
            int64_t w = 0;
            if (take("+")) {
                if (__builtin_add_overflow(v, unary(), &w)) return overflow();
            } else if (take("-")) {
                if (__builtin_sub_overflow(v, unary(), &w)) return overflow();
            } else {
                return v;
            }
            v = w;
        }
    }
    int64_t unary() {
        const level l(*this);
        if (l.too_deep()) return fail("expression too deep");
        if (take("-")) {
            int64_t v = 0;
            if (__builtin_sub_overflow(int64_t{0}, unary(), &v)) return overflow();
            return v;
        }
        if (take("!")) return unary() == 0;
        // Cut to 16 bits so that the result compares with addresses and words: ~$FF is FF00, not a
        // negative number.
        if (take("~")) return ~unary() & 0xFFFF;
        return primary();
    }
    int64_t primary() {
        skip();
        const level l(*this);
        if (l.too_deep()) return fail("expression too deep");
        if (take("(")) {
            const int64_t v = logical_or();
            if (!take(")")) return fail("a \")\" is missing");
            return v;
        }
        if (take("[")) {
            const int64_t a = logical_or();
            if (!take("]")) return fail("a \"]\" is missing");
            // The suffix must be looked for here, after the closing bracket, and decides between
            // one byte and two, high byte first. Either way only the low 16 bits of the address
            // count.
            if (take(".w") || take(".W")) return peek_word(static_cast<int>(a));
            return peek(static_cast<int>(a));
        }
        if (take("$")) return number(16);
        if (take("#")) return number(10);
        if (take("%")) return number(2);
        // from_chars knows no 0x prefix: it would stop after the 0 and the x would make the number
        // invalid.
        if (t_.substr(p_, 2) == "0x" || t_.substr(p_, 2) == "0X") {
            p_ += 2;
            return number(16);
        }
        if (p_ < t_.size() && name_char(t_[p_], true)) return name();
        return number(16);
    }
    int64_t number(int base) {
        int64_t v = 0;
        const char* first = t_.data() + p_;
        const auto [end, ec] = std::from_chars(first, t_.data() + t_.size(), v, base);
        if (ec != std::errc() || end == first) return fail("a number is expected at \"" + std::string(t_.substr(p_)) + "\"");
        p_ += static_cast<size_t>(end - first);
        // A number must not run into more name characters: %102 stops at the 2 and is refused,
        // rather than read as binary 10 with something after it.
        if (p_ < t_.size() && name_char(t_[p_], false)) return fail("\"" + std::string(first, end + 1) + "\" is not a number");
        return v;
    }
    // A register, else a symbol, else hex digits.
    int64_t name() {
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
        // p_ still stands at the start of the word, so number reads it again. A symbol called BEEF
        // hides the hex value, which $BEEF still reaches.
        if (word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) return number(16);
        return fail("no register or symbol is called \"" + word + "\"");
    }
};

}  // namespace

bool evaluate(std::string_view text, int64_t& value, std::string& error) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        error = "a value is missing";
        return false;
    }
    return parser(text).whole(value, error);
}

bool parse_count(std::string_view text, long max, long& count) {
    // Blanks, a plus sign and trailing characters all fail, as does a number too large for long.
    // count may have been written even when the result is false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count, 10);
    return ec == std::errc() && end == text.data() + text.size() && count >= 1 && count <= max;
}

}  // namespace dbg
