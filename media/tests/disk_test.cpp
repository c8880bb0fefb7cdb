// The drives and the controller services driven directly, as the traps call them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "machine/error.h"
#include "media/disk.h"
#include "media/sap.h"
#include "media/tests/fixture.h"
#include "media/tests/sap_fixture.h"
#include "machine/tests/folder.h"

using namespace media_test;

namespace {

// The request block in RAM: a test fills it before calling a service and reads STATUS afterwards.
// BUFFER takes two bytes, high byte first.
constexpr int OPERATION = 0x6048;
constexpr int DRIVE = 0x6049;
constexpr int TRACK = 0x604B;
constexpr int SECTOR = 0x604C;
constexpr int INTERLEAVE = 0x604D;
constexpr int STATUS = 0x604E;
constexpr int BUFFER = 0x604F;

// Changes a record's format byte and makes its checksum match again.
void set_format(std::vector<uint8_t>& bytes, int track, int sector, int format) {
    const size_t o = at(track, sector);
    bytes[o] = static_cast<uint8_t>(format);
    // The checksum covers the record's leading bytes and the plain data, whereas the image stores
    // the data XORed with $B3. Using sector_data() means the record must still hold the fixture's
    // own contents.
    const uint16_t crc = sap_checksum(&bytes[o], sector_data(track, sector).data());
    // Four leading bytes and 256 data bytes put the checksum at offset 260, high byte first.
    bytes[o + 260] = static_cast<uint8_t>(crc >> 8);
    bytes[o + 261] = static_cast<uint8_t>(crc);
}

// Each test starts with freshly initialised drives, flat RAM and an empty scratch folder. A
// typical test loads an image, fills the request with ask(), then calls a service through run(),
// which checks the carry and returns the status.
struct Disk : ::testing::Test {
    flat_memory ram;
    scratch_dir dir;
    MC6809_REGS regs{};

    void SetUp() override { InitDisk(); }
    void TearDown() override {
        // The hooks are globals, so one left set would change how direct drives behave in the
        // tests that follow.
        to7_DirectReadSector = nullptr;
        to7_DirectWriteSector = nullptr;
        to7_DirectFormatTrack = nullptr;
    }

    std::string image(const std::string& name, const std::vector<uint8_t>& bytes = full_image()) {
        const std::string path = dir.file(name);
        write_file(path, bytes);
        return path;
    }

    // Fills in the drive, track, sector and buffer only; OPERATION and INTERLEAVE are left to the
    // tests that need them. The values stay in RAM, so several services can run on one request.
    void ask(int drive, int track, int sector, int buffer = 0x7000) {
        ram[DRIVE] = static_cast<uint8_t>(drive);
        ram[TRACK] = static_cast<uint8_t>(track);
        ram[SECTOR] = static_cast<uint8_t>(sector);
        ram[BUFFER] = static_cast<uint8_t>(buffer >> 8);
        ram[BUFFER + 1] = static_cast<uint8_t>(buffer);
    }

    // Runs a service with the carry set to the opposite of what it should leave.
    int run(void (*service)(MC6809_REGS*), int expected_carry) {
        // No test expects $EE, so a service that forgets to store its status is noticed.
        ram[STATUS] = 0xEE;
        regs = MC6809_REGS{};
        // With an expected carry of 1 the service starts from $50 and must leave $51. Starting
        // from the opposite value shows that the carry was really written.
        regs.cc = 0x50 | (expected_carry ^ 1);
        service(&regs);
        // The other condition bits belong to the caller and must come through unchanged.
        EXPECT_EQ(regs.cc & 0xFE, 0x50);
        EXPECT_EQ(regs.cc & 1, expected_carry);
        return ram[STATUS];
    }

    bool memory_holds(int buffer, const sap_sector& data) {
        for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
            if (ram[buffer + i] != data[static_cast<size_t>(i)])
                return false;
        return true;
    }
};

}  // namespace

