// Macros: `name MACRO` ... `ENDM`, called by name with up to nine arguments
// (ten where they are counted from 0).
//
// A body is kept as text and expanded line by line: \1 to \9 (or \0 to \9)
// become the arguments (empty when not given) and \@ a suffix unique to the expansion,
// so that labels inside a body do not collide between calls.
#include <string>

#include "tools/asm/internal.h"

bool asm_macro_recording(asm_context& c, const std::string& up, std::string_view raw) {
    if (c.recording.empty()) return false;
    asm_macro& m = c.macros[c.recording];
    if (up == "MACRO") ++c.record_depth;
    if (up == "ENDM" && c.record_depth-- == 0) {
        c.recording.clear();
        c.record_depth = 0;
        return true;
    }
    if (m.def_stmt == c.record_stmt) m.lines.emplace_back(raw);
    return true;
}

void asm_macro_begin(asm_context& c, std::string_view name) {
    if (name.empty()) return asm_error(c, "missing label");
    std::string key = asm_upper(name);
    if (asm_is_mnemonic(key) || asm_is_reserved_directive(c, key))
        return asm_error_at(c, name, "a macro cannot be named " + key);
    auto [it, fresh] = c.macros.try_emplace(key);
    if (!fresh && it->second.def_stmt != c.stmt) asm_error_at(c, name, "duplicate macro " + std::string(name));
    // Every pass reads the body again; only its first reading is kept.
    if (fresh) {
        it->second.def_stmt = c.stmt;
        it->second.file = c.file;
        it->second.line = c.line;
    }
    c.recording = key;
    c.record_stmt = fresh || it->second.def_stmt == c.stmt ? c.stmt : -1;
    if (!fresh && it->second.def_stmt == c.stmt) it->second.lines.clear();
    c.record_depth = 0;
}

namespace {

// The names a LOCAL line of the body lists get the expansion's suffix, in
// every line of the body.
void local_names(const asm_context& c, std::vector<std::string>& lines, const std::string& suffix) {
    std::vector<std::string> names;
    for (const std::string& l : lines) {
        const asm_fields f = asm_split_fields(c, l);
        if (asm_operation_name(c, f.up) != "LOCAL") continue;
        for (std::string_view n : asm_split_commas(f.operand))
            if (!asm_trim(n).empty()) names.emplace_back(asm_trim(n));
    }
    if (names.empty()) return;
    for (std::string& l : lines) {
        std::string out;
        for (size_t i = 0; i < l.size();) {
            if (!asm_is_ident_start(l[i]) || (i > 0 && asm_is_ident_char(l[i - 1]))) {
                out += l[i++];
                continue;
            }
            size_t end = i;
            while (end < l.size() && asm_is_ident_char(l[end])) ++end;
            const std::string word = l.substr(i, end - i);
            out += word;
            for (const std::string& n : names)
                if (word == n) out += suffix;
            i = end;
        }
        l = std::move(out);
    }
}

// Arguments where /a,b/ is one argument, a,b (without its slashes).
std::vector<std::string_view> slash_arguments(std::string_view operand) {
    std::vector<std::string_view> args;
    size_t i = 0;
    while (i <= operand.size() && !operand.empty()) {
        while (i < operand.size() && (operand[i] == ' ' || operand[i] == '\t')) ++i;
        const size_t close = i < operand.size() && operand[i] == '/' ? operand.find('/', i + 1) : std::string_view::npos;
        if (close != std::string_view::npos) {
            args.push_back(operand.substr(i + 1, close - i - 1));
            i = operand.find(',', close);
        } else {
            std::vector<std::string_view> rest = asm_split_commas(operand.substr(i), asm_quotes::data);
            args.push_back(rest.front());
            i += rest.front().size();
        }
        if (i >= operand.size()) break;
        ++i;  // the comma
    }
    return args;
}

}  // namespace

bool asm_macro_call(asm_context& c, const std::string& up, std::string_view operand) {
    auto it = c.macros.find(up);
    if (it == c.macros.end() || it->second.def_stmt >= c.stmt) return false;
    if (c.macro_depth >= ASM_MAX_MACRO_DEPTH) {
        asm_error(c, "macro calls nested more than " + std::to_string(ASM_MAX_MACRO_DEPTH) + " deep");
        return true;
    }
    std::vector<std::string_view> args;
    if (!operand.empty()) args = asm_split_commas(operand, asm_quotes::data);
    if (c.rules->slash_arguments) args = slash_arguments(operand);
    const std::string suffix = "_" + std::to_string(++c.expansions);
    // Expanded lines must outlive their statements: the listing reads them.
    std::vector<std::string> lines;
    for (const std::string& body : it->second.lines) {
        std::string out;
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\\' && i + 1 < body.size()) {
                char n = body[i + 1];
                // \1 is the first argument, or \0 where the convention counts from 0.
                const char first = c.rules->parameters_from_0 ? '0' : '1';
                if (n >= first && n <= '9') {
                    auto k = static_cast<size_t>(n - first);
                    if (k < args.size()) out += asm_trim(args[k]);
                    // An argument used many times grows the line: stopped here already.
                    if (c.pass_bytes + static_cast<int64_t>(out.size()) > c.opt->max_bytes &&
                        !asm_expand(c, static_cast<int64_t>(out.size())))
                        return true;
                    ++i;
                    continue;
                }
                if (n == '@') {
                    out += suffix;
                    ++i;
                    continue;
                }
            }
            // {1} to {9}: the same arguments, in the convention that writes them so.
            if (c.rules->brace_parameters && body[i] == '{' && i + 2 < body.size() && body[i + 1] >= '1' &&
                body[i + 1] <= '9' && body[i + 2] == '}') {
                auto k = static_cast<size_t>(body[i + 1] - '1');
                if (k < args.size()) out += asm_trim(args[k]);
                i += 2;
                continue;
            }
            out += body[i];
        }
        if (!asm_expand(c, static_cast<int64_t>(out.size()) + 1)) return true;
        lines.push_back(std::move(out));
    }
    if (c.rules->local_names) local_names(c, lines, suffix);
    const std::string file = c.file;
    const int line = c.line;
    // @local labels of the body belong to this expansion alone.
    const int outer_block = c.at_block;
    c.at_block = ++c.blocks;
    ++c.macro_depth;
    for (const std::string& l : lines) {
        if (c.ended || c.aborted) break;
        asm_statement(c, l);
        c.file = file;
        c.line = line;
    }
    --c.macro_depth;
    c.at_block = outer_block;
    return true;
}
