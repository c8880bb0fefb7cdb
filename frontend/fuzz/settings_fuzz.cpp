// libFuzzer entry: any bytes as a settings file. Every value read must land
// inside its setting's range, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/settings.h"
#include "frontend/thom.h"
#include "fuzz/no_display.h"
#include "fuzz/scratch_file.h"

namespace {

fuzz_scratch_file file("to7-set-fuzz");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz_without_display(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    thom_default_settings();
    if (thom_load_file_settings(file.write(data, size)) != 0)
        __builtin_trap();  // the file is there: it must be read
    const bool in_range = THOM.psp_skip_max_frame >= 0 && THOM.psp_skip_max_frame <= 25 &&
                          THOM.thom_speed_limiter >= 0 && THOM.thom_speed_limiter <= 60 &&
                          (THOM.psp_active_joystick == 0 || THOM.psp_active_joystick == 1) &&
                          (THOM.thom_basic_128 == 0 || THOM.thom_basic_128 == 1);
    if (!in_range)
        __builtin_trap();
    return 0;
}