TEST_F(Disk, InitPlantsTheControllerTraps) {
    InitDisk();
    // The monitor bank is mapped from $E000, so $E12E is byte $12E of the bank.
    const auto rom = [&](int address) { return mem.mon.bank[0][static_cast<size_t>(address - 0xE000)]; };
    for (int a : {0xE12E, 0xE17D, 0xE202, 0xE23F, 0xE30C}) {
        // Each trap is the opcode $02 followed by $39, an RTS, so the service returns straight to
        // its caller.
        EXPECT_EQ(rom(a), 0x02) << std::hex << a;
        EXPECT_EQ(rom(a + 1), 0x39) << std::hex << a;
    }
    EXPECT_EQ(rom(0xE347), 0x02);
    // $20 is BRA. Its offset counts from the byte after the instruction, $E34A, so $21 leads to
    // $E36B.
    EXPECT_EQ(rom(0xE348), 0x20);
    EXPECT_EQ(rom(0xE349), 0x21) << "branch to $E36B";
    EXPECT_EQ(0xE34A + 0x21, 0xE36B);
}

TEST_F(Disk, ReadsSectorsIntoMemory) {
    ASSERT_EQ(to7_LoadDisk(1, image("a.sap").c_str()), 0);
    // The first and last records of the image, the end of the first track and one track in the
    // middle.
    for (auto [t, s] : {std::pair{0, 1}, {0, 16}, {20, 1}, {39, 16}}) {
        ask(1, t, s, 0x8000);
        EXPECT_EQ(run(ReadSector, 0), 0x00) << t << "/" << s;
        EXPECT_TRUE(memory_holds(0x8000, sector_data(t, s))) << t << "/" << s;
    }
}

// $0000-$3FFF (cartridge or empty port) and $E000-$FFFF are ROM: a sector
// aimed at them stores only its bytes that fall in RAM, wrapping at $FFFF.
TEST_F(Disk, ReadStoresNothingInRom) {
    struct Case {
        int buffer;
        int carts;  // cartridge banks: 0 is the empty port
        int first_ram_byte, last_ram_byte;  // of the sector; -1: none
    };
    // A sector at $3F80 has its bytes 0 to 127 at $3F80-$3FFF, and byte 128 is the first in RAM,
    // at $4000. At $DF80 it is the reverse: byte 127 lands on $DFFF and the rest would fall in the
    // monitor.
    const Case cases[] = {
        {0xFF80, 1, -1, -1},   // vectors, then the cartridge after the wrap
        {0xE1F0, 1, -1, -1},   // over the read trap at $E202
        {0xDF80, 1, 0, 127},   // the end of RAM, then the monitor
        {0x3F80, 1, 128, 255}, // the cartridge's last bytes, then video RAM
        {0x3F80, 0, 128, 255}, // the same over the empty port
        {0x0000, 1, -1, -1},
    };
    ASSERT_EQ(to7_LoadDisk(0, image("a.sap").c_str()), 0);
    const sap_sector want = sector_data(3, 5);
    for (const Case& c : cases) {
        // Fills the whole memory, so a stray byte stored outside the expected range shows up as a
        // change from $C7.
        ram.bytes.fill(0xC7);
        mem.cart.nbank = c.carts;
        ask(0, 3, 5, c.buffer);
        // The service reports success even when no byte of the sector could be stored.
        EXPECT_EQ(run(ReadSector, 0), 0x00) << std::hex << c.buffer;
        for (int i = 0; i < SAP_SECTOR_SIZE; ++i) {
            // With both limits at -1 this is false for each i, so the whole range must still hold
            // $C7.
            const bool lands = i >= c.first_ram_byte && i <= c.last_ram_byte;
            ASSERT_EQ(ram[c.buffer + i], lands ? want[static_cast<size_t>(i)] : 0xC7)
                << std::hex << c.buffer << " byte " << std::dec << i;
        }
    }
}

