/*
 * Falls back from one to7_Init configuration to a lesser one, reporting failures in UTF-8.
 */
#include "media/machine_start.h"

#include <cstdio>

#include "machine/error.h"
#include "machine/to7.h"

bool to7_build_machine() {
    if (to7_Init(DISK_CTRL_ROM))
        return true;
    if (!to7_Init(DISK_CTRL_NONE)) {
        std::fprintf(stderr, "%s\n", to7_latin1_to_utf8(to7_error_msg).c_str());
        return false;
    }
    // Still the first attempt's message: a successful to7_Init must leave it alone.
    std::printf("%s\n", to7_latin1_to_utf8(to7_error_msg).c_str());
    // Seen at once, while the program runs on.
    std::fflush(stdout);
    return true;
}
