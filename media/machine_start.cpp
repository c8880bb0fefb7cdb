#include "media/machine_start.h"

#include <cstdio>

#include "machine/to7.h"

bool to7_build_machine() {
    if (to7_Init(DISK_CTRL_ROM))
        return true;
    if (!to7_Init(DISK_CTRL_NONE)) {
        std::fprintf(stderr, "%s\n", to7_error_msg);
        return false;
    }
    std::printf("%s\n", to7_error_msg);
    // Seen at once, while the program runs on.
    std::fflush(stdout);
    return true;
}
