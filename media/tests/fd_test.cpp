// Raw .fd images through the same drives and sector services as SAP images.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/error.h"
#include "media/disk.h"
#include "media/fd.h"
#include "media/tests/fixture.h"
#include "media/tests/sap_fixture.h"

using namespace media_test;

namespace {

// Drives the disk services through emulated memory, on headerless images whose bytes can be
// recomputed from face, track and sector. A test writes an image into its scratch folder, mounts
// it by path, then calls a service through run(), which fills the request cells below and returns
// the status. Reads are checked in the buffer at BUF and writes by comparing the whole file, so a
// byte landing anywhere else shows. Mounting has to come before the service calls, and the mode is
// set before mounting wherever a test writes.
constexpr int DRIVE = 0x6049;
constexpr int TRACK = 0x604B;
constexpr int SECTOR = 0x604C;
constexpr int STATUS = 0x604E;
constexpr int BUFFER = 0x604F;
constexpr int BUF = 0x7000;

// Face 1's sectors differ from face 0's, so that a face read from the wrong
// half of the file shows.
uint8_t face_byte(int face, int track, int sector, int i) { return static_cast<uint8_t>(pattern(track, sector, i) + face * 101); }

// The loops nest face, track, sector, byte, which puts face 1 after all of face 0. A face takes 40
// * 16 * 256 = 163840 bytes and sectors count from 1, so face 1, track 7, sector 3 starts at
// 163840 + (7 * 16 + 2) * 256 = 193024.
std::vector<uint8_t> raw_image(int faces) {
    std::vector<uint8_t> bytes;
    for (int f = 0; f < faces; ++f)
        for (int t = 0; t < SAP_TRACKS; ++t)
            for (int s = 1; s <= SAP_SECTORS; ++s)
                for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
                    bytes.push_back(face_byte(f, t, s, i));
    return bytes;
}

// Members are built before SetUp runs, so InitDisk already finds the memory mapped. Each test has
// its own folder, so images of the same name cannot meet.
struct RawDisk : ::testing::Test {
    flat_memory ram;
    scratch_dir dir;

    void SetUp() override { InitDisk(); }

    // Writing again under a name replaces the earlier content, which the loop over bad sizes
    // relies on.
    std::string image(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.file(name);
        write_file(path, bytes);
        return path;
    }

    // The service's status; the carry must say the same.
    int run(void (*service)(MC6809_REGS*), int drive, int track, int sector) {
        ram[DRIVE] = static_cast<uint8_t>(drive);
        ram[TRACK] = static_cast<uint8_t>(track);
        ram[SECTOR] = static_cast<uint8_t>(sector);
        // The address goes in high byte first, as the 6809 stores words: 0x70, then 0x00.
        ram[BUFFER] = BUF >> 8;
        ram[BUFFER + 1] = BUF & 0xFF;
        // No test expects 0xEE, so a service that forgets to set the status is caught.
        ram[STATUS] = 0xEE;
        MC6809_REGS regs{};
        service(&regs);
        // Bit 0 of CC is the carry: set for any status but 0, clear for 0.
        EXPECT_EQ(regs.cc & 1, ram[STATUS] != 0 ? 1 : 0);
        return ram[STATUS];
    }

