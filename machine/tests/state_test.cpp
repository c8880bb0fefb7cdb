// Saved states on a running program: resuming gives the very same machine,
// and every refused state leaves the machine exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "machine/crc32.h"
#include "machine/keyboard.h"
#include "machine/registers.h"
#include "machine/video.h"
#include "media/disk.h"
#include "media/k7.h"
#include "media/state.h"
#include "media/tests/sap_fixture.h"
#include "machine/tests/folder.h"

namespace machine_test {
namespace {

using bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr size_t kHeader = 16;  // magic, version, length
constexpr int kCountAddress = 0x6100;

std::vector<uint16_t> picture() { return {std::begin(to7_vram), std::end(to7_vram)}; }

// A state with `edit` applied to its contents and its CRC made right again,
// so that only the edited value can be what is refused.
bytes with_contents(bytes state, const std::function<void(bytes&)>& edit) {
    bytes contents(state.begin() + kHeader, state.end() - 4);
    edit(contents);
    bytes out(state.begin(), state.begin() + kHeader);
    const uint32_t length = static_cast<uint32_t>(contents.size());
    for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<uint8_t>(length >> (8 * i));
    for (const uint8_t c : contents) out.push_back(c);
    const uint32_t crc = to7_Crc32(contents.data(), contents.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return out;
}

// `state` naming `to` wherever it named `from`, a name of the same length.
bytes renamed(const bytes& state, const std::string& from, const std::string& to) {
    return with_contents(state, [&](bytes& c) {
        for (auto at = c.begin(); (at = std::search(at, c.end(), from.begin(), from.end())) != c.end();)
            at = std::copy(to.begin(), to.end(), at);
    });
}

class State : public machine_test {
protected:
    std::vector<uint8_t> rom() override { return fixture("machine_state.rom"); }

    // The tape operation of the trap: 2 reads a byte into B, carry on failure.
    static int read_tape(bool* failed) {
        to7_mc6809_interface.StoreByte(0x6029, 2);
        int b = 0, cc = 0;
        DoK7Stuff(&b, &cc);
        *failed = cc & 1;
        return b;
    }

    static void write_tape(bool* failed, int value) {
        to7_mc6809_interface.StoreByte(0x6029, 8);
        int b = value, cc = 0;
        DoK7Stuff(&b, &cc);
        *failed = cc & 1;
    }

    // A disk service as the controller ROM calls it, on drive 0, track 2,
    // sector 3, buffer $6200: the status it leaves.
    static int disk_service(void (*service)(MC6809_REGS*)) {
        for (const auto& [address, value] : {std::pair{0x6048, 0}, {0x6049, 0}, {0x604B, 2}, {0x604C, 3},
                                             {0x604D, 7}, {0x604F, 0x62}, {0x6050, 0}})
            to7_mc6809_interface.StoreByte(address, value);
        MC6809_REGS regs{};
        service(&regs);
        return to7_mc6809_interface.LoadByte(0x604E);
    }

    // Decoding `state` is refused with `message` and changes nothing.
    void expect_refused(const bytes& state, const std::string& message, const char* what) {
        const bytes before = to7_EncodeState();
        const auto screen = picture();
        EXPECT_EQ(to7_DecodeState(state.data(), state.size()), 0) << what;
        EXPECT_EQ(std::string(to7_error_msg), message) << what;
        EXPECT_EQ(to7_EncodeState(), before) << what << ": the machine changed";
        EXPECT_EQ(picture(), screen) << what << ": the picture changed";
    }
};

TEST_F(State, ResumesExactlyWhereItWasSaved) {
    run_frames(7);
    to7_HandleKeyPress(45, 1);  // F
    to7_HandleKeyPress(38, 1);  // SHIFT
    to7_HandleKeyPress(TO7_KEY_JOY_LEFT, 1);
    to7_HandleMouseMotion(123, 45);
    run_frames(1);
    ASSERT_GT(peek(kCountAddress), 0) << "the timer interrupts";
    const bytes saved = to7_EncodeState();
    const auto saved_picture = picture();

    run_frames(5);
    to7_HandleKeyPress(45, 0);
    run_frames(5);
    const bytes later = to7_EncodeState();
    const auto later_picture = picture();

    // Something else meanwhile: the state must replace all of it.
    to7_HandleKeyPress(TO7_KEY_JOY_FIRE, 1);
    to7_HandleKeyPress(50, 1);
    run_frames(3);
    for (int a = 0x4000; a < 0x6000; ++a) write(a, 0x55);

    ASSERT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;
    EXPECT_EQ(picture(), saved_picture) << "the picture is right at once";
    EXPECT_EQ(to7_EncodeState(), saved);
    EXPECT_EQ(mouse_x, 123);
    run_frames(5);
    to7_HandleKeyPress(45, 0);
    run_frames(5);
    EXPECT_EQ(to7_EncodeState(), later) << "the same following frames";
    EXPECT_EQ(picture(), later_picture);
}

TEST_F(State, FileSavedLoadedAndSavedAgainIsTheSameAndNothingIsLeftBeside) {
    run_frames(3);
    const std::string first = dir.file("a.sta").string(), second = dir.file("b.sta").string();
    ASSERT_EQ(to7_SaveState(first.c_str()), 1) << to7_error_msg;
    run_frames(4);
    ASSERT_EQ(to7_LoadState(first.c_str()), 1) << to7_error_msg;
    ASSERT_EQ(to7_SaveState(second.c_str()), 1) << to7_error_msg;
    EXPECT_EQ(read_file(first), read_file(second));
    // Saving over an old state replaces it.
    run_frames(1);
    ASSERT_EQ(to7_SaveState(first.c_str()), 1);
    EXPECT_NE(read_file(first), read_file(second));
    std::vector<std::string> names;
    for (const std::string& name : test_folder::entries(dir.file(""))) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.sta", "b.sta", "to770.rom"}));

    EXPECT_EQ(to7_LoadState(dir.file("none.sta").c_str()), 0);
    EXPECT_EQ(std::string(to7_error_msg), "Erreur: impossible de trouver " + dir.file("none.sta").string());
    EXPECT_EQ(to7_SaveState(dir.file("no/such/folder.sta").c_str()), 0);
    EXPECT_STREQ(to7_error_msg, "Erreur: ouverture impossible.");
}

TEST_F(State, DamagedOrForeignStatesAreRefusedAndChangeNothing) {
    run_frames(2);
    const bytes good = to7_EncodeState();
    run_frames(3);
    const std::string damaged = "Erreur: \xE9tat endommag\xE9.";
    // Offsets in the contents: the screen page, the IRQ line, a held-key flag.
    constexpr size_t kIrq = 38, kScreenPage = 48, kFirstHeldKey = 103;
    struct Case {
        const char* what;
        std::function<bytes(bytes)> make;
        std::string message;
    };
    const Case cases[] = {
        {"empty", [](bytes) { return bytes{}; }, "Erreur: ce fichier n'est pas un \xE9tat de la machine."},
        {"other magic", [](bytes b) { b[3] = 'X'; return b; }, "Erreur: ce fichier n'est pas un \xE9tat de la machine."},
        {"the version before", [](bytes b) { b[8] = static_cast<uint8_t>(TO7_STATE_VERSION - 1); return b; }, "Erreur: \xE9tat d'une autre version de l'\xE9mulateur."},
        {"the version after", [](bytes b) { b[8] = static_cast<uint8_t>(TO7_STATE_VERSION + 1); return b; }, "Erreur: \xE9tat d'une autre version de l'\xE9mulateur."},
        {"header only", [](bytes b) { b.resize(14); return b; }, damaged},
        {"truncated", [](bytes b) { b.pop_back(); return b; }, damaged},
        {"longer", [](bytes b) { b.push_back(0); return b; }, damaged},
        {"damaged byte", [](bytes b) { b[b.size() / 2] ^= 0x10; return b; }, damaged},
        {"damaged CRC", [](bytes b) { b.back() ^= 1; return b; }, damaged},
        {"length and CRC right, contents short",
         [](bytes b) { return with_contents(b, [](bytes& c) { c.pop_back(); }); }, damaged},
        {"screen page 2", [](bytes b) { return with_contents(b, [](bytes& c) { c[kScreenPage] = 2; }); }, damaged},
        {"IRQ line 2", [](bytes b) { return with_contents(b, [](bytes& c) { c[kIrq] = 2; }); }, damaged},
        {"key flag 7", [](bytes b) { return with_contents(b, [](bytes& c) { c[kFirstHeldKey] = 7; }); }, damaged},
        {"other system ROM", [](bytes b) { return with_contents(b, [](bytes& c) { c[0] ^= 1; }); },
         "Erreur: \xE9tat fait avec d'autres fichiers ROM."},
        {"other cartridge", [](bytes b) { return with_contents(b, [](bytes& c) { c[4] ^= 1; }); },
         "Erreur: \xE9tat fait avec d'autres fichiers ROM."},
    };
    for (const Case& c : cases) expect_refused(c.make(good), c.message, c.what);
    // The unedited state still loads: the edits alone were refused.
    EXPECT_EQ(to7_DecodeState(good.data(), good.size()), 1) << to7_error_msg;
}

TEST_F(State, MachineBuiltFromOtherRomsOrWithACartridgeRefusesTheState) {
    run_frames(2);
    const bytes saved = to7_EncodeState();

    to7_Exit();
    bytes other = fixture("machine_state.rom");
    other[100] ^= 0xFF;  // a byte the program never runs
    write_file(dir.file("to770.rom"), other);
    ASSERT_EQ(to7_Init(DISK_CTRL_NONE), 1);
    to7_ColdReset();
    run_frames(2);
    expect_refused(saved, "Erreur: \xE9tat fait avec d'autres fichiers ROM.", "other ROM");

    to7_Exit();
    write_file(dir.file("to770.rom"), fixture("machine_state.rom"));
    ASSERT_EQ(to7_Init(DISK_CTRL_NONE), 1);
    bytes cart(4096, 0);
    std::memcpy(cart.data(), "GAME ", 5);
    write_file(dir.file("game.m7"), cart);
    ASSERT_EQ(to7_LoadMemo7(dir.file("game.m7").c_str()), 2);
    to7_ColdReset();
    expect_refused(saved, "Erreur: \xE9tat fait avec d'autres fichiers ROM.", "with a cartridge");
}

TEST_F(State, TapeComesBackByNameAndPlaceEvenAtItsEnd) {
    bytes tape(300);
    for (size_t i = 0; i < tape.size(); ++i) tape[i] = static_cast<uint8_t>(i * 7);
    write_file(dir.file("t.k7"), tape);
    ASSERT_EQ(to7_LoadK7(dir.file("t.k7").c_str()), 0);
    bool failed = false;
    for (int i = 0; i < 250; ++i) read_tape(&failed);
    const bytes middle = to7_EncodeState();
    EXPECT_EQ(read_tape(&failed), tape[250]);
    to7_LoadK7(dir.file("t.k7").c_str());  // rewound meanwhile
    ASSERT_EQ(to7_DecodeState(middle.data(), middle.size()), 1) << to7_error_msg;
    EXPECT_EQ(read_tape(&failed), tape[250]);
    EXPECT_EQ(to7_GetK7Counter(), 2);

    // Past the end the first read succeeds with $FF and the next one fails;
    // a state saved between the two fails the next read as well.
    while (!failed) read_tape(&failed);
    write_file(dir.file("u.k7"), {1, 2});
    ASSERT_EQ(to7_LoadK7(dir.file("u.k7").c_str()), 0);
    read_tape(&failed);
    read_tape(&failed);
    EXPECT_EQ(read_tape(&failed), 0xFF);
    EXPECT_FALSE(failed);
    const bytes at_end = to7_EncodeState();
    ASSERT_EQ(to7_DecodeState(at_end.data(), at_end.size()), 1) << to7_error_msg;
    read_tape(&failed);
    EXPECT_TRUE(failed);
    EXPECT_STREQ(to7_GetK7Filename(), dir.file("u.k7").c_str());
}

// Offsets in the contents of the processor's clock and of the frame target.
constexpr size_t kClock = 22, kTarget = 39;

uint64_t get64(const bytes& c, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{c[at + i]} << (8 * i);
    return v;
}

void put64(bytes& c, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) c[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A target far ahead would keep the first frame running for ages.
TEST_F(State, FrameTargetMoreThanAFrameFromTheClockIsRefused) {
    run_frames(2);
    const bytes good = to7_EncodeState();
    const bytes contents(good.begin() + kHeader, good.end() - 4);
    ASSERT_EQ(get64(contents, kTarget), mb.target_clock) << "the offsets of the file's fields";
    const uint64_t clock = get64(contents, kClock);
    const auto with_target = [&](uint64_t target) {
        return with_contents(good, [&](bytes& c) { put64(c, kTarget, target); });
    };
    const std::string damaged = "Erreur: \xE9tat endommag\xE9.";
    expect_refused(with_target(clock + TO7_CYCLES_PER_FRAME + 1), damaged, "a frame and a cycle ahead");
    expect_refused(with_target(clock + (uint64_t{1} << 40)), damaged, "far ahead");
    expect_refused(with_target(clock - TO7_CYCLES_PER_FRAME - 1), damaged, "a frame and a cycle behind");
    const bytes ahead = with_target(clock + TO7_CYCLES_PER_FRAME);
    ASSERT_EQ(to7_DecodeState(ahead.data(), ahead.size()), 1) << "one frame ahead: " << to7_error_msg;
    run_frames(1);
    EXPECT_EQ(mb.target_clock, clock + 2 * TO7_CYCLES_PER_FRAME);
}

// A state is a file people exchange: whatever it says, the images it names
// pass the checks of loading them by hand, and are written to only where
// loading them by hand now would write.
TEST_F(State, ImagesItNamesAreCheckedAsByHandAndWrittenOnlyWhereTheSettingAllows) {
    const std::string sap = dir.file("image.sap"), k7 = dir.file("tape_1.k7"), notes = dir.file("notes.txt");
    const bytes image = media_test::full_image(), text = {'e', 'c', 'h', 'o', ' ', 'h', 'i', '\n'};
    write_file(sap, image);
    write_file(k7, {1, 2, 3});
    write_file(notes, text);
    // Saved with the drive and the recorder both writable.
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadDisk(0, sap.c_str()), 0);
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    ASSERT_EQ(to7_LoadK7(k7.c_str()), 0);
    ASSERT_EQ(to7_GetK7Mode(), K7_MODE_READ_WRITE);
    const bytes saved = to7_EncodeState();

    // A text file of the user's named as the disk: refused, as by hand.
    expect_refused(renamed(saved, sap, notes), "Erreur: mauvais format de fichier. " + notes, "a text file as a disk");
    // ... and as the tape, the setting allowing recording: read-only all
    // the same, for only a .k7 is recorded onto.
    const bytes text_tape = renamed(saved, k7, notes);
    ASSERT_EQ(to7_DecodeState(text_tape.data(), text_tape.size()), 1) << to7_error_msg;
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    bool failed = false;
    write_tape(&failed, 'x');
    EXPECT_TRUE(failed);
    EXPECT_EQ(read_file(notes), text);

    // The setting now read-only for both: the state may not make them writable.
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ), DISK_MODE_READ);
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ), K7_MODE_READ);
    ASSERT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;
    EXPECT_EQ(to7_GetK7Mode(), K7_MODE_READ);
    write_tape(&failed, 'x');
    EXPECT_TRUE(failed) << "no byte appended";
    EXPECT_EQ(disk_service(WriteSector), 0x01) << "write-protected";
    EXPECT_EQ(disk_service(FormatDrive), 0x01) << "write-protected";
    EXPECT_EQ(read_file(sap), image);
    EXPECT_EQ(read_file(k7), (bytes{1, 2, 3}));

    // Both writable again: the same state writes, which shows the checks
    // above were what stopped it.
    ASSERT_EQ(to7_SetDiskMode(0, DISK_MODE_READ_WRITE), DISK_MODE_READ_WRITE);
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    ASSERT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;
    EXPECT_EQ(disk_service(WriteSector), 0x00);
    EXPECT_NE(read_file(sap), image);
    write_tape(&failed, 'x');
    EXPECT_FALSE(failed);
}

