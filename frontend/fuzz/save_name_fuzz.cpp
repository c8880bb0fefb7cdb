// libFuzzer entry: any text as the name of a loaded file. The save name must
// come out as a terminated, non-empty text without a slash, and the program
// paths built on it must fit or be refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/settings.h"
#include "frontend/thom.h"
#include "fuzz/no_display.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return fuzz_without_display(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 sets how long the home folder is, the rest is the name.
    if (size < 1)
        return 0;
    std::memset(THOM.home_dir, 'h', sizeof THOM.home_dir);
    THOM.home_dir[data[0] % THOM_TEXT_SIZE] = '\0';
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    update_save_name(name.c_str());

    const size_t n = strnlen(THOM.save_name, sizeof THOM.save_name);
    if (n == 0 || n == sizeof THOM.save_name || std::memchr(THOM.save_name, '/', n))
        __builtin_trap();
    char path[THOM_TEXT_SIZE];
    if (thom_program_path(path, "kbd", ".kbd") && strnlen(path, sizeof path) == sizeof path)
        __builtin_trap();
    return 0;
}
