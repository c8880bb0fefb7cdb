// libFuzzer entry: any bytes as the help text, which must read into lines
// of at most 511 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/help.h"
#include "fuzz/no_display.h"
#include "fuzz/scratch_file.h"

namespace {

fuzz_scratch_file file("to7-help-fuzz");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz_without_display(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    psp_help_forget();
    psp_help_load(file.write(data, size));
    for (const std::string& line : psp_help_lines())
        if (line.size() > 511)
            __builtin_trap();
    return 0;
}
