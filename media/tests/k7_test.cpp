// The cassette service driven directly, as the trap calls it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "machine/error.h"
#include "machine/file.h"
#include "media/k7.h"
#include "media/tests/fixture.h"

using namespace media_test;

namespace {

// Calls the cassette service with an operation code in memory and B and CC passed by pointer, then
// checks B, the carry and the status cell. Operation 2 reads a byte, 8 writes one, 4 writes ten
// and 1 answers a status without needing a tape. All of them work on one stream, whose position
// the counter, a load or a mode change can also move, so the expected bytes depend on the order of
// calls. Tests that write successfully and compare the file call InitK7 first, because that closes
// the stream.
constexpr int OPERATION = 0x6029;
constexpr int STATUS = 0x602A;

// The tape is state outside the fixture, so InitK7 runs on both sides of each test to keep a tape
// from leaking into the next one. The first call comes after ram is built, as it writes into the
// monitor bank that ram sizes.
struct K7 : ::testing::Test {
    flat_memory ram;
    scratch_dir dir;
    int b = 0;
    int cc = 0;

    void SetUp() override { InitK7(); }
    void TearDown() override { InitK7(); }  // closes the tape before the files go

    // Runs one service call; returns the carry.
    int call(int operation, int data = 0, int carry_in = 0) {
        ram[OPERATION] = static_cast<uint8_t>(operation);
        b = data;
        // 0xA0 marks the bits that must survive. carry_in lets a test start from the opposite
        // carry, so that a service that never touches it is caught.
        cc = 0xA0 | carry_in;
        DoK7Stuff(&b, &cc);
        EXPECT_EQ(cc & 0xFE, 0xA0) << "only the carry may change";
        return cc & 1;
    }

    std::string tape(const std::string& name, std::vector<uint8_t> bytes) {
        const std::string path = dir.file(name);
        write_file(path, bytes);
        return path;
    }
};

// Neighbours differ by 7 modulo 256 and a value returns only after 256 bytes, so a byte read tells
// the position: index 200 holds 1403 mod 256 = 123, index 250 holds 217.
std::vector<uint8_t> counting(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

}  // namespace

TEST_F(K7, InitPlantsTheTrapOverTheByteRoutine) {
    // SetUp has already planted the trap, so it is spoiled first to show that this InitK7 writes
    // it again. The bank starts at 0xE000, which puts 0xF07C at index 0x107C.
    mem.mon.bank[0][0xF07C - 0xE000] = 0xAA;
    InitK7();
    EXPECT_EQ(mem.mon.bank[0][0xF07C - 0xE000], 0x02);
    // 0x39 is the 6809's RTS: the routine returns straight after the trap.
    EXPECT_EQ(mem.mon.bank[0][0xF07D - 0xE000], 0x39);
    EXPECT_STREQ(to7_GetK7Filename(), "");
    EXPECT_EQ(to7_GetK7Counter(), 0);
}

TEST_F(K7, ReadsEveryByteThenFFThenFails) {
    // The tape holds a real 0xFF before its last byte, which must not be taken for the end.
    ASSERT_EQ(to7_LoadK7(tape("t.k7", {0x10, 0x00, 0xFF, 0x7E}).c_str()), 0);
    ram[STATUS] = 0x55;
    for (int expected : {0x10, 0x00, 0xFF, 0x7E}) {
        // B starts at 0x99 and the carry set, so both must be changed by the read itself.
        EXPECT_EQ(call(0x02, 0x99, 1), 0);
        EXPECT_EQ(b, expected);
    }
    EXPECT_EQ(ram[STATUS], 0x55) << "a read leaves the status alone";
    EXPECT_EQ(call(0x02, 0x99, 1), 0) << "the first read past the end still succeeds";
    EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(call(0x02, 0x42), 1);
    EXPECT_EQ(ram[STATUS], 0x80);
    EXPECT_EQ(b, 0x42) << "a failed read leaves B alone";
    EXPECT_EQ(call(0x02), 1) << "and stays failed";
}

TEST_F(K7, HighBitsOfTheOperationAreIgnored) {
    ASSERT_EQ(to7_LoadK7(tape("t.k7", {0x31, 0x32}).c_str()), 0);
    // 0x22 and 0xE2 both act as operation 2, and 0xE1 as 1: bits 5 to 7 do not count.
    EXPECT_EQ(call(0x22), 0);
    EXPECT_EQ(b, 0x31);
    EXPECT_EQ(call(0xE2), 0);
    EXPECT_EQ(b, 0x32);
    ram[STATUS] = 0;
    EXPECT_EQ(call(0xE1, 0, 1), 0);
    EXPECT_EQ(ram[STATUS], 0x01);
}

TEST_F(K7, WithoutATape) {
    struct Case {
        int op;
        int carry;
        int status;
    };
    // Status 1 needs no tape; every transfer fails; the unserved codes answer $10.
    for (const Case c : {Case{1, 0, 0x01}, {2, 1, 0x80}, {4, 1, 0x80}, {8, 1, 0x80}, {0, 0, 0x10},
                         {3, 0, 0x10}, {5, 0, 0x10}, {7, 0, 0x10}, {9, 0, 0x10}, {16, 0, 0x10}, {31, 0, 0x10}}) {
        // No case expects status 0, and the carry goes in inverted, so neither can pass by being
        // left alone.
        ram[STATUS] = 0x00;
        EXPECT_EQ(call(c.op, 0x12, c.carry ^ 1), c.carry) << "op " << c.op;
        EXPECT_EQ(ram[STATUS], c.status) << "op " << c.op;
    }
}

TEST_F(K7, ReadOnlyTapeRefusesWrites) {
    const std::string path = tape("ro.k7", {1, 2, 3});
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    for (int op : {4, 8}) {
        ram[STATUS] = 0;
        EXPECT_EQ(call(op, 0x5A), 1);
        EXPECT_EQ(ram[STATUS], 0x80);
    }
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 2, 3}));
    // The refused writes must not have moved the position, or this read would give 2 or 3.
    EXPECT_EQ(call(2), 0) << "the tape still plays from its start";
    EXPECT_EQ(b, 1);
}

