// libFuzzer entry: any bytes as the start-up command file, then a search
// for every name it gives and for one name that is not in it.
#include <cstddef>
#include <cstdint>

#include "frontend/run.h"
#include "fuzz/scratch_file.h"

namespace {

fuzz_scratch_file file("to7-run-fuzz");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    psp_run_clear();
    if (psp_run_load_path(file.write(data, size)) != 0)
        __builtin_trap();
    psp_run_search(nullptr);
    psp_run_search("");
    psp_run_search("GAME");
    return 0;
}
