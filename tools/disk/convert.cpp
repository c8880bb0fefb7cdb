/*
 * Reads and writes disk images as faces in memory, where a sector sits at index track *
 * SAP_SECTORS + sector - 1. The two readers load a bounded part of the file with read_all, then
 * check its header or size before they fill any face. A damaged SAP record does not stop the
 * reading: it is added to the report, and the caller decides what to do. The two writers walk the
 * faces in the same order, inside a callback given to to7_save_file.
 */
#include "tools/disk/convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/file.h"
#include "media/fd.h"

namespace {

// Above both formats' sizes, so that a wrong file is not read whole.
constexpr size_t kMaxImage = FD_DISK_SIZE + 1;

bool read_all(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // A FIFO would block the open for ever, and a device is no image.
    to7_open_failure why{};
    // Cleared so that an older error is not reported as this one; if the open sets none, ENOENT
    // stands in.
    errno = 0;
    to7_file f = to7_open_regular(path.c_str(), "rb", &why);
    if (!f) {
        error = why == to7_open_failure::not_regular ? "not a regular file" : std::strerror(errno ? errno : ENOENT);
        return false;
    }
    bytes.resize(kMaxImage);
    // Shrinks the buffer to what was read. A longer file yields exactly kMaxImage bytes, one more
    // than FD_DISK_SIZE.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    if (std::ferror(f.get())) {
        error = "read error";
        return false;
    }
    return true;
}

std::string where(int track, int sector) {
    return "track " + std::to_string(track) + " sector " + std::to_string(sector);
}

}  // namespace

bool disk_read_sap(const std::string& path, disk_face& face, face_report& report, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_all(path, bytes, error))
        return false;
    // The size is tested first, as std::equal would read past the end of a shorter file.
    if (bytes.size() < SAP_HEADER_SIZE || !std::equal(sap_header.begin(), sap_header.end(), bytes.begin())) {
        error = "not a SAP image";
        return false;
    }
    // A sector whose record is missing keeps this initial value, so the face has its full length
    // whatever the file holds.
    face.assign(DISK_FACE_SECTORS, sap_sector{});
    for (int t = 0; t < SAP_TRACKS; ++t) {
        for (int s = 1; s <= SAP_SECTORS; ++s) {
            const auto offset = static_cast<size_t>(sap_offset(t, s));
            // Sectors count from 1: with 16 to a track, track 2 sector 3 is at index 34.
            sap_sector& plain = face[static_cast<size_t>(t * SAP_SECTORS + s - 1)];
            if (offset + SAP_RECORD_SIZE > bytes.size()) {
                report.damaged.push_back(where(t, s) + ": missing, the file ends before it");
                continue;
            }
            sap_record record;
            std::copy_n(bytes.begin() + static_cast<long>(offset), SAP_RECORD_SIZE, record.begin());
            // Stored before the checks, so that a damaged sector's bytes stay in the face for a
            // caller that wants them. The checksum also needs the decoded data.
            plain = sap_decode(record);
            const uint16_t crc = sap_checksum(record.data(), plain.data());
            // The first test that matches gives the record's only message, so a record of another
            // sector is not checked further. The checksum is stored high byte first: $12AB as $12,
            // $AB. Notes are left for records that pass all the damage tests.
            if (record[SAP_TRACK] != t || record[SAP_SECTOR] != s)
                report.damaged.push_back(where(t, s) + ": the record is that of " +
                                         where(record[SAP_TRACK], record[SAP_SECTOR]));
            else if (record[SAP_CRC] != (crc >> 8) || record[SAP_CRC + 1] != (crc & 0xFF))
                report.damaged.push_back(where(t, s) + ": bad checksum");
            else if (record[SAP_FORMAT] == 4 || record[SAP_FORMAT] == 5)
                report.damaged.push_back(where(t, s) + ": marked unreadable (format byte " +
                                         std::to_string(record[SAP_FORMAT]) + ")");
            else if (record[SAP_FORMAT] != 0 || record[SAP_PROTECTION] != 0)
                report.notes.push_back(where(t, s) + ": its format byte " + std::to_string(record[SAP_FORMAT]) +
                                       " and protection byte " + std::to_string(record[SAP_PROTECTION]) +
                                       " are not kept");
        }
    }
    return true;
}

bool disk_read_fd(const std::string& path, std::vector<disk_face>& faces, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_all(path, bytes, error))
        return false;
    const int count = fd_faces(static_cast<long>(bytes.size()));
    if (count == 0) {
        error = "a .fd image is 163840 bytes (one face) or 327680 (both faces), not " + std::to_string(bytes.size());
        return false;
    }
    faces.assign(static_cast<size_t>(count), disk_face(DISK_FACE_SECTORS));
    // The sectors of a face lie one after another from its track 0 sector 1, so index 34 is 34 *
    // 256 = 8704 bytes further on.
    for (int f = 0; f < count; ++f)
        for (int i = 0; i < DISK_FACE_SECTORS; ++i)
            std::copy_n(bytes.begin() + fd_offset(f, 0, 1) + long{i} * SAP_SECTOR_SIZE, SAP_SECTOR_SIZE,
                        faces[static_cast<size_t>(f)][static_cast<size_t>(i)].begin());
    return true;
}

bool disk_write_sap(const std::string& path, const disk_face& face) {
    return to7_save_file(path.c_str(), [&](std::FILE* f) {
        if (std::fwrite(sap_header.data(), 1, sap_header.size(), f) != sap_header.size())
            return false;
        // Undoes the index of the reader: 34 gives track 2, sector 3. The face must hold
        // DISK_FACE_SECTORS sectors, as its size is not checked.
        for (int i = 0; i < DISK_FACE_SECTORS; ++i) {
            const sap_record r = sap_make_record(i / SAP_SECTORS, i % SAP_SECTORS + 1, face[static_cast<size_t>(i)]);
            if (std::fwrite(r.data(), 1, r.size(), f) != r.size())
                return false;
        }
        return true;
    });
}

bool disk_write_fd(const std::string& path, const std::vector<disk_face>& faces) {
    return to7_save_file(path.c_str(), [&](std::FILE* f) {
        // No header is written: the size alone tells a reader how many faces there are, two being
        // 2 * 640 * 256 = 327680 bytes.
        for (const disk_face& face : faces)
            for (const sap_sector& s : face)
                if (std::fwrite(s.data(), 1, s.size(), f) != s.size())
                    return false;
        return true;
    });
}
