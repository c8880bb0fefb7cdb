// The symbol table of a run, for the listing and the --symbols file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tools/asm/internal.h"

std::vector<asm_symbol_entry> asm_collect_symbols(const asm_context& c) {
    std::vector<asm_symbol_entry> out;
    for (const auto& [key, s] : c.symbols) {
        if (!s.known) continue;
        // @-local names are kept behind the number of their block.
        size_t skip = 0;
        while (skip < key.size() && std::isdigit(static_cast<unsigned char>(key[skip]))) ++skip;
        // A key such as 12@loop is listed as @loop. A def_stmt of -2 shows -D in place of a file
        // name.
        out.push_back({key.substr(skip), s.value, s.def_stmt == -2 ? "-D" : s.file, s.line});
    }
    // Once the block number is gone, two symbols can share a name, so file and line settle their
    // order.
    std::sort(out.begin(), out.end(), [](const asm_symbol_entry& a, const asm_symbol_entry& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.file != b.file) return a.file < b.file;
        return a.line < b.line;
    });
    return out;
}

std::string asm_SymbolTable(const std::vector<asm_symbol_entry>& symbols) {
    size_t width = 0;
    for (const asm_symbol_entry& s : symbols) width = std::max(width, s.name.size());
    std::string out;
    for (const asm_symbol_entry& s : symbols) {
        out += s.name;
        out.append(width + 2 - s.name.size(), ' ');
        char value[16];
        // The mask cuts the value to 32 bits: 16 prints as $0010 and -1 as $FFFFFFFF. The longest
        // text, eleven characters and the null, fits the buffer.
        std::snprintf(value, sizeof value, "$%04llX  ", static_cast<unsigned long long>(s.value) & 0xFFFFFFFFull);
        out += value;
        out += s.file;
        if (s.line > 0) out += ":" + std::to_string(s.line);
        out += '\n';
    }
    return out;
}
