// libFuzzer entry: any text, with or without an image origin, must assemble or
// fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/asm/asm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asm_options opt;
    if (size > 0 && (data[0] & 1)) {
        opt.org = 0xE000;
        opt.size = 8192;
    }
    opt.listing = size > 0 && (data[0] & 2);
    std::string text(reinterpret_cast<const char*>(data), size);
    asm_result r = asm_AssembleText("fuzz.asm", text, opt);
    if (!r.ok && r.errors.empty()) __builtin_trap();
    return 0;
}
