// The image format on its own: checksum and layout.
#include <gtest/gtest.h>

#include <cstring>

#include "media/sap.h"

// Pins the SAP format to fixed numbers, from the checksum and header to the record offsets and
// encoding, without a drive or a file.
TEST(SapFormat, ChecksumIsTheReflectedCrc16WithoutFinalXor) {
    const char* check = "123456789";
    EXPECT_EQ(sap_crc(0xFFFF, reinterpret_cast<const uint8_t*>(check), 9), 0x6F91);
    EXPECT_EQ(sap_crc(0xFFFF, nullptr, 0), 0xFFFF);
}

TEST(SapFormat, HeaderIsTheVersionByteAndTheSignature) {
    ASSERT_EQ(sap_header.size(), 66u);
    EXPECT_EQ(sap_header[0], 0x01);
    EXPECT_EQ(std::memcmp(sap_header.data() + 1, "SYSTEME D'ARCHIVAGE PUKALL S.A.P. ", 34), 0);
    EXPECT_EQ(std::memcmp(sap_header.data() + 56, "Avril 1998", 10), 0);
}

TEST(SapFormat, RecordsFollowTheHeaderTrackByTrack) {
    EXPECT_EQ(sap_offset(0, 1), 66);
    // A record is 262 bytes: 4 of heading, 256 of data, 2 of checksum.
    EXPECT_EQ(sap_offset(0, 2), 66 + 262);
    EXPECT_EQ(sap_offset(1, 1), 66 + 16 * 262);
    EXPECT_EQ(sap_offset(39, 16) + 262, SAP_IMAGE_SIZE);
    // 66 + 40 * 16 * 262 = 167746.
    EXPECT_EQ(SAP_IMAGE_SIZE, 167746);
    EXPECT_LT(sap_offset(0, 0), 0);
}

TEST(SapFormat, RecordStoresDataXoredAndItsChecksum) {
    sap_sector plain{};
    plain.fill(0xE5);
    const sap_record r = sap_make_record(0, 1, plain);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 1);
    // 0xE5 ^ 0xB3 = 0x56, and the same XOR restores it when decoding.
    for (int i = 4; i < 260; ++i)
        ASSERT_EQ(r[i], 0x56);
    // The checksum is stored high byte first.
    EXPECT_EQ(r[260] << 8 | r[261], 0xBF28);
    EXPECT_EQ(sap_decode(r), plain);
}
