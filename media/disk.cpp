// Drive table, image insertion and access modes.
#include "media/disk.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/error.h"
#include "machine/file.h"
#include "machine/memory.h"
#include "media/drives.h"
#include "media/fd.h"
#include "media/sap.h"

// Keeps the drive table and the full image paths beside it, which the trap services consult when
// the controller ROM asks for a sector. InitDisk plants the traps and empties the drives, so it
// has to come before any insertion. An image goes through to7_CheckDisk first; only then are its
// path and mode stored and its layout chosen from the file. Files are reopened by path at each
// use, so disk_image_layout compares the size again before a raw image is served.
int (*to7_DirectReadSector)(int, int, int, int, uint8_t*) = nullptr;
int (*to7_DirectWriteSector)(int, int, int, int, const uint8_t*) = nullptr;
int (*to7_DirectFormatTrack)(int, int, const uint8_t*) = nullptr;

std::array<disk_drive, DISK_DRIVES> disk;
std::array<std::string, DISK_DRIVES> disk_path;

namespace {

// Only the first length bytes are written; the third byte of a two-byte patch is padding and
// leaves the ROM as it is.
struct rom_patch {
    int address;
    std::array<uint8_t, 3> bytes;
    int length;
};

// $02 is the trap, $39 RTS, $20 $21 a branch to the ROM's own code at $E36B.
constexpr std::array<rom_patch, 6> disk_traps = {{
    {0xE12E, {0x02, 0x39, 0x00}, 2},  // ResetDiskCtrl
    {0xE17D, {0x02, 0x39, 0x00}, 2},  // WriteSector
    {0xE202, {0x02, 0x39, 0x00}, 2},  // ReadSector
    {0xE23F, {0x02, 0x39, 0x00}, 2},  // DiskNop
    {0xE30C, {0x02, 0x39, 0x00}, 2},  // DiskNop
    {0xE347, {0x02, 0x20, 0x21}, 3},  // FormatDrive
}};

bool valid_drive(int drive) { return drive >= 0 && drive < DISK_DRIVES; }

bool opens(const char* filename, const char* mode) { return to7_open_regular(filename, mode) != nullptr; }

// ISO-8859-1, as the core's other messages.
constexpr const char* kBadRawSize = "Erreur: une image .fd fait 163840 ou 327680 octets.";

struct image_facts {
    bool sap_header;
    long size;  // -1 when unknown
};

// A file that cannot be opened yields no header and size -1, which fd_faces turns into 0 faces.
image_facts examine(const char* filename) {
    image_facts facts{false, -1};
    to7_file f = to7_open_regular(filename, "rb");
    if (!f)
        return facts;
    struct stat st {};
    if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode))
        facts.size = static_cast<long>(st.st_size);
    std::array<uint8_t, SAP_HEADER_SIZE> head{};
    facts.sap_header = std::fread(head.data(), 1, head.size(), f.get()) == head.size() && head == sap_header;
    return facts;
}

// Only the last extension counts, in either case: "A.FD" passes, "a.fd.bak" does not.
bool has_raw_name(const char* filename) {
    const char* dot = std::strrchr(filename, '.');
    return dot && strcasecmp(dot, ".fd") == 0;
}

}  // namespace

// Patches the bank as it stands, so the monitor ROM must already be loaded there: loading it later
// would wipe out the traps.
void InitDisk() {
    auto& bank = mem.mon.bank[0];
    for (const rom_patch& p : disk_traps) {
        for (int i = 0; i < p.length; ++i) {
            // $E12E gives offset $12E. An address below $E000 would wrap to a huge unsigned value,
            // so the single comparison rejects both ends.
            const auto offset = static_cast<size_t>(p.address - 0xE000 + i);
            if (offset < bank.size())
                bank[offset] = p.bytes[i];
        }
    }
    for (int d = 0; d < DISK_DRIVES; ++d) {
        disk[d] = disk_drive{DISK_EMPTY, DISK_MODE_READ, {}, {}};
        disk_path[d].clear();
    }
}

int to7_CheckDisk(const char* filename, int mode) {
    to7_open_failure why{};
    // Falls back to read-only instead of failing; whether the file can be read at all is settled
    // by the next open.
    if (mode == DISK_MODE_READ_WRITE && !opens(filename, "rb+"))
        mode = DISK_MODE_READ;
    to7_file f = to7_open_regular(filename, "rb", &why);
    if (!f)
        return to7_open_error(why, ERR_OPEN);
    std::array<uint8_t, SAP_HEADER_SIZE> head{};
    if (std::fread(head.data(), 1, head.size(), f.get()) == head.size() && head == sap_header)
        return mode;
    // Only a .fd name makes a file without the signature a raw image.
    struct stat st {};
    if (!has_raw_name(filename))
        return ErrorMessage(ERR_BAD_FORMAT, nullptr);
    if (fstat(fileno(f.get()), &st) != 0 || fd_faces(static_cast<long>(st.st_size)) == 0)
        return ErrorMessage(ERR_TEXT_ONLY, kBadRawSize);
    return mode;
}

