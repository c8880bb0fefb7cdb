// The SAP image format: a 66-byte signature, then 640 sector records of 262
// bytes, track by track.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int SAP_TRACKS = 40;
inline constexpr int SAP_SECTORS = 16;  // numbered 1 to 16
inline constexpr int SAP_SECTOR_SIZE = 256;
inline constexpr int SAP_RECORD_SIZE = 262;
inline constexpr int SAP_HEADER_SIZE = 66;
inline constexpr long SAP_IMAGE_SIZE = SAP_HEADER_SIZE + long{SAP_TRACKS} * SAP_SECTORS * SAP_RECORD_SIZE;
inline constexpr uint8_t SAP_DATA_XOR = 0xB3;

extern const std::array<uint8_t, SAP_HEADER_SIZE> sap_header;

using sap_record = std::array<uint8_t, SAP_RECORD_SIZE>;
using sap_sector = std::array<uint8_t, SAP_SECTOR_SIZE>;

// Record layout: format, protection, track, sector, data XOR $B3, checksum
// high byte first.
enum : int { SAP_FORMAT = 0, SAP_PROTECTION = 1, SAP_TRACK = 2, SAP_SECTOR = 3, SAP_DATA = 4, SAP_CRC = 260 };

// File offset of a record; negative for sector 0 of track 0, which lies
// before the records.
constexpr long sap_offset(int track, int sector) {
    return (long{track} * SAP_SECTORS + sector) * SAP_RECORD_SIZE - (SAP_RECORD_SIZE - SAP_HEADER_SIZE);
}

// CRC-16 over `length` bytes, continuing from `crc` (start with $FFFF).
uint16_t sap_crc(uint16_t crc, const uint8_t* data, int length);
// The checksum of a record: its four header bytes then the plain data.
uint16_t sap_checksum(const uint8_t* head, const uint8_t* plain);

// A record of format 0, protection 0 holding the plain data.
sap_record sap_make_record(int track, int sector, const sap_sector& plain);
// The plain data of a record.
sap_sector sap_decode(const sap_record& record);
