// Disk images between the SAP format and raw .fd sectors: one face is 640
// sectors of 256 bytes, track by track, sectors 1 to 16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/sap.h"

inline constexpr int DISK_FACE_SECTORS = SAP_TRACKS * SAP_SECTORS;

using disk_face = std::vector<sap_sector>;  // DISK_FACE_SECTORS sectors

struct face_report {
    std::vector<std::string> damaged;  // "track T sector S: why", not served as they are
    std::vector<std::string> notes;    // what a raw image cannot keep
};

// The sectors of a SAP image, with every damaged record named (a bad
// checksum, a record of another sector, one marked unreadable, one missing).
// False with `error` set when the file is not a SAP image at all.
bool disk_read_sap(const std::string& path, disk_face& face, face_report& report, std::string& error);
// The faces of a raw image (one or two), or false with `error` set.
bool disk_read_fd(const std::string& path, std::vector<disk_face>& faces, std::string& error);

// Written whole or not at all.
bool disk_write_sap(const std::string& path, const disk_face& face);
bool disk_write_fd(const std::string& path, const std::vector<disk_face>& faces);
