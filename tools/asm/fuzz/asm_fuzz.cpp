// libFuzzer entry: any text, with or without an image origin, in any
// convention, must assemble or fail cleanly.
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
    // Bits 2-4 choose the convention: each reads the same text its own way.
    constexpr asm_syntax syntaxes[] = {asm_syntax::ours, asm_syntax::motorola, asm_syntax::lwasm, asm_syntax::a09,
                                       asm_syntax::a09_flex, asm_syntax::as09, asm_syntax::asm6809, asm_syntax::c6809};
    if (size > 0) opt.syntax = syntaxes[(data[0] >> 2) & 7];
    // Small bounds keep each input quick.
    opt.max_lines = 100000;
    opt.max_bytes = 4 << 20;
    std::string text(reinterpret_cast<const char*>(data), size);
    asm_result r = asm_AssembleText("fuzz.asm", text, opt);
    if (!r.ok && r.errors.empty()) __builtin_trap();
    return 0;
}
