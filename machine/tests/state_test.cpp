// Saved states on a running program: resuming gives the very same machine,
// and every refused state leaves the machine exactly as it was.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "machine/crc32.h"
#include "machine/keyboard.h"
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
        {"other version", [](bytes b) { b[8] = 2; return b; }, "Erreur: \xE9tat d'une autre version de l'\xE9mulateur."},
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