TEST_F(Disk, BadRecordsNeverReachMemory) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        int status;
    };
    // The statuses show the order of the checks. A wrong track or sector gives $04 although the
    // checksum no longer matches either, so identity comes first. Format byte 5 gives $08 with a
    // stale checksum and $04 with a matching one, so the checksum comes before the format.
    const Case cases[] = {
        {"sector byte altered", [](std::vector<uint8_t>& d) { d[at(2, 3) + 3] = 4; }, 0x04},
        {"track byte altered", [](std::vector<uint8_t>& d) { d[at(2, 3) + 2] = 9; }, 0x04},
        {"one data bit flipped", [](std::vector<uint8_t>& d) { d[at(2, 3) + 100] ^= 0x10; }, 0x08},
        {"checksum altered", [](std::vector<uint8_t>& d) { d[at(2, 3) + 261] ^= 1; }, 0x08},
        {"format byte 5", [](std::vector<uint8_t>& d) { set_format(d, 2, 3, 5); }, 0x04},
        {"format byte 4", [](std::vector<uint8_t>& d) { set_format(d, 2, 3, 4); }, 0x04},
        {"format byte 5, checksum not matching", [](std::vector<uint8_t>& d) { d[at(2, 3)] = 5; }, 0x08},
        {"cut inside the record", [](std::vector<uint8_t>& d) { d.resize(at(2, 3) + 200); }, 0x04},
        {"cut before the checksum", [](std::vector<uint8_t>& d) { d.resize(at(2, 3) + 261); }, 0x04},
        {"cut before the record", [](std::vector<uint8_t>& d) { d.resize(at(2, 3)); }, 0x04},
        {"header only", [](std::vector<uint8_t>& d) { d.resize(66); }, 0x04},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = full_image();
        c.spoil(bytes);
        // Loading succeeds for each of these, even for the bare 66-byte header: damage to the
        // records is found only when a sector is read.
        ASSERT_EQ(to7_LoadDisk(0, image("bad.sap", bytes).c_str()), 0) << c.what;
        ram.bytes.fill(0x00);
        ask(0, 2, 3, 0x9000);
        EXPECT_EQ(run(ReadSector, 1), c.status) << c.what;
        // Gathers the result over the whole buffer, so a spoiled case is reported once and not for
        // each byte.
        bool untouched = true;
        for (int i = 0; i < 256; ++i)
            untouched = untouched && ram[0x9000 + i] == 0;
        EXPECT_TRUE(untouched) << c.what;
    }
}

TEST_F(Disk, OtherFormatBytesAreAccepted) {
    std::vector<uint8_t> bytes = full_image();
    // The checksum is made to match, so only the format byte can decide. Values 3 and $FF pass
    // where 4 and 5 are refused.
    set_format(bytes, 4, 4, 3);
    set_format(bytes, 4, 5, 0xFF);
    ASSERT_EQ(to7_LoadDisk(0, image("f.sap", bytes).c_str()), 0);
    for (int s : {4, 5}) {
        ask(0, 4, s);
        EXPECT_EQ(run(ReadSector, 0), 0x00);
        EXPECT_TRUE(memory_holds(0x7000, sector_data(4, s)));
    }
}

TEST_F(Disk, SectorZeroIsJudgedByTheIdentityCheck) {
    ASSERT_EQ(to7_LoadDisk(0, image("a.sap").c_str()), 0);
    ask(0, 0, 0);
    EXPECT_EQ(run(ReadSector, 1), 0x04) << "before the first record";
    // Sector 0 of track 5 works out to the place of track 4, sector 16. That record is intact, but
    // its own track and sector bytes do not match the request.
    ask(0, 5, 0);
    EXPECT_EQ(run(ReadSector, 1), 0x04) << "the previous track's last record";
}