// A FIFO would block the open, or the first read, for ever: the alarm ends
// the test instead.
TEST_F(State, FifoFolderOrDeviceNamedAsAnImageIsRefusedAtOnce) {
    const std::string sap = dir.file("disk.sap"), k7 = dir.file("tape.k7");
    write_file(sap, media_test::full_image());
    write_file(k7, {1, 2, 3});
    ASSERT_EQ(to7_LoadDisk(1, sap.c_str()), 0);
    ASSERT_EQ(to7_LoadK7(k7.c_str()), 0);
    const bytes saved = to7_EncodeState();
    // Names of the same lengths as the disk's and the tape's.
    ASSERT_EQ(mkfifo(dir.file("fifo.sap").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.k7").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("fold.sap"));
    std::filesystem::create_directory(dir.file("fold.k7"));
    const std::string not_a_file = "Erreur: ce n'est pas un fichier ordinaire. ";
    alarm(20);
    for (const char* kind : {"fifo", "fold"}) {
        const std::string as_disk = dir.file(std::string(kind) + ".sap"), as_tape = dir.file(std::string(kind) + ".k7");
        expect_refused(renamed(saved, sap, as_disk), not_a_file + as_disk, as_disk.c_str());
        expect_refused(renamed(saved, k7, as_tape), not_a_file + as_tape, as_tape.c_str());
    }
    alarm(0);
    EXPECT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;
}

// Only what recording can change may differ: a tape that was read-only when
// the state was saved must be the very same, length and contents.
TEST_F(State, ReadOnlyTapeMustBeTheOneTheStateWasSavedWith) {
    const std::string k7 = dir.file("t.k7");
    write_file(k7, {1, 2, 3, 4});
    ASSERT_EQ(to7_LoadK7(k7.c_str()), 0);
    const bytes saved = to7_EncodeState();
    const std::string other = "Erreur: ce n'est plus la cassette de l'\xE9tat. " + k7;
    write_file(k7, {1, 2, 3, 5});
    expect_refused(saved, other, "a byte changed");
    write_file(k7, {1, 2, 3, 4, 0});
    expect_refused(saved, other, "longer");
    write_file(k7, {1, 2, 3, 4});
    EXPECT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;

    // Recorded onto since: a writable tape may have changed.
    ASSERT_EQ(to7_SetK7Mode(K7_MODE_READ_WRITE), K7_MODE_READ_WRITE);
    const bytes writable = to7_EncodeState();
    bool failed = false;
    write_tape(&failed, 9);
    ASSERT_FALSE(failed);
    EXPECT_EQ(to7_DecodeState(writable.data(), writable.size()), 1) << to7_error_msg;
}

TEST_F(State, ImageNamedInTheStateMustOpen) {
    write_file(dir.file("t.k7"), {1, 2, 3});
    write_file(dir.file("d.sap"), media_test::full_image());
    ASSERT_EQ(to7_LoadK7(dir.file("t.k7").c_str()), 0);
    ASSERT_EQ(to7_LoadDisk(1, dir.file("d.sap").c_str()), 0);
    const bytes saved = to7_EncodeState();

    fs::rename(dir.file("d.sap"), dir.file("moved.sap"));
    expect_refused(saved, "Erreur: impossible de trouver " + dir.file("d.sap").string(), "disk gone");
    fs::rename(dir.file("moved.sap"), dir.file("d.sap"));
    fs::remove(dir.file("t.k7"));
    expect_refused(saved, "Erreur: impossible de trouver " + dir.file("t.k7").string(), "tape gone");

    // Back in place, it loads, and a state without media empties the drives.
    write_file(dir.file("t.k7"), {1, 2, 3});
    ASSERT_EQ(to7_DecodeState(saved.data(), saved.size()), 1) << to7_error_msg;
    EXPECT_STREQ(to7_GetDiskFilename(1), dir.file("d.sap").c_str());
}

}  // namespace
}  // namespace machine_test
