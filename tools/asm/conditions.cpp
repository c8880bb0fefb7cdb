// Conditional assembly: IF and its kin, ELSE, ENDIF (or ENDC), nested.
//
// A condition must be decided the same way in every pass, so its value must be
// known when the line is first read, and IFDEF asks whether a line before this
// one (or the command line) defines the name.
#include <string>

#include "tools/asm/internal.h"

namespace {

bool is_if(const std::string& up) {
    return up == "IF" || up == "IFEQ" || up == "IFNE" || up == "IFGT" || up == "IFGE" || up == "IFLT" ||
           up == "IFLE" || up == "IFDEF" || up == "IFNDEF";
}

bool defined_before(const asm_context& c, std::string_view name) {
    auto it = c.symbols.find(asm_symbol_name(c, asm_trim(name)));
    return it != c.symbols.end() && it->second.def_stmt < c.stmt;
}

bool condition(asm_context& c, const std::string& up, std::string_view operand) {
    if (up == "IFDEF" || up == "IFNDEF") {
        if (asm_trim(operand).empty()) {
            asm_error(c, "missing operand");
            return false;
        }
        return defined_before(c, operand) == (up == "IFDEF");
    }
    asm_value v;
    bool size_known = false;
    if (!asm_eval_sized(c, operand, v, size_known)) return false;
    if (!size_known) {
        asm_error(c, "value must be defined before this line");
        return false;
    }
    if (up == "IF" || up == "IFNE") return v.v != 0;
    if (up == "IFEQ") return v.v == 0;
    if (up == "IFGT") return v.v > 0;
    if (up == "IFGE") return v.v >= 0;
    if (up == "IFLT") return v.v < 0;
    return v.v <= 0;
}

}  // namespace

bool asm_is_conditional(const std::string& up) {
    return is_if(up) || up == "ELSE" || up == "ENDIF" || up == "ENDC";
}

bool asm_assembling(const asm_context& c) { return c.conditions.empty() || c.conditions.back().taking; }

bool asm_conditional(asm_context& c, const std::string& up, std::string_view operand) {
    if (is_if(up)) {
        const bool outer = asm_assembling(c);
        const bool taking = outer && condition(c, up, operand);
        c.conditions.push_back({outer, taking, false, c.file, c.line});
        return true;
    }
    if (up == "ELSE") {
        if (c.conditions.empty() || c.conditions.back().seen_else) {
            asm_error(c, c.conditions.empty() ? "ELSE without IF" : "second ELSE");
            return true;
        }
        asm_condition& top = c.conditions.back();
        top.seen_else = true;
        top.taking = top.outer && !top.taking;
        return true;
    }
    if (up == "ENDIF" || up == "ENDC") {
        if (c.conditions.empty())
            asm_error(c, up + " without IF");
        else
            c.conditions.pop_back();
        return true;
    }
    return !asm_assembling(c);
}
