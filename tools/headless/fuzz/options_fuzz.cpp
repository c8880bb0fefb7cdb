// libFuzzer entry: any command line for the headless runner, its arguments
// split at NUL bytes. The parser must accept or refuse it; what it accepts
// must be in range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/headless/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"to7-headless"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args) {
        // --help prints the usage and ends the process, as it should.
        if (a == "--help")
            return 0;
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const auto options = parse_options(static_cast<int>(args.size()), argv.data());
    if (!options)
        return 0;
    for (const key_press& k : options->keys)
        if (k.key < 0 || k.key > 80 || k.frame < 0 || k.frame >= options->frames || k.hold < 0)
            __builtin_trap();
    for (const memory_dump& d : options->dumps)
        if (d.address < 0 || d.address > 0xFFFF || d.length < 0 || d.length > 0x10000)
            __builtin_trap();
    if (options->frames < 0)
        __builtin_trap();
    return 0;
}