int to7_LoadDisk(int drive, const char* name) {
    const std::string copy = name;  // may be the drive's stored name itself
    const char* filename = copy.c_str();
    if (!valid_drive(drive)) {
        ErrorMessage(ERR_UNSUPPORTED_DEVICE, nullptr);
        return 1;
    }
    // The drive's present mode is the one requested, so a drive left read-only stays so with its
    // new image. On failure nothing has been stored yet and the previous image remains.
    const int mode = to7_CheckDisk(filename, disk[drive].mode);
    if (mode == 0)
        return 1;
    disk_path[drive] = filename;
    std::snprintf(disk[drive].filename, sizeof disk[drive].filename, "%s", filename);
    disk[drive].kind = DISK_IMAGE;
    disk[drive].mode = mode;
    // Reads disk_path, so the path must be stored first.
    disk_choose_layout(drive);
    return 0;
}

int to7_InsertDisk(int drive, const char* name) {
    // The first load rewrites the drive's stored names, and name may point into one of them.
    const std::string copy = name;
    if (to7_LoadDisk(drive, copy.c_str()) != 0)
        return 1;
    const image_facts facts = examine(copy.c_str());
    // Flipping bit 0 gives the other drive of the pair: 0 with 1, 2 with 3. If this second load
    // fails, the result is 1 although the first drive keeps its image.
    if (!facts.sap_header && fd_faces(facts.size) == 2)
        return to7_LoadDisk(drive ^ 1, copy.c_str());
    return 0;
}

int to7_DiskFaces(const char* filename) {
    const image_facts facts = examine(filename);
    return facts.sap_header ? 1 : fd_faces(facts.size);
}

void disk_choose_layout(int drive) {
    const image_facts facts = examine(disk_path[drive].c_str());
    disk_layout& l = disk[drive].layout;
    l = {false, 0, 0, false};
    if (facts.sap_header)
        return;
    switch (fd_faces(facts.size)) {
    case 1:
        l = {true, 0, facts.size, false};
        break;
    case 2:
        // Drive 3 starts at byte 163840, drive 2 at byte 0.
        l = {true, (drive & 1) * FD_FACE_SIZE, facts.size, false};
        break;
    default:
        l.lost = true;  // changed since it was checked
        break;
    }
}

disk_layout disk_image_layout(int drive) {
    // Taken by reference so that a mismatch is remembered: restoring the file's size does not
    // clear lost, only choosing the layout again does.
    disk_layout& l = disk[drive].layout;
    if (l.raw && !l.lost && examine(disk_path[drive].c_str()).size != l.size)
        l.lost = true;
    return l;
}

int to7_SetDiskMode(int drive, int mode) {
    if (!valid_drive(drive))
        return ErrorMessage(ERR_UNSUPPORTED_DEVICE, nullptr);
    disk_drive& d = disk[drive];
    // An unchanged mode returns at once, without opening the file.
    if (mode == d.mode)
        return mode;
    switch (d.kind) {
    case DISK_EMPTY:
        // The mode is still stored below, and the next to7_LoadDisk will request it.
        break;
    case DISK_DIRECT:
        if (mode == DISK_MODE_READ_WRITE && !to7_DirectWriteSector)
            mode = DISK_MODE_READ;
        break;
    default: {
        const char* name = disk_path[drive].c_str();
        if (mode == DISK_MODE_READ_WRITE) {
            // Leaves the switch with read-write granted; otherwise the image must at least open
            // for reading, or the old mode stays in force.
            if (opens(name, "rb+"))
                break;
            mode = DISK_MODE_READ;
        }
        if (!opens(name, "rb"))
            return ErrorMessage(ERR_OPEN, nullptr);
        break;
    }
    }
    d.mode = mode;
    return mode;
}

int to7_DirectSetDrive(int drive) {
    if (!valid_drive(drive))
        return ErrorMessage(ERR_UNSUPPORTED_DEVICE, nullptr);
    // A drive already direct keeps its mode; one that becomes direct starts read-only.
    if (disk[drive].kind != DISK_DIRECT) {
        disk[drive].kind = DISK_DIRECT;
        disk[drive].mode = DISK_MODE_READ;
    }
    return disk[drive].mode;
}

// Points into the drive table, so the text changes with the next insertion.
const char* to7_GetDiskFilename(int drive) { return valid_drive(drive) ? disk[drive].filename : ""; }
