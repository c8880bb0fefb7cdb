// The floppy drives on SAP images, served to the controller ROM's entry
// points through traps.
#pragma once

#include <cstdint>

#include "cpu/mc6809.h"

inline constexpr int DISK_DRIVES = 4;
inline constexpr int DISK_NAME_LENGTH = 128;  // stored name, without the terminator
inline constexpr int DISK_MODE_READ = 2;
inline constexpr int DISK_MODE_READ_WRITE = 3;

enum : int { DISK_EMPTY = 0, DISK_DIRECT = 1, DISK_IMAGE = 2 };

// Host hooks for direct access to a physical drive: 0 on success, else a
// controller status byte. Empty unless a host installs them.
extern int (*to7_DirectReadSector)(int drive, int track, int sector, int count, uint8_t* data);
extern int (*to7_DirectWriteSector)(int drive, int track, int sector, int count, const uint8_t* data);
extern int (*to7_DirectFormatTrack)(int drive, int track, const uint8_t* ids);

// Plants the controller traps; every drive empty and read-only.
void InitDisk();

// 0 on success, 1 on failure (message in to7_error_msg); drive 0 to 3.
// A SAP image, or a raw .fd image of one face (163840 bytes) or of both
// (327680 bytes), whose face 0 serves the even drive of a pair and face 1
// the odd one.
int to7_LoadDisk(int drive, const char* filename);
// As to7_LoadDisk, and a two-face image fills both drives of the pair.
int to7_InsertDisk(int drive, const char* filename);
// Faces in an image file: 1 for SAP and one-face .fd, 2, or 0 for neither.
int to7_DiskFaces(const char* filename);
// What to7_LoadDisk checks before it inserts an image: a regular file with
// the SAP signature, or a .fd of one of the two sizes, writable in `mode` 3
// only when it opens for update. The mode it would get, or 0 with the
// message.
int to7_CheckDisk(const char* filename, int mode);
// The mode now in force, 0 on failure.
int to7_SetDiskMode(int drive, int mode);
// Makes the drive a direct-access drive; returns its mode.
int to7_DirectSetDrive(int drive);
// The stored name, cut to 128 characters.
const char* to7_GetDiskFilename(int drive);

// Trap services: request at $6048-$6050, status at $604E, carry of CC set on failure.
void ResetDiskCtrl(MC6809_REGS* regs);
void DiskNop(MC6809_REGS* regs);
void ReadSector(MC6809_REGS* regs);
void WriteSector(MC6809_REGS* regs);
void FormatDrive(MC6809_REGS* regs);
