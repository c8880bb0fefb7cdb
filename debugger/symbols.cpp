// The symbol table that to7-asm --symbols writes: one line per symbol, its
// name, its value as $hex and where it was defined.
#include <strings.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "debugger/debugger.h"
#include "debugger/session.h"
#include "machine/file.h"
#include "machine/text_file.h"

using namespace dbg;

namespace {

bool hex_word(const std::string& name) {
    return name.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool register_word(const std::string& name) {
    for (const char* r : {"A", "B", "D", "X", "Y", "U", "S", "PC", "DP", "CC"})
        if (strcasecmp(name.c_str(), r) == 0)
            return true;
    return false;
}

}  // namespace

bool dbg_load_symbols(const std::string& path) {
    // A FIFO would block and a device (/dev/zero) would never end: only a
    // regular file is a table, read a bounded line at a time.
    to7_open_failure why{};
    const to7_file in = to7_open_regular(path.c_str(), "r", &why);
    if (!in) {
        std::fprintf(S.out, why == to7_open_failure::not_regular ? "%s: not a regular file\n" : "%s cannot be read\n",
                     path.c_str());
        return false;
    }
    std::map<std::string, int> symbols;
    std::multimap<int, std::string> names;
    std::array<char, DBG_LINE_MAX + 1> text;
    bool cut = false;
    int number = 0;
    while (to7_read_line(in.get(), text.data(), text.size(), &cut)) {
        ++number;
        std::istringstream words(text.data());
        std::string name, value;
        if (!cut && !(words >> name))
            continue;
        unsigned long v = 0;
        size_t used = 0;
        try {
            if (!cut && (words >> value) && value.size() > 1 && value[0] == '$')
                v = std::stoul(value.substr(1), &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != value.size() - 1) {
            std::fprintf(S.out, "%s:%d: not a line of a symbol table (NAME $VALUE ...)\n", path.c_str(), number);
            return false;
        }
        const int address = static_cast<int>(v & 0xFFFF);
        symbols[name] = address;
        // Values beyond 16 bits are constants, not addresses worth naming.
        if (v <= 0xFFFF)
            names.emplace(address, name);
    }
    if (std::ferror(in.get())) {
        std::fprintf(S.out, "%s cannot be read\n", path.c_str());
        return false;
    }
    S.symbols = std::move(symbols);
    S.names = std::move(names);
    std::fprintf(S.out, "%lu symbols from %s\n", static_cast<unsigned long>(S.symbols.size()), path.c_str());
    // A bare word is the symbol before the number: say where that differs.
    for (const auto& [name, value] : S.symbols)
        if (register_word(name))
            std::fprintf(S.out, "note: the symbol %s is named like a register: %s is the register\n", name.c_str(),
                         name.c_str());
        else if (hex_word(name))
            std::fprintf(S.out, "note: the symbol %s is also a hex number: %s is $%04X, $%s the number\n",
                         name.c_str(), name.c_str(), static_cast<unsigned>(value), name.c_str());
    std::fflush(S.out);
    return true;
}