TEST_F(K7, WritesOnceOrTenTimesAndSwitchesDirection) {
    const std::string path = tape("rw.k7", {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,
                                            0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF});
    // Trace of the position: read 0, write 0x11 at 1, ten 0x22 at 2 to 11, nothing for the second
    // operation 4, read 0xAC at 12, write 0x44 at 13. C streams need a seek or flush between
    // reading and writing, so each change of direction is a case of its own.
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);

    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(b, 0xA0);
    EXPECT_EQ(call(8, 0x11, 1), 0) << "write after read";
    // Operation 4 writes only when the status is not already 0x04, so the cell is cleared to let
    // the first one through.
    ram[STATUS] = 0;
    EXPECT_EQ(call(4, 0x22, 1), 0);
    EXPECT_EQ(ram[STATUS], 0x04);
    EXPECT_EQ(call(4, 0x33, 1), 0) << "status $04 already: nothing written";
    EXPECT_EQ(call(2), 0) << "read after write";
    EXPECT_EQ(b, 0xAC);
    EXPECT_EQ(call(8, 0x44), 0);
    // The position is 14, and the counter shows whole hundreds: 14 / 100 = 0.
    EXPECT_EQ(to7_GetK7Counter(), 0);

    InitK7();  // closes the stream so everything is on disk
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0xA0, 0x11, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22,
                                                     0x22, 0x22, 0xAC, 0x44, 0xAE, 0xAF}));
}

TEST_F(K7, WritingPastTheEndGrowsTheTape) {
    const std::string path = tape("grow.k7", {0x01});
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(call(2), 0);  // $FF: the end is reached
    // The 0xFF given at the end takes no room on the tape, so the new byte lands at index 1, not
    // 2.
    EXPECT_EQ(call(8, 0x5C), 0);
    InitK7();
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x01, 0x5C}));
}

TEST_F(K7, CounterCountsHundredsOfBytes) {
    ASSERT_EQ(to7_LoadK7(tape("long.k7", counting(1000)).c_str()), 0);
    for (int i = 0; i < 250; ++i)
        call(2);
    // 250 / 100 is cut to 2, though the tape stands 50 bytes further on.
    EXPECT_EQ(to7_GetK7Counter(), 2);

    // Setting the value just read moves the tape back to the counter's mark.
    to7_SetK7Counter(2);
    call(2);
    // Index 200 holds 123. Had the call been ignored because the counter already showed 2, index
    // 250 would give 217.
    EXPECT_EQ(b, counting(1000)[200]);

    to7_SetK7Counter(3);
    call(2);
    EXPECT_EQ(b, counting(1000)[300]);

    // A read forgets the counter, so setting the same value again seeks.
    to7_SetK7Counter(3);
    call(2);
    EXPECT_EQ(b, counting(1000)[300]);

    to7_SetK7Counter(0);
    call(2);
    EXPECT_EQ(b, counting(1000)[0]);
}

