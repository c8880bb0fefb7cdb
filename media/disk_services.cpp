// The controller ROM's entry points, served on the host: whole 256-byte
// sectors between emulated memory and the drives.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "machine/file.h"
#include "machine/video.h"
#include "media/disk.h"
#include "media/drives.h"
#include "media/emu_memory.h"
#include "media/fd.h"
#include "media/sap.h"

namespace {

constexpr int DK_OPERATION = 0x6048;
constexpr int DK_DRIVE = 0x6049;
constexpr int DK_TRACK = 0x604B;
constexpr int DK_SECTOR = 0x604C;
constexpr int DK_INTERLEAVE = 0x604D;
constexpr int DK_STATUS = 0x604E;
constexpr int DK_BUFFER = 0x604F;  // high byte, then low byte at $6050
constexpr int CARRY = 0x01;

enum : int {
    ST_OK = 0x00,
    ST_PROTECTED = 0x01,
    ST_BAD_RECORD = 0x04,
    ST_CHECKSUM = 0x08,
    ST_RANGE = 0x10,
    ST_RESET = 0x44,
};

constexpr uint8_t FORMAT_FILL = 0xE5;

void finish(MC6809_REGS* regs, int status) {
    media_poke(DK_STATUS, status);
    if (status == ST_OK)
        regs->cc &= ~CARRY;
    else
        regs->cc |= CARRY;
}

struct request {
    int drive, track, sector, buffer;
};

request read_request() {
    return {media_peek(DK_DRIVE), media_peek(DK_TRACK), media_peek(DK_SECTOR),
            media_peek(DK_BUFFER) << 8 | media_peek(DK_BUFFER + 1)};
}

bool in_range(const request& r) { return r.drive < DISK_DRIVES && r.track < SAP_TRACKS && r.sector <= SAP_SECTORS; }

// A status for a direct-access drive lacking the hook it needs.
int missing_hook_status() { return to7_DirectReadSector ? ST_PROTECTED : ST_RANGE; }

// Seeks and transfers one whole record; false when any part fails.
bool read_record(const char* filename, long offset, sap_record& record) {
    to7_file f = to7_open_regular(filename, "rb");
    return f && offset >= 0 && std::fseek(f.get(), offset, SEEK_SET) == 0 &&
           std::fread(record.data(), 1, record.size(), f.get()) == record.size();
}

bool put_record(std::FILE* f, const sap_record& record) {
    return std::fseek(f, sap_offset(record[SAP_TRACK], record[SAP_SECTOR]), SEEK_SET) == 0 &&
           std::fwrite(record.data(), 1, record.size(), f) == record.size();
}

bool write_record(const char* filename, const sap_record& record) {
    to7_file f = to7_open_regular(filename, "rb+");
    return f && put_record(f.get(), record) && to7_close(f);
}

bool copy_stream(std::FILE* from, std::FILE* to) {
    std::array<char, 16384> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), from)) > 0) {
        if (std::fwrite(chunk.data(), 1, n, to) != n)
            return false;
    }
    return !std::ferror(from);
}

bool put_raw_sector(std::FILE* f, long offset, const sap_sector& plain) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(plain.data(), 1, plain.size(), f) == plain.size();
}

bool write_raw_sector(const char* filename, long offset, const sap_sector& plain) {
    to7_file f = to7_open_regular(filename, "rb+");
    return f && put_raw_sector(f.get(), offset, plain) && to7_close(f);
}

