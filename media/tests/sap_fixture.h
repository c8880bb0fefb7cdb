// Disk images for the tests: every sector holds a pattern of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "media/sap.h"

namespace media_test {

// Builds SAP images with predictable bytes: pattern() fills sector_data(), and full_image()
// encodes those sectors and appends them to the header in track and sector order. Sums wrap at 8
// bits: track 8, sector 2, byte 0 is 262, stored as 6.
inline uint8_t pattern(int track, int sector, int i) { return static_cast<uint8_t>(track * 31 + sector * 7 + i); }

inline sap_sector sector_data(int track, int sector) {
    sap_sector s{};
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        s[static_cast<size_t>(i)] = pattern(track, sector, i);
    return s;
}

inline std::vector<uint8_t> full_image() {
    std::vector<uint8_t> image(sap_header.begin(), sap_header.end());
    for (int t = 0; t < SAP_TRACKS; ++t)
        for (int s = 1; s <= SAP_SECTORS; ++s) {
            const sap_record r = sap_make_record(t, s, sector_data(t, s));
            image.insert(image.end(), r.begin(), r.end());
        }
    return image;
}

// Sectors start at 1: the negative offset of 0/0 would become a huge size_t.
inline size_t at(int track, int sector) { return static_cast<size_t>(sap_offset(track, sector)); }

}  // namespace media_test
