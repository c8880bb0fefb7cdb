// The conventions `--syntax` chooses, one row each, by the rules they read
// their own way.
#include <array>
#include <cctype>
#include <string>

#include "tools/asm/internal.h"

namespace {

// A rule left out of a row keeps its default from asm_rules, and designated initialisers must
// follow the order in which that type declares its fields. Row 0 has to stay ours, since
// asm_rules_of falls back on it.
constexpr auto conventions = std::to_array<asm_rules>({
    {.name = "ours", .syntax = asm_syntax::ours, .refuse_guesses = true},
    {.name = "motorola", .syntax = asm_syntax::motorola, .left_to_right = true, .low_byte_direct = true,
     .cpx = true, .dot_names_global = true, .fcc_any_delimiter = true, .forward_long = true,
     .empty_operand_direct = true, .zero_before_increment = true},
    {.name = "lwasm", .syntax = asm_syntax::lwasm, .blocks_end_at_blank = true, .brace_parameters = true,
     .pragma_cescapes = true, .zero_offset_kept = true, .forward_long = true, .forward_set = true,
     .dot_is_here = true, .os9_modules = true},
    {.name = "a09", .syntax = asm_syntax::a09, .zero_offset_kept = true, .dollar_hex_suffix = true},
    {.name = "a09-flex", .syntax = asm_syntax::a09_flex, .low_byte_direct = true, .zero_offset_kept = true,
     .pc_is_pcr = true, .blank_before_operator = true},
    {.name = "as09", .syntax = asm_syntax::as09, .dp_by_setdp_only = true, .segments = true, .local_names = true,
     .db_dw_ds = true},
    {.name = "asm6809", .syntax = asm_syntax::asm6809, .dp_by_setdp_only = true, .sections = true,
     .delimited_include = true, .slash_arguments = true, .exports = true, .bare_sections = true},
    {.name = "c6809", .syntax = asm_syntax::c6809, .forward_set = true, .shift_operators = true,
     .containers = true, .parameters_from_0 = true, .block_comments = true, .thomson_directives = true,
     .macros_over_directives = true},
});

}  // namespace

const asm_rules& asm_rules_of(asm_syntax syntax) {
    for (const asm_rules& r : conventions)
        if (r.syntax == syntax) return r;
    return conventions[0];
}

// The match is exact, case included, and out is left untouched when no row has the name.
bool asm_SyntaxByName(std::string_view name, asm_syntax& out) {
    for (const asm_rules& r : conventions)
        if (name == r.name) {
            out = r.syntax;
            return true;
        }
    return false;
}

// The names come in table order with one blank between them, so the list starts with "ours
// motorola lwasm".
std::string asm_SyntaxNames() {
    std::string names;
    for (const asm_rules& r : conventions) names += (names.empty() ? "" : " ") + std::string(r.name);
    return names;
}

// The extension matches in either case, so DEMO.ASS gives c6809. A path no longer than the
// extension, such as a bare .ass, stays ours, which also keeps the substr below from starting
// before the path.
asm_syntax asm_SyntaxOfFile(std::string_view path) {
    const std::string_view ext = ".ass";
    if (path.size() <= ext.size()) return asm_syntax::ours;
    const std::string_view tail = path.substr(path.size() - ext.size());
    for (size_t k = 0; k < ext.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(tail[k])) != ext[k]) return asm_syntax::ours;
    return asm_syntax::c6809;
}
