// The drive table shared by the loaders and the trap services.
#pragma once

#include <array>
#include <string>

#include "media/disk.h"

// How an inserted image file lays its sectors out. A two-face raw image
// serves face 0 in the even drive of a pair and face 1 in the odd one, as
// the disk system numbers a double-sided disk's faces.
struct disk_layout {
    bool raw;          // an .fd image; else SAP records
    long face_offset;  // raw: where the drive's face starts in the file
    long size;         // raw: the file's size when it was inserted
    bool lost;         // the file stopped matching: every access fails
};

struct disk_drive {
    int kind;  // DISK_EMPTY, DISK_DIRECT or DISK_IMAGE
    int mode;  // DISK_MODE_READ or DISK_MODE_READ_WRITE
    char filename[DISK_NAME_LENGTH + 1];
    disk_layout layout;  // DISK_IMAGE only
};

extern std::array<disk_drive, DISK_DRIVES> disk;
// The full image names: a long name is cut only where it is stored.
extern std::array<std::string, DISK_DRIVES> disk_path;

// Chosen from the file when an image goes into the drive (by hand or from a
// saved state) and kept: a file that shrinks or grows while mounted would
// otherwise be served with another face in the drive.
void disk_choose_layout(int drive);
// The layout chosen, `lost` set (and kept) once the file no longer matches it.
disk_layout disk_image_layout(int drive);
