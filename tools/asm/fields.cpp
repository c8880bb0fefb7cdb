// A source line cut into its fields: label, operation, operand, comment.
//
// The Motorola rule: a name in column 1 is a label; the operation is the
// first field after blanks; the operand ends at the first blank outside a
// string or a character constant, and whatever follows is a comment. A blank
// where the operand cannot be complete yet (after a comma, a binary operator
// or `#`, inside parentheses or brackets) does not end it.
#include <cctype>
#include <cstring>

#include "tools/asm/internal.h"

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

// FCC /text/ (and FCS, FCN) takes any delimiter that cannot start an expression or a string.
bool is_delimiter(const asm_context& c, char ch) {
    if (ch == 0 || blank(ch)) return false;
    if (c.rules->fcc_any_delimiter) return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '"' && ch != '\'';
    return !std::isalnum(static_cast<unsigned char>(ch)) && !std::strchr("\"'$%(-+~*_.@<>#;", ch);
}

bool value_end(char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || std::strchr(")]'\"_.@?$", ch) != nullptr;
}

bool is_operator(char ch) { return std::strchr("+-*/%&|^<>=!~", ch) != nullptr; }

// Whether the operand read so far still needs something: it ends in a comma,
// `#` or a binary operator. `,X+` and `,X++` are complete, and so is `*`
// standing for the address.
bool incomplete(std::string_view s) {
    if (s.empty()) return false;
    const char last = s.back();
    if (last == ',' || last == '#') return true;
    if (!is_operator(last)) return false;
    if (last == '*') {
        const size_t before = s.find_last_not_of(" \t", s.size() - 2);
        return s.size() > 1 && before != std::string_view::npos && value_end(s[before]);
    }
    if (last == '+') {
        // The register of `,X+` or `, X++`: letters after a comma and blanks.
        size_t k = s.find_last_not_of('+');
        size_t r = k + 1;
        while (r > 0 && std::isalpha(static_cast<unsigned char>(s[r - 1]))) --r;
        const bool letters = k != std::string_view::npos && r <= k;
        while (r > 0 && blank(s[r - 1])) --r;
        if (letters && r > 0 && s[r - 1] == ',') return false;
    }
    return true;
}

// A binary operator and a blank after it, as in `FLCPAG / 256` (not `,-X`).
bool operator_follows(std::string_view rest) {
    if (rest.empty() || !is_operator(rest[0]) || rest[0] == '~' || rest[0] == '!') return false;
    size_t k = 1;
    while (k < rest.size() && is_operator(rest[k]) && k < 2) ++k;
    return k < rest.size() && blank(rest[k]);
}

}  // namespace

asm_fields asm_split_fields(const asm_context& c, std::string_view line) {
    asm_fields f;
    std::string_view first = asm_trim(line);
    if (first.empty() || first[0] == '*' || first[0] == ';') return f;

    size_t i = 0;
    if (!blank(line[0])) {
        while (i < line.size() && !blank(line[i]) && line[i] != ':' && line[i] != ';') ++i;
        f.label = line.substr(0, i);
        if (i < line.size() && line[i] == ':') ++i;
    }
    while (i < line.size() && blank(line[i])) ++i;
    size_t op_start = i;
    while (i < line.size() && !blank(line[i]) && line[i] != ';') ++i;
    f.op = line.substr(op_start, i - op_start);
    // An indented label is written with a colon.
    if (f.label.empty() && f.op.size() > 1 && f.op.back() == ':') {
        f.label = f.op.substr(0, f.op.size() - 1);
        while (i < line.size() && blank(line[i])) ++i;
        op_start = i;
        while (i < line.size() && !blank(line[i]) && line[i] != ';') ++i;
        f.op = line.substr(op_start, i - op_start);
    }
    f.up = asm_upper(f.op);

    const asm_operand kind = asm_operand_kind(c, f.up);
    while (i < line.size() && blank(line[i])) ++i;
    f.operand_column = static_cast<int>(i) + 1;
    const std::string name = asm_operation_name(c, f.up);
    const bool text_op = name == "FCC" || name == "FCS" || name == "FCN";
    if (kind == asm_operand::none || i >= line.size()) return f;
    if (line[i] == ';' && !(text_op && c.rules->fcc_any_delimiter)) return f;
    if (kind == asm_operand::text) {
        f.operand = asm_trim(line.substr(i));
        return f;
    }
    std::string_view rest = line.substr(i);
    size_t j = 0;
    if (text_op && is_delimiter(c, rest[0])) {
        size_t close = rest.find(rest[0], 1);
        j = close == std::string_view::npos ? rest.size() : close + 1;
    }
    const size_t text_end = j;  // the delimited text ends nothing: /x/ is no operator
    const asm_quotes mode = kind == asm_operand::data ? asm_quotes::data : asm_quotes::expr;
    int depth = 0;  // parentheses and brackets open
    // A macro argument /a b,c/ is read whole where the convention writes them.
    const bool slash_arguments = c.rules->slash_arguments && kind == asm_operand::data && !asm_is_directive(c, name);
    size_t quote_end = std::string_view::npos;  // where the last character constant or string ended
    while (j < rest.size() && rest[j] != ';') {
        const char ch = rest[j];
        if (slash_arguments && ch == '/' && (j == 0 || asm_trim(rest.substr(0, j)).ends_with(','))) {
            const size_t close = rest.find('/', j + 1);
            if (close != std::string_view::npos) {
                j = close + 1;
                continue;
            }
        }
        if (ch == '\'' || ch == '"') {
            j += asm_quoted_length(rest, j, mode);
            quote_end = j;
            continue;
        }
        if (blank(ch)) {
            size_t next = j;
            while (next < rest.size() && blank(rest[next])) ++next;
            const std::string_view so_far = rest.substr(text_end, j - text_end);
            const bool operator_next = operator_follows(rest.substr(next));
            // `#'+ next`: the operator character is the constant's, and the operand is complete.
            const bool constant_ends = quote_end == j;
            const bool goes_on = depth > 0 || (!constant_ends && incomplete(so_far)) ||
                                 (c.rules->blank_before_operator && operator_next);
            if (!goes_on || next >= rest.size() || rest[next] == ';') {
                f.operator_follows = !goes_on && operator_next;
                break;
            }
            j = next;
            continue;
        }
        if (ch == '(' || ch == '[') ++depth;
        if ((ch == ')' || ch == ']') && depth > 0) --depth;
        ++j;
    }
    f.operand = rest.substr(0, j);
    return f;
}