// A counter that still shows 0 after a few bytes must not make Rewind a no-op.
TEST_F(K7, RewindWithinTheFirstHundredBytes) {
    ASSERT_EQ(to7_LoadK7(tape("short.k7", counting(1000)).c_str()), 0);
    for (int i = 0; i < 57; ++i)
        call(2);
    // At 57 bytes the counter cannot tell the tape from a rewound one, so setting 0 has to seek
    // whatever it shows.
    EXPECT_EQ(to7_GetK7Counter(), 0);
    to7_SetK7Counter(0);
    call(2);
    EXPECT_EQ(b, counting(1000)[0]);
}

TEST_F(K7, WritesThatDoNotFitFail) {
    const std::string path = tape("full.k7", counting(1000));
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    // 10 * 100 = 1000, exactly the length, so the next byte written would have to extend the file.
    to7_SetK7Counter(10);  // the end of the tape
    {
        // The limit equals the current size, so not even one byte fits. A byte left in a stream
        // buffer would look written, so the service has to push it out before it answers.
        file_size_limit limit(1000);
        EXPECT_EQ(call(8, 0x41), 1);
        EXPECT_EQ(ram[STATUS], 0x80);
        // Cleared so that the 0x80 below comes from operation 4 and not from the write before it.
        ram[STATUS] = 0;
        EXPECT_EQ(call(4, 0x41), 1);
        EXPECT_EQ(ram[STATUS], 0x80);
    }
    EXPECT_EQ(read_file(path), counting(1000));
}

// A FIFO would block the open, or the first read, for ever: the alarm ends
// the test instead.
TEST_F(K7, FolderFifoOrDeviceIsNoTapeAndNothingWaits) {
    ASSERT_EQ(to7_LoadK7(tape("t.k7", {0x31}).c_str()), 0);
    std::filesystem::create_directory(dir.file("folder.k7"));
    ASSERT_EQ(mkfifo(dir.file("fifo.k7").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("fifo.k7"), dir.file("link.k7"));
    // SIGALRM's default action kills the process, so a load that hangs becomes a failure after 20
    // seconds.
    alarm(20);
    for (const std::string& name : {dir.file("folder.k7"), dir.file("fifo.k7"),
                                   dir.file("link.k7"), std::string("/dev/zero")}) {
        // Both modes are tried because they open differently: on Linux a FIFO opened for reading
        // waits for a writer, while one opened for update does not, and would block at the read.
        for (const int mode : {K7_MODE_READ, K7_MODE_READ_WRITE}) {
            SCOPED_TRACE(name + (mode == K7_MODE_READ ? " read-only" : " writable"));
            to7_SetK7Mode(mode);
            EXPECT_EQ(to7_LoadK7(name.c_str()), 1);
            EXPECT_STREQ(to7_error_msg, "Erreur: ce n'est pas un fichier ordinaire.");
        }
    }
    // Without this the alarm would strike during a later test.
    alarm(0);
    to7_SetK7Mode(K7_MODE_READ);
    EXPECT_EQ(call(2), 0) << "the previous tape plays on";
    EXPECT_EQ(b, 0x31);
}

// Recording onto any file but a cassette is what a state or a mistyped name
// would do to the user's other files.
TEST_F(K7, OnlyAFileNamedAsACassetteIsRecordedOnto) {
    const std::string notes = tape("notes.txt", {0x31, 0x32});
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadK7(notes.c_str()), 0);
    // The load itself succeeds: the file can be played, but the mode drops to read-only although
    // read-write was asked for.
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    EXPECT_EQ(call(8, 0x41), 1);
    EXPECT_EQ(read_file(notes), (std::vector<uint8_t>{0x31, 0x32}));
    // The refusal is told by the mode returned, not by the 0 that a failed reopening gives.
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ);
    const std::string upper = tape("GAME.K7", {0x31});
    ASSERT_EQ(to7_LoadK7(upper.c_str()), 0);
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE) << "any case";
}

TEST_F(K7, ReloadsByItsOwnStoredName) {
    const std::string path = tape("r.k7", {0x31, 0x32});
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    call(2);
    // The argument is the pointer the service itself handed out, so the load must not spoil that
    // name while it still needs it.
    ASSERT_EQ(to7_LoadK7(to7_GetK7Filename()), 0);
    EXPECT_EQ(std::string(to7_GetK7Filename()), path);
    call(2);
    EXPECT_EQ(b, 0x31) << "a reloaded tape starts again";
}

TEST_F(K7, RewindAfterTheEndReadsAgain) {
    ASSERT_EQ(to7_LoadK7(tape("t.k7", {0x61}).c_str()), 0);
    call(2);
    call(2);
    // The single byte, then 0xFF, and the third read fails.
    EXPECT_EQ(call(2), 1);
    // The counter has shown 0 all along, yet this must both seek and clear the end state.
    to7_SetK7Counter(0);
    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(b, 0x61);
}

