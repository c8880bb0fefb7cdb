// A source line cut into its fields: label, operation, operand, comment.
//
// The Motorola rule: a name in column 1 is a label; the operation is the
// first field after blanks; the operand ends at the first blank outside a
// string or a character constant, and whatever follows is a comment.
#include <cctype>
#include <cstring>

#include "tools/asm/internal.h"

namespace {

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

// FCC /text/ (and FCS, FCN) takes any delimiter that cannot start an expression or a string.
bool is_delimiter(char ch) {
    return !std::isalnum(static_cast<unsigned char>(ch)) && !std::strchr("\"'$%(-+~*_.@<>#", ch) && ch != 0 &&
           !blank(ch);
}

}  // namespace

asm_fields asm_split_fields(std::string_view line) {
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

    const asm_operand kind = asm_operand_kind(f.up);
    while (i < line.size() && blank(line[i])) ++i;
    f.operand_column = static_cast<int>(i) + 1;
    if (kind == asm_operand::none || i >= line.size() || line[i] == ';') return f;
    if (kind == asm_operand::text) {
        f.operand = asm_trim(line.substr(i));
        return f;
    }
    std::string_view rest = line.substr(i);
    size_t j = 0;
    if ((f.up == "FCC" || f.up == "FCS" || f.up == "FCN") && is_delimiter(rest[0])) {
        size_t close = rest.find(rest[0], 1);
        j = close == std::string_view::npos ? rest.size() : close + 1;
    }
    const asm_quotes mode = kind == asm_operand::data ? asm_quotes::data : asm_quotes::expr;
    while (j < rest.size() && !blank(rest[j]) && rest[j] != ';') {
        if (rest[j] == '\'' || rest[j] == '"')
            j += asm_quoted_length(rest, j, mode);
        else
            ++j;
    }
    f.operand = rest.substr(0, j);
    return f;
}