TEST_F(Disk, OutOfRangeRequests) {
    ASSERT_EQ(to7_LoadDisk(0, image("a.sap").c_str()), 0);
    struct Case {
        int drive, track, sector;
    };
    // Each case breaks one limit, by one or with 255: drives end at 3, tracks at 39 and sectors at
    // 16. Sector 0 is not among them, as it is refused with $04 instead.
    for (const Case c : {Case{4, 0, 1}, {255, 0, 1}, {0, 40, 1}, {0, 255, 1}, {0, 0, 17}, {0, 0, 255}}) {
        ask(c.drive, c.track, c.sector);
        EXPECT_EQ(run(ReadSector, 1), 0x10);
        // The drive is still read-only here, so $10 rather than $01 shows that the range is
        // checked before the mode.
        EXPECT_EQ(run(WriteSector, 1), 0x10);
    }
    // Formatting and DiskNop are refused here on the drive number alone; the track and sector left
    // from the last case are out of range too, but drive 4 is enough.
    ram[DRIVE] = 4;
    EXPECT_EQ(run(FormatDrive, 1), 0x10);
    EXPECT_EQ(run(DiskNop, 1), 0x10);
}

TEST_F(Disk, EmptyDriveAndControllerReset) {
    ask(2, 0, 1);
    EXPECT_EQ(run(ReadSector, 1), 0x10);
    EXPECT_EQ(run(DiskNop, 1), 0x10);
    // The reset succeeds with carry clear and status $44, although the selected drive is empty.
    EXPECT_EQ(run(ResetDiskCtrl, 0), 0x44);
    // With the drive made writable, the $10 below can only come from its being empty, not from the
    // read-only refusal, which is $01.
    ASSERT_EQ(to7_SetDiskMode(2, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    EXPECT_EQ(run(WriteSector, 1), 0x10);
    EXPECT_EQ(run(FormatDrive, 1), 0x10);

    ASSERT_EQ(to7_LoadDisk(2, image("a.sap").c_str()), 0);
    // The request still names drive 2, which now holds an image.
    EXPECT_EQ(run(DiskNop, 0), 0x00);
}

TEST_F(Disk, ImageThatVanishedReadsAsStatus04) {
    const std::string path = image("gone.sap");
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    // The drive keeps only the name between requests and opens the file for each one, so the
    // removal is noticed at the next read.
    std::filesystem::remove(path);
    ask(0, 0, 1);
    EXPECT_EQ(run(ReadSector, 1), 0x04);
}

TEST_F(Disk, ReadOnlyDriveRefusesWritesAndFormatsWithoutOpening) {
    const std::string path = image("ro.sap");
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    const auto before = read_file(path);
    ask(0, 1, 1);
    EXPECT_EQ(run(WriteSector, 1), 0x01);
    // $C3 has bits 7, 6, 1 and 0 set, and $80 must remain. The masking happens even though the
    // format itself is refused.
    ram[OPERATION] = 0xC3;
    EXPECT_EQ(run(FormatDrive, 1), 0x01);
    EXPECT_EQ(ram[OPERATION], 0x80) << "format keeps only bit 7 of the operation";
    EXPECT_EQ(read_file(path), before);
    // With the file gone, any attempt to open it would fail, so an unchanged $01 proves that the
    // mode is checked first.
    std::filesystem::remove(path);
    EXPECT_EQ(run(WriteSector, 1), 0x01) << "refused before any opening";
}

TEST_F(Disk, WrittenSectorReadsBack) {
    const std::string path = image("rw.sap");
    // The mode is set on the empty drive before loading, and the image loaded next takes it over.
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    for (int i = 0; i < 256; ++i)
        ram[0xFFC0 + i] = static_cast<uint8_t>(255 - i);  // wraps to $00BF
    // The buffer crosses the top of memory: byte 63 comes from $FFFF and byte 64 from $0000.
    ask(0, 17, 9, 0xFFC0);
    EXPECT_EQ(run(WriteSector, 0), 0x00);

    const auto bytes = read_file(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SAP_IMAGE_SIZE));
    EXPECT_EQ(bytes[at(17, 9)], 0);
    EXPECT_EQ(bytes[at(17, 9) + 1], 0);
    EXPECT_EQ(bytes[at(17, 9) + 2], 17);
    EXPECT_EQ(bytes[at(17, 9) + 3], 9);
    // The first data byte, $FF, is stored as $4C because of the XOR with $B3.
    EXPECT_EQ(bytes[at(17, 9) + 4], 255 ^ 0xB3);
    EXPECT_EQ(bytes[at(17, 8) + 4], pattern(17, 8, 0) ^ 0xB3) << "the neighbour is untouched";

    // Reads back to a different address, so the bytes still lying at the source cannot make the
    // comparison pass.
    ask(0, 17, 9, 0x5000);
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ram[0x5000 + i], 255 - i);
}