// A stream that cannot be read ends like a tape run out, instead of giving
// $FF for ever. Reading this process's own memory at address 0 is an I/O error.
TEST_F(K7, UnreadableTapeEndsLikeTheEndOfTheImage) {
    // Linux reports this as an ordinary file, so it passes the load's check and fails only when
    // read.
    ASSERT_EQ(to7_LoadK7("/proc/self/mem"), 0);
    EXPECT_EQ(call(2, 0x42), 0);
    EXPECT_EQ(b, 0xFF);
    ram[STATUS] = 0;
    EXPECT_EQ(call(2, 0x42), 1);
    EXPECT_EQ(ram[STATUS], 0x80);
    EXPECT_EQ(b, 0x42);
}

TEST_F(K7, FailedLoadKeepsThePreviousTapePlaying) {
    ASSERT_EQ(to7_LoadK7(tape("a.k7", {0x0A, 0x0B, 0x0C}).c_str()), 0);
    call(2);
    // Emptied so that the message compared below must come from this load.
    std::strcpy(to7_error_msg, "");
    EXPECT_EQ(to7_LoadK7(dir.file("missing.k7").c_str()), 1);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
    EXPECT_EQ(std::string(to7_GetK7Filename()), dir.file("a.k7"));
    // The first tape keeps its position too: 0x0B is its second byte.
    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(b, 0x0B);
}

TEST_F(K7, LoadingRewindsAndReplaces) {
    ASSERT_EQ(to7_LoadK7(tape("a.k7", {0x0A, 0x0B}).c_str()), 0);
    call(2);
    const std::string second = tape("b.k7", {0x1A, 0x1B});
    ASSERT_EQ(to7_LoadK7(second.c_str()), 0);
    EXPECT_EQ(std::string(to7_GetK7Filename()), second);
    call(2);
    EXPECT_EQ(b, 0x1A);
}

TEST_F(K7, ModeChanges) {
    // Without a tape the mode is only stored; a tape then opens in it.
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    const std::string path = tape("m.k7", {0x01, 0x02});
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    // Overwrites index 0, since neither the load nor setting the same mode has moved the tape from
    // its start.
    EXPECT_EQ(call(8, 0x77), 0);

    // Moves on to index 2, so that the return to the start below can be seen.
    call(2);
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ), K7_MODE_READ);
    EXPECT_EQ(call(2), 0) << "the reopened tape is back at its start";
    EXPECT_EQ(b, 0x77);
    EXPECT_EQ(call(8, 0x78), 1);

    // A tape that vanished cannot be reopened: mode and stream stay.
    std::filesystem::remove(path);
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), 0);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
    // On POSIX an open stream outlives the removal of its file, so the old one can go on from
    // index 1.
    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(b, 0x02);
}

TEST_F(K7, UpdateRefusedFallsBackToReadOnly) {
    // A file without write permission, or failing that (root ignores
    // permissions) a read-only kernel attribute, which refuses root too.
    std::string path = tape("not-writable.k7", {0x31});
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // Each pass moves on to the next candidate only if the current one opens for update. The last
    // one is left for the check after the loop.
    for (const char* attribute : {"/sys/kernel/notes", "/sys/devices/system/cpu/online"}) {
        if (to7_file f = to7_open(path.c_str(), "rb+"))
            path = attribute;
    }
    if (to7_file f = to7_open(path.c_str(), "rb+"))
        GTEST_SKIP() << "every candidate opens for update here";
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    EXPECT_EQ(call(8, 0x01), 1) << "loaded read-only";
    // The tape stays loaded, and the answer is the mode really in force, not the one asked for.
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ);
}

TEST_F(K7, LongNameIsCutWhenStoredButOpensInFull) {
    std::filesystem::path deep = dir.path();
    // Four folders of 40 letters and their slashes make 164 characters, past the 128 kept, while
    // no single name nears the file system's limit.
    for (int i = 0; i < 4; ++i)
        deep /= std::string(40, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::string path = (deep / "tape.k7").string();
    ASSERT_GT(path.size(), 128u);
    write_file(path, {0x3C, 0x3D});

    ASSERT_EQ(to7_LoadK7(path.c_str()), 0);
    EXPECT_EQ(std::string(to7_GetK7Filename()), path.substr(0, 128));
    EXPECT_EQ(call(2), 0);
    EXPECT_EQ(b, 0x3C);
    // Reopening for the mode change uses the full name too.
    EXPECT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    // The mode change has reopened the tape at its start, so this replaces the 0x3C just read.
    EXPECT_EQ(call(8, 0x4D), 0);
    InitK7();
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x4D, 0x3D}));
}