// The image formatted in a copy beside it, then renamed over it, so that a
// format cut short (a full disk) leaves the previous disk whole. A raw
// image's other face is copied as it was.
bool format_image(const std::string& name, const disk_layout& layout) {
    // Through a link, the image it names is formatted, and the link stays.
    to7_save_target target;
    if (!to7_find_save_target(name.c_str(), &target) || !target.exists)
        return false;
    const std::string& path = target.path;
    to7_file old = to7_open_regular(path.c_str(), "rb+");  // the image must be writable, as in place
    struct stat st {};
    if (!old || fstat(fileno(old.get()), &st) != 0)
        return false;
    std::string temp = path + ".XXXXXX";
    to7_file out = to7_open_temp(temp);
    if (!out)
        return false;
    bool ok = fchmod(fileno(out.get()), st.st_mode & 07777) == 0 && copy_stream(old.get(), out.get());
    sap_sector blank{};
    blank.fill(FORMAT_FILL);
    for (int t = 0; ok && t < SAP_TRACKS; ++t) {
        for (int s = 1; ok && s <= SAP_SECTORS; ++s)
            ok = layout.raw ? put_raw_sector(out.get(), layout.face_offset + fd_offset(0, t, s), blank)
                            : put_record(out.get(), sap_make_record(t, s, blank));
    }
    ok = to7_close(out) && ok;
    old.reset();
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Sector 0 has no place in a raw image: the one before it is another sector.
int read_raw_sector(const request& r, long face_offset, sap_sector& plain) {
    to7_file f = to7_open_regular(disk_path[r.drive].c_str(), "rb");
    const long offset = face_offset + fd_offset(0, r.track, r.sector);
    const bool read = f && r.sector > 0 && std::fseek(f.get(), offset, SEEK_SET) == 0 &&
                      std::fread(plain.data(), 1, plain.size(), f.get()) == plain.size();
    return read ? ST_OK : ST_BAD_RECORD;
}

int read_image_sector(const request& r, sap_sector& plain) {
    const disk_layout layout = disk_image_layout(r.drive);
    if (layout.lost)
        return ST_BAD_RECORD;
    if (layout.raw)
        return read_raw_sector(r, layout.face_offset, plain);
    sap_record record{};
    // A file that does not open and a record that cannot be read whole both
    // count as a record that does not match.
    if (!read_record(disk_path[r.drive].c_str(), sap_offset(r.track, r.sector), record) ||
        record[SAP_TRACK] != r.track || record[SAP_SECTOR] != r.sector)
        return ST_BAD_RECORD;
    plain = sap_decode(record);
    const uint16_t crc = sap_checksum(record.data(), plain.data());
    if (record[SAP_CRC] != (crc >> 8) || record[SAP_CRC + 1] != (crc & 0xFF))
        return ST_CHECKSUM;
    if (record[SAP_FORMAT] == 4 || record[SAP_FORMAT] == 5)
        return ST_BAD_RECORD;
    return ST_OK;
}

int read_sector(const request& r) {
    sap_sector plain{};
    int status = ST_RANGE;
    switch (disk[r.drive].kind) {
    case DISK_DIRECT:
        if (to7_DirectReadSector)
            status = to7_DirectReadSector(r.drive, r.track, r.sector, 1, plain.data());
        break;
    case DISK_IMAGE:
        status = read_image_sector(r, plain);
        break;
    default:
        break;
    }
    if (status == ST_OK) {
        for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
            media_poke(r.buffer + i, plain[i]);
    }
    return status;
}

int write_sector(const request& r) {
    sap_sector plain{};
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        plain[i] = static_cast<uint8_t>(media_peek((r.buffer + i) & 0xFFFF));
    switch (disk[r.drive].kind) {
    case DISK_DIRECT: {
        if (!to7_DirectWriteSector)
            return missing_hook_status();
        std::array<uint8_t, SAP_SECTOR_SIZE + 1> data{};  // the hook expects a zero after the data
        std::copy(plain.begin(), plain.end(), data.begin());
        return to7_DirectWriteSector(r.drive, r.track, r.sector, 1, data.data());
    }
    case DISK_IMAGE: {
        // Sector 0 would land on the previous track's last record, or on the
        // signature for track 0.
        const disk_layout layout = disk_image_layout(r.drive);
        if (r.sector == 0 || layout.lost)
            return ST_BAD_RECORD;
        const bool written =
            layout.raw
                ? write_raw_sector(disk_path[r.drive].c_str(), layout.face_offset + fd_offset(0, r.track, r.sector), plain)
                : write_record(disk_path[r.drive].c_str(), sap_make_record(r.track, r.sector, plain));
        return written ? ST_OK : ST_BAD_RECORD;
    }
    default:
        return ST_RANGE;
    }
}

std::array<uint8_t, SAP_SECTORS> interleave_table(int factor) {
    std::array<uint8_t, SAP_SECTORS> table{};
    int p = 0;
    for (int n = 1; n <= SAP_SECTORS; ++n) {
        while (table[p] != 0)
            p = (p + 1) % SAP_SECTORS;
        table[p] = static_cast<uint8_t>(n);
        p = (p + factor) % SAP_SECTORS;
    }
    return table;
}

int format_track(int drive, int track, const std::array<uint8_t, SAP_SECTORS>& interleave) {
    switch (disk[drive].kind) {
    case DISK_DIRECT: {
        if (!to7_DirectFormatTrack)
            return missing_hook_status();
        std::array<uint8_t, SAP_SECTORS * 4> ids{};
        for (int i = 0; i < SAP_SECTORS; ++i) {
            ids[4 * i] = static_cast<uint8_t>(track);
            ids[4 * i + 1] = 0;  // side
            ids[4 * i + 2] = interleave[i];
            ids[4 * i + 3] = 1;  // 256-byte sectors
        }
        return to7_DirectFormatTrack(drive, track, ids.data());
    }
    case DISK_IMAGE:
        // The image is formatted whole, on the first track's turn.
        if (track > 0)
            return ST_OK;
        if (const disk_layout layout = disk_image_layout(drive); !layout.lost && format_image(disk_path[drive], layout))
            return ST_OK;
        return ST_BAD_RECORD;
    default:
        return ST_RANGE;
    }
}

}  // namespace

// The reset's status is not an error: the carry is cleared all the same.
void ResetDiskCtrl(MC6809_REGS* regs) {
    media_poke(DK_STATUS, ST_RESET);
    regs->cc &= ~CARRY;
}

void DiskNop(MC6809_REGS* regs) {
    const int d = media_peek(DK_DRIVE);
    finish(regs, d < DISK_DRIVES && disk[d].kind != DISK_EMPTY ? ST_OK : ST_RANGE);
}

void ReadSector(MC6809_REGS* regs) {
    const request r = read_request();
    if (!in_range(r))
        return finish(regs, ST_RANGE);
    to7_SetDiskLed(1);
    finish(regs, read_sector(r));
    to7_SetDiskLed(0);
}

void WriteSector(MC6809_REGS* regs) {
    const request r = read_request();
    if (!in_range(r))
        return finish(regs, ST_RANGE);
    if (disk[r.drive].mode == DISK_MODE_READ)
        return finish(regs, ST_PROTECTED);
    to7_SetDiskLed(1);
    finish(regs, write_sector(r));
    to7_SetDiskLed(0);
}

void FormatDrive(MC6809_REGS* regs) {
    const int d = media_peek(DK_DRIVE);
    if (d >= DISK_DRIVES)
        return finish(regs, ST_RANGE);
    media_poke(DK_OPERATION, media_peek(DK_OPERATION) & 0x80);
    if (disk[d].mode == DISK_MODE_READ)
        return finish(regs, ST_PROTECTED);
    const auto interleave = interleave_table(media_peek(DK_INTERLEAVE));
    for (int t = 0; t < SAP_TRACKS; ++t) {
        const int status = format_track(d, t, interleave);
        if (status != ST_OK)
            return finish(regs, status);
    }
    finish(regs, ST_OK);
}