// Sector 0 addresses the place of another record (or the signature): a
// write there would destroy it, so it is refused like a missing record.
TEST_F(Disk, WritingSectorZeroDestroysNothing) {
    const std::string path = image("zero.sap");
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    const auto before = read_file(path);
    // Track 0 points before the first record, where the signature is, and track 5 points at the
    // last record of track 4.
    for (int t : {0, 5}) {
        ask(0, t, 0);
        EXPECT_EQ(run(WriteSector, 1), 0x04) << t;
    }
    EXPECT_EQ(read_file(path), before);
    ask(0, 4, 16);
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    EXPECT_TRUE(memory_holds(0x7000, sector_data(4, 16)));
    // Loading the file again on another drive checks the signature afresh.
    EXPECT_EQ(to7_LoadDisk(1, path.c_str()), 0) << "the signature is intact";
}

TEST_F(Disk, FormatRewritesEveryRecord) {
    // The image is the header alone, which loads, so every record found afterwards was made by the
    // format.
    const std::string path = image("fmt.sap", {sap_header.begin(), sap_header.end()});
    ASSERT_EQ(to7_SetDiskMode(1, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(1, path.c_str()), 0);
    ram[DRIVE] = 1;
    // The interleave has no effect on an image: the loop below still finds sector s at its usual
    // place.
    ram[INTERLEAVE] = 7;
    EXPECT_EQ(run(FormatDrive, 0), 0x00);

    const auto bytes = read_file(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SAP_IMAGE_SIZE));
    for (int t = 0; t < SAP_TRACKS; ++t)
        for (int s = 1; s <= SAP_SECTORS; ++s) {
            ASSERT_EQ(bytes[at(t, s) + 2], t);
            ASSERT_EQ(bytes[at(t, s) + 3], s);
            // Blank sectors are filled with $E5, which is stored as $E5 ^ $B3 = $56.
            ASSERT_EQ(bytes[at(t, s) + 4], 0x56);
        }
    const auto crc = [&](int t, int s) { return bytes[at(t, s) + 260] << 8 | bytes[at(t, s) + 261]; };
    // All the data is alike, yet the checksums differ, because they also cover the track and
    // sector bytes.
    EXPECT_EQ(crc(0, 1), 0xBF28);
    EXPECT_EQ(crc(20, 1), 0x3531);
    EXPECT_EQ(crc(39, 16), 0xFFB0);

    ask(1, 0, 1);
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    sap_sector blank{};
    blank.fill(0xE5);
    EXPECT_TRUE(memory_holds(0x7000, blank));
}

TEST_F(Disk, FormatLeavesNothingBesideTheImage) {
    const std::string path = image("fmt.sap");
    // An unusual mode, so an image replaced by a new file with default permissions would be
    // noticed.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    ram[DRIVE] = 0;
    EXPECT_EQ(run(FormatDrive, 0), 0x00);
    // Only the image may remain; a leftover working copy would make it two.
    EXPECT_EQ(test_folder::entries(dir.path()).size(), 1u);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

// Through a link the image it names is formatted, in its own folder, and
// the link stays.
TEST_F(Disk, FormatThroughALinkFormatsTheImageItNames) {
    const std::string path = image("fmt.sap");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    // The link gets a folder of its own, so a working file created beside the link and not beside
    // the image would be counted below.
    const std::filesystem::path links = dir.path() / "links";
    std::filesystem::create_directory(links);
    std::filesystem::create_symlink(path, links / "disk.sap");
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, (links / "disk.sap").c_str()), 0);
    ram[DRIVE] = 0;
    EXPECT_EQ(run(FormatDrive, 0), 0x00);
    // Renaming a new file over the link would turn it into a regular file and leave the real image
    // unformatted.
    EXPECT_EQ(test_folder::type_of((links / "disk.sap").string()), std::filesystem::file_type::symlink);
    EXPECT_EQ(test_folder::entries(links.string()).size(), 1u);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(read_file(path)[at(0, 1) + 4], 0x56) << "the image itself formatted";
}

