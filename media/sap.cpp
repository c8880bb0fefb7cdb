/*
 * Converts between plain sectors and stored records, whose data is masked by XOR. Building a
 * record also computes its checksum, a nibble at a time; decoding only unmasks, so comparing the
 * checksum is left to the caller.
 */
#include "media/sap.h"

namespace {

constexpr char signature[] = "SYSTEME D'ARCHIVAGE PUKALL S.A.P. (c) Alexandre PUKALL Avril 1998";
// The version byte takes one header place, so the text must fill the other 65.
static_assert(sizeof signature - 1 == SAP_HEADER_SIZE - 1);

constexpr std::array<uint16_t, 16> sap_crc_table = {
    0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
    0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F,
};

constexpr std::array<uint8_t, SAP_HEADER_SIZE> make_header() {
    std::array<uint8_t, SAP_HEADER_SIZE> h{};
    h[0] = 0x01;  // version
    for (int i = 1; i < SAP_HEADER_SIZE; ++i)
        h[i] = static_cast<uint8_t>(signature[i - 1]);
    return h;
}

// Shifts four bits out and folds in the table entry they select: from 0xFFFF, nibble 0 gives
// 0x0FFF ^ 0xF78F = 0xF870.
uint16_t crc_nibble(uint16_t crc, int nibble) {
    return static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ sap_crc_table[(crc ^ nibble) & 0xF]);
}

}  // namespace

const std::array<uint8_t, SAP_HEADER_SIZE> sap_header = make_header();

uint16_t sap_crc(uint16_t crc, const uint8_t* data, int length) {
    for (int i = 0; i < length; ++i) {
        // Low nibble first, as this right-shifting CRC needs; swapping the two changes the result.
        crc = crc_nibble(crc, data[i] & 0xF);
        crc = crc_nibble(crc, data[i] >> 4);
    }
    return crc;
}

uint16_t sap_checksum(const uint8_t* head, const uint8_t* plain) {
    return sap_crc(sap_crc(0xFFFF, head, 4), plain, SAP_SECTOR_SIZE);
}

sap_record sap_make_record(int track, int sector, const sap_sector& plain) {
    sap_record r{};
    r[SAP_TRACK] = static_cast<uint8_t>(track);
    r[SAP_SECTOR] = static_cast<uint8_t>(sector);
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        r[SAP_DATA + i] = plain[i] ^ SAP_DATA_XOR;
    // Needs track and sector already set in r, and takes the unmasked data.
    const uint16_t crc = sap_checksum(r.data(), plain.data());
    r[SAP_CRC] = static_cast<uint8_t>(crc >> 8);
    r[SAP_CRC + 1] = static_cast<uint8_t>(crc);
    return r;
}

sap_sector sap_decode(const sap_record& record) {
    sap_sector plain{};
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        plain[i] = record[SAP_DATA + i] ^ SAP_DATA_XOR;
    return plain;
}
