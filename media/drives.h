// The drive table shared by the loaders and the trap services.
#pragma once

#include <array>
#include <string>

#include "media/disk.h"

struct disk_drive {
    int kind;  // DISK_EMPTY, DISK_DIRECT or DISK_IMAGE
    int mode;  // DISK_MODE_READ or DISK_MODE_READ_WRITE
    char filename[DISK_NAME_LENGTH + 1];
};

extern std::array<disk_drive, DISK_DRIVES> disk;
// The full image names: a long name is cut only where it is stored.
extern std::array<std::string, DISK_DRIVES> disk_path;