// A full disk: the service says so, and the image is as it was.
TEST_F(Disk, WritesAndFormatsThatDoNotFitFailAndKeepTheImage) {
    const std::string path = image("full.sap");
    const auto before = read_file(path);
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    {
        // The limit lies inside the image. With 640 records of 262 bytes after a 66-byte header,
        // the last one starts at 167484, so neither that write nor a whole format can fit. The
        // block ends the limit before the image is read back.
        file_size_limit limit(100000);
        ask(0, 39, 16);  // a record beyond the limit
        EXPECT_EQ(run(WriteSector, 1), 0x04);
        ram[DRIVE] = 0;
        EXPECT_EQ(run(FormatDrive, 1), 0x04);
    }
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(test_folder::entries(dir.path()).size(), 1u) << "no copy left behind";
}

TEST_F(Disk, ReloadsByItsOwnStoredName) {
    const std::string path = image("r.sap");
    ASSERT_EQ(to7_LoadDisk(2, path.c_str()), 0);
    // The name passed in is the one the drive itself handed out, so storing it again must not
    // damage it on the way.
    ASSERT_EQ(to7_LoadDisk(2, to7_GetDiskFilename(2)), 0);
    EXPECT_EQ(std::string(to7_GetDiskFilename(2)), path);
}

TEST_F(Disk, LoadRefusesWhatIsNotAnImage) {
    const std::string good = image("good.sap");
    ASSERT_EQ(to7_LoadDisk(0, good.c_str()), 0);

    // Each variant spoils one thing in the 66-byte header: the first byte, the case of one letter
    // in the text, or the last byte. The short file lacks just one byte, and the last case is
    // empty.
    std::vector<uint8_t> version2 = full_image();
    version2[0] = 0x02;
    std::vector<uint8_t> one_letter = full_image();
    one_letter[40] ^= 0x20;
    std::vector<uint8_t> zero_in_text = full_image();
    zero_in_text[65] = 0;
    const std::vector<uint8_t> short_file(sap_header.begin(), sap_header.begin() + 65);
    for (const auto& bytes : {version2, one_letter, zero_in_text, short_file, std::vector<uint8_t>{}}) {
        // Cleared each time, so the message of the previous case cannot satisfy the comparison.
        std::strcpy(to7_error_msg, "");
        EXPECT_EQ(to7_LoadDisk(0, image("bad.sap", bytes).c_str()), 1);
        EXPECT_STREQ(to7_error_msg, "Erreur: mauvais format de fichier.");
    }
    EXPECT_EQ(to7_LoadDisk(0, dir.file("missing.sap").c_str()), 1);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
    // Opening a FIFO would wait for a writer for ever.
    ASSERT_EQ(mkfifo(dir.file("pipe.sap").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.sap"));
    for (const std::string& other : {dir.file("pipe.sap"), dir.file("folder.sap"), std::string("/dev/zero")}) {
        for (const int mode : {DISK_MODE_READ, DISK_MODE_READ_WRITE}) {
            EXPECT_EQ(to7_LoadDisk(2, other.c_str()), 1) << other;
            EXPECT_STREQ(to7_error_msg, "Erreur: ce n'est pas un fichier ordinaire.") << other;
            to7_SetDiskMode(2, mode);
        }
    }
    EXPECT_EQ(to7_LoadDisk(4, good.c_str()), 1);
    EXPECT_EQ(to7_LoadDisk(-1, good.c_str()), 1);

    // After all the refusals drive 0 must still serve its first image, so a load may replace a
    // drive's contents only once the new file is accepted.
    EXPECT_EQ(std::string(to7_GetDiskFilename(0)), good) << "the drive keeps its image";
    ask(0, 9, 9);
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    EXPECT_TRUE(memory_holds(0x7000, sector_data(9, 9)));
}

TEST_F(Disk, BadDriveNumbersFailWithTheUnsupportedDeviceMessage) {
    const std::string good = image("good.sap");
    // The message is in Latin-1, where $E9 is the accented e.
    const char* const unsupported = "Erreur: p\xE9riph\xE9rique non support\xE9.";
    for (int drive : {-1, 4, 255}) {
        std::strcpy(to7_error_msg, "");
        EXPECT_EQ(to7_LoadDisk(drive, good.c_str()), 1) << drive;
        EXPECT_STREQ(to7_error_msg, unsupported) << drive;
        std::strcpy(to7_error_msg, "");
        // For both mode calls 0 means failure; on success they return the mode in force.
        EXPECT_EQ(to7_SetDiskMode(drive, DISK_MODE_READ_WRITE), 0) << drive;
        EXPECT_STREQ(to7_error_msg, unsupported) << drive;
        std::strcpy(to7_error_msg, "");
        EXPECT_EQ(to7_DirectSetDrive(drive), 0) << drive;
        EXPECT_STREQ(to7_error_msg, unsupported) << drive;
        // A bad drive number gives an empty string, not null, so callers can use the result
        // directly.
        EXPECT_STREQ(to7_GetDiskFilename(drive), "") << drive;
    }
}

TEST_F(Disk, LongNameIsCutWhenStoredButOpensInFull) {
    std::filesystem::path deep = dir.path();
    // Four folder names of 40 letters add 164 characters with their separators, which passes 128
    // wherever the scratch folder lies.
    for (int i = 0; i < 4; ++i)
        deep /= std::string(40, static_cast<char>('k' + i));
    std::filesystem::create_directories(deep);
    const std::string path = (deep / "disk.sap").string();
    ASSERT_GT(path.size(), 128u);
    write_file(path, full_image());

    ASSERT_EQ(to7_LoadDisk(3, path.c_str()), 0);
    // Only the name shown to callers is cut to 128 characters; the read below would fail if the
    // cut name were used for opening.
    EXPECT_EQ(std::string(to7_GetDiskFilename(3)), path.substr(0, 128));
    ask(3, 12, 13);
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    EXPECT_TRUE(memory_holds(0x7000, sector_data(12, 13)));
    // Switching to read-write opens the file again, so this too needs the full name.
    EXPECT_EQ(to7_SetDiskMode(3, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
}

TEST_F(Disk, ModeChanges) {
    const std::string path = image("m.sap");
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    EXPECT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    EXPECT_EQ(to7_SetDiskMode(0, DISK_MODE_READ), DISK_MODE_READ);
    std::filesystem::remove(path);
    // Gaining write access requires opening the file. When that fails the call returns 0 and the
    // drive keeps its former mode.
    EXPECT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), 0);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
    ask(0, 1, 1);
    EXPECT_EQ(run(WriteSector, 1), 0x01) << "the mode stayed read-only";
}

TEST_F(Disk, WriteProtectedFileLoadsReadOnly) {
    const std::string path = image("p.sap");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // A user such as root can write whatever the permissions say, and the case cannot then be
    // produced.
    if (access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "file permissions do not bind this user";
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    // A file that cannot be written still loads: the drive drops to read-only instead of refusing
    // the image.
    ASSERT_EQ(to7_LoadDisk(0, path.c_str()), 0);
    ask(0, 1, 1);
    EXPECT_EQ(run(WriteSector, 1), 0x01);
    // Asking for write access again is no error either; the result is the mode that really
    // applies.
    EXPECT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ);
}

namespace {

// One entry for each formatted track: 16 sector identifiers of four bytes. It outlives a single
// format, so it has to be cleared before each one that is counted.
std::vector<std::array<uint8_t, 64>> formatted_ids;
int hook_status = 0;

// Each argument enters the sum, so a wrong drive, track, sector or count shifts the data.
int fake_read(int drive, int track, int sector, int count, uint8_t* data) {
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<uint8_t>(drive + track + sector + count + i);
    return hook_status;
}
// Expects a zero just after the 256 data bytes, so the caller's buffer must be at least 257 bytes
// long. Otherwise $FF is returned, which no test expects.
int fake_write(int, int, int, int, const uint8_t* data) { return data[256] == 0 ? hook_status : 0xFF; }
int fake_format(int, int, const uint8_t* ids) {
    formatted_ids.emplace_back();
    std::copy_n(ids, 64, formatted_ids.back().begin());
    return hook_status;
}

}  // namespace

TEST_F(Disk, DirectAccessDriveUsesTheHostHooks) {
    // A direct drive can be selected without any hook, and it starts read-only.
    EXPECT_EQ(to7_DirectSetDrive(2), DISK_MODE_READ);
    ask(2, 3, 4);
    EXPECT_EQ(run(ReadSector, 1), 0x10) << "no hook at all";
    EXPECT_EQ(to7_SetDiskMode(2, DISK_MODE_READ_WRITE), DISK_MODE_READ) << "no write hook";

    to7_DirectReadSector = fake_read;
    hook_status = 0;
    EXPECT_EQ(run(ReadSector, 0), 0x00);
    // Byte 0 is drive 2 + track 3 + sector 4 + a count of 1, which is 10.
    EXPECT_EQ(ram[0x7000], 2 + 3 + 4 + 1);
    hook_status = 0x20;
    // The hook's status is passed on unchanged, and a value other than 0 sets the carry.
    EXPECT_EQ(run(ReadSector, 1), 0x20);

    to7_DirectWriteSector = fake_write;
    ASSERT_EQ(to7_SetDiskMode(2, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    hook_status = 0;
    EXPECT_EQ(run(WriteSector, 0), 0x00);
    // The drive stays in read-write mode, so the $01 below comes from the absent hook and not from
    // the mode.
    to7_DirectWriteSector = nullptr;
    EXPECT_EQ(run(WriteSector, 1), 0x01) << "read hook only";
    ram[DRIVE] = 2;
    EXPECT_EQ(run(FormatDrive, 1), 0x01) << "read hook only";

    // The write hook is still null, so formatting depends on its own hook only.
    to7_DirectFormatTrack = fake_format;
    formatted_ids.clear();
    ram[INTERLEAVE] = 7;
    EXPECT_EQ(run(FormatDrive, 0), 0x00);
    ASSERT_EQ(formatted_ids.size(), 40u);
    // With an interleave of 7 each number is the one before plus 7, less 16 when it passes 16: 1,
    // 8, 15, then 22 - 16 = 6. Sector 2 thus lies seven places after sector 1.
    const uint8_t order7[16] = {1, 8, 15, 6, 13, 4, 11, 2, 9, 16, 7, 14, 5, 12, 3, 10};
    for (int i = 0; i < 16; ++i) {
        // The last track is checked. Each identifier holds the track, 0, the sector number and 1.
        EXPECT_EQ(formatted_ids[39][4 * i], 39);
        EXPECT_EQ(formatted_ids[39][4 * i + 1], 0);
        EXPECT_EQ(formatted_ids[39][4 * i + 2], order7[i]);
        EXPECT_EQ(formatted_ids[39][4 * i + 3], 1);
    }
    formatted_ids.clear();
    // An interleave of 0 must still give each sector once, in plain order from 1 to 16.
    ram[INTERLEAVE] = 0;
    hook_status = 0x30;
    EXPECT_EQ(run(FormatDrive, 1), 0x30);
    ASSERT_EQ(formatted_ids.size(), 1u) << "the first failing track stops the format";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(formatted_ids[0][4 * i + 2], i + 1);
}
