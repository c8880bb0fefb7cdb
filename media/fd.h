// Raw disk images: the sectors' 256 bytes one after another, track by
// track, sectors 1 to 16, with no header and no checksums. One face of a
// disk, or both faces, face 0 first.
#pragma once

#include "media/sap.h"

inline constexpr long FD_FACE_SIZE = long{SAP_TRACKS} * SAP_SECTORS * SAP_SECTOR_SIZE;  // 163840
inline constexpr long FD_DISK_SIZE = 2 * FD_FACE_SIZE;                                  // 327680
static_assert(FD_FACE_SIZE == 163840 && FD_DISK_SIZE == 327680);

// File offset of a sector (1 to 16) of a face.
constexpr long fd_offset(int face, int track, int sector) {
    return face * FD_FACE_SIZE + (long{track} * SAP_SECTORS + sector - 1) * SAP_SECTOR_SIZE;
}

// The number of faces a raw image of this size holds, 0 for any other size.
constexpr int fd_faces(long size) { return size == FD_FACE_SIZE ? 1 : size == FD_DISK_SIZE ? 2 : 0; }