    // Recomputes the expected bytes instead of reading the file back, so a wrong offset cannot
    // cancel itself out.
    bool buffer_holds(int face, int track, int sector) {
        for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
            if (ram[BUF + i] != face_byte(face, track, sector, i))
                return false;
        return true;
    }
};

TEST_F(RawDisk, OneFaceReadsSectorsInOrder) {
    ASSERT_EQ(to7_LoadDisk(0, image("one.fd", raw_image(1)).c_str()), 0);
    // The pairs cover the edges: 0/16 and 1/1 are neighbours across a track change, at offsets
    // 3840 and 4096, and 39/16 is the last sector of the face.
    for (auto [t, s] : {std::pair{0, 1}, {0, 16}, {1, 1}, {20, 7}, {39, 16}}) {
        EXPECT_EQ(run(ReadSector, 0, t, s), 0x00) << t << "/" << s;
        EXPECT_TRUE(buffer_holds(0, t, s)) << t << "/" << s;
    }
    // By the layout's arithmetic 3/0 would fall at 3 * 4096 - 256 = 12032, which is sector 16 of
    // track 2, so it has to be refused and not computed.
    EXPECT_EQ(run(ReadSector, 0, 3, 0), 0x04) << "sector 0 has no place in a raw image";
    // Tracks end at 39. A track out of range answers 0x10, unlike the 0x04 of a bad sector.
    EXPECT_EQ(run(ReadSector, 0, 40, 1), 0x10);
    EXPECT_EQ(run(DiskNop, 0, 0, 0), 0x00);
}

TEST_F(RawDisk, TwoFacesFillTheDrivePairFaceZeroFirst) {
    const std::string path = image("two.fd", raw_image(2));
    EXPECT_EQ(to7_DiskFaces(path.c_str()), 2);
    // to7_InsertDisk mounts both faces, on drives 0 and 1, where to7_LoadDisk fills just the drive
    // it is given.
    ASSERT_EQ(to7_InsertDisk(0, path.c_str()), 0);
    for (int drive : {0, 1}) {
        EXPECT_EQ(run(ReadSector, drive, 12, 5), 0x00) << drive;
        EXPECT_TRUE(buffer_holds(drive, 12, 5)) << drive;
    }
    EXPECT_EQ(run(DiskNop, 2, 0, 0), 0x10) << "the other pair stays empty";

    // One drive at a time: the odd drive of a pair serves face 1.
    InitDisk();
    ASSERT_EQ(to7_LoadDisk(3, path.c_str()), 0);
    EXPECT_EQ(run(DiskNop, 2, 0, 0), 0x10);
    EXPECT_EQ(run(ReadSector, 3, 39, 16), 0x00);
    EXPECT_TRUE(buffer_holds(1, 39, 16));
    // Named on drive 1, a two-face disk still puts face 0 in drive 0.
    InitDisk();
    ASSERT_EQ(to7_InsertDisk(1, path.c_str()), 0);
    EXPECT_EQ(run(ReadSector, 0, 0, 1), 0x00);
    EXPECT_TRUE(buffer_holds(0, 0, 1));
}

TEST_F(RawDisk, WritesLandInTheirFaceOnly) {
    const std::string path = image("rw.fd", raw_image(2));
    ASSERT_EQ(to7_SetDiskMode(1, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(1, path.c_str()), 0);
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        ram[BUF + i] = static_cast<uint8_t>(255 - i);
    // The buffer now counts down from 255, so it differs from the pattern the sector held.
    EXPECT_EQ(run(WriteSector, 1, 7, 3), 0x00);

    std::vector<uint8_t> expected = raw_image(2);
    for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
        expected[static_cast<size_t>(fd_offset(1, 7, 3) + i)] = static_cast<uint8_t>(255 - i);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_EQ(run(WriteSector, 1, 7, 0), 0x04) << "sector 0 would overwrite sector 16 of track 6";
    EXPECT_EQ(read_file(path), expected);

    // A stream kept open would still accept writes to the removed file, so the failure shows that
    // the path is looked up again at the write.
    std::filesystem::remove(path);
    EXPECT_EQ(run(WriteSector, 1, 7, 3), 0x04) << "a write that fails is reported";
}

// The layout is the one chosen at insertion: a two-face image cut to one
// face while mounted never serves face 0 as drive 1's, nor takes drive 1's
// writes into face 0; it fails from then on, even grown back.
TEST_F(RawDisk, AnImageThatNoLongerMatchesItsLayoutFails) {
    const std::string path = image("shrinks.fd", raw_image(2));
    // Both drives are made writable so that the refusals below come from the changed size (0x04)
    // and not from read-only mode (0x01).
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_SetDiskMode(1, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_InsertDisk(0, path.c_str()), 0);
    ASSERT_EQ(run(ReadSector, 1, 2, 3), 0x00);
    std::filesystem::resize_file(path, FD_FACE_SIZE);
    // Taken after the cut, to prove that the refused writes and formats neither change nor regrow
    // the file.
    const std::vector<uint8_t> cut = read_file(path);
    for (int drive : {0, 1}) {
        EXPECT_EQ(run(ReadSector, drive, 2, 3), 0x04) << drive;
        EXPECT_EQ(run(WriteSector, drive, 2, 3), 0x04) << drive;
        EXPECT_EQ(run(FormatDrive, drive, 0, 0), 0x04) << drive;
    }
    EXPECT_EQ(read_file(path), cut);
    // The right size and content are back, yet the mount must stay failed: only a new insertion
    // settles the layout again.
    write_file(path, raw_image(2));
    EXPECT_EQ(run(ReadSector, 1, 2, 3), 0x04) << "from then on";
    ASSERT_EQ(to7_InsertDisk(0, path.c_str()), 0);
    EXPECT_EQ(run(ReadSector, 1, 2, 3), 0x00) << "until inserted again";
    EXPECT_TRUE(buffer_holds(1, 2, 3));
}

TEST_F(RawDisk, ReadOnlyRawImageRefusesWrites) {
    const std::string path = image("ro.fd", raw_image(1));
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    // No mode is set in this test, and the refusal has its own status, 0x01, for sector writes and
    // formats alike.
    EXPECT_EQ(run(WriteSector, 0, 1, 1), 0x01);
    EXPECT_EQ(run(FormatDrive, 0, 0, 0), 0x01);
    EXPECT_EQ(read_file(path), raw_image(1));
}

TEST_F(RawDisk, FormatBlanksOneFaceAndKeepsTheOther) {
    const std::string path = image("fmt.fd", raw_image(2));
    // Mode 0640 is neither the 0600 of a mkstemp file nor the 0644 usual under umask 022, so a
    // format that replaces the file without copying its permissions shows.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    EXPECT_EQ(run(FormatDrive, 0, 0, 0), 0x00);

    std::vector<uint8_t> expected = raw_image(2);
    // Face 0 is the first 163840 bytes. The rest must keep face 1's pattern.
    std::fill(expected.begin(), expected.begin() + FD_FACE_SIZE, 0xE5);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(test_folder::entries(dir.path()).size(), 1u) << "no copy left beside it";
}

TEST_F(RawDisk, FormatCutShortLeavesTheDiskWhole) {
    const std::string path = image("full.fd", raw_image(1));
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    {
        // Writing fails past 81920 bytes, halfway through the face. A format done in place would
        // leave the first half blank, so the old content must survive until the new one is
        // complete.
        file_size_limit full(FD_FACE_SIZE / 2);
        EXPECT_EQ(run(FormatDrive, 0, 0, 0), 0x04);
    }
    EXPECT_EQ(read_file(path), raw_image(1));
    EXPECT_EQ(test_folder::entries(dir.path()).size(), 1u);
}

TEST_F(RawDisk, OtherSizesAreRefusedAndTheDriveKeepsItsDisk) {
    const std::string good = image("good.fd", raw_image(1));
    ASSERT_EQ(to7_LoadDisk(0, good.c_str()), 0);
    const std::vector<uint8_t> one = raw_image(1);
    // The sizes sit one byte either side of a face, and include a SAP image's size without its
    // signature, since the 0x11 filling cannot pass for a header.
    for (long size : {0L, 256L, FD_FACE_SIZE - 1, FD_FACE_SIZE + 1, long{SAP_IMAGE_SIZE}, FD_DISK_SIZE + 256}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size), 0x11);
        const std::string path = image("bad.fd", bytes);
        EXPECT_EQ(to7_LoadDisk(0, path.c_str()), 1) << size;
        EXPECT_STREQ(to7_error_msg, "Erreur: une image .fd fait 163840 ou 327680 octets.") << size;
        EXPECT_EQ(to7_DiskFaces(path.c_str()), 0) << size;
    }
    // Six refused loads later, the drive still names the image mounted first.
    EXPECT_EQ(std::string(to7_GetDiskFilename(0)), good);
    // Only a .fd name makes a headerless file a raw image.
    EXPECT_EQ(to7_LoadDisk(0, image("raw.img", one).c_str()), 1);
    // The bytes are those of a valid face, so only the name causes this refusal, and the message
    // is the general one instead of the one about .fd sizes.
    EXPECT_STREQ(to7_error_msg, "Erreur: mauvais format de fichier.");
    // A SAP image is known by its signature, whatever its name.
    EXPECT_EQ(to7_LoadDisk(1, image("named.fd", full_image()).c_str()), 0);
    // The read must decode the SAP record: taken as raw, the same file would give other bytes, as
    // SAP stores its data XORed.
    EXPECT_EQ(run(ReadSector, 1, 2, 2), 0x00);
    const sap_sector expected = sector_data(2, 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), &ram[BUF]));
}

}  // namespace
