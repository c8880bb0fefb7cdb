// The symbol table that to7-asm --symbols writes: one line per symbol, its
// name, its value as $hex and where it was defined.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "debugger/debugger.h"
#include "debugger/session.h"

using namespace dbg;

bool dbg_load_symbols(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(S.out, "%s cannot be read\n", path.c_str());
        return false;
    }
    std::map<std::string, int> symbols;
    std::multimap<int, std::string> names;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string name, value;
        if (!(words >> name))
            continue;
        unsigned long v = 0;
        size_t used = 0;
        try {
            if ((words >> value) && value.size() > 1 && value[0] == '$')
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
    S.symbols = std::move(symbols);
    S.names = std::move(names);
    std::fprintf(S.out, "%lu symbols from %s\n", static_cast<unsigned long>(S.symbols.size()), path.c_str());
    std::fflush(S.out);
    return true;
}
