// The save-name rule, the settings file and the program loaders, on a
// machine built from an idle test ROM in a scratch home folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "controls/kbd.h"
#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "machine/tests/fixture.h"
#include "media/disk.h"
#include "media/k7.h"
#include "media/tests/sap_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    // Opened in binary so that the text compares byte for byte. A file that cannot be opened gives
    // an empty string rather than an error, so a comparison with expected text still fails.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the whole text is in the file
// before the next line loads it. An existing file is replaced.
void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

void put_file(const fs::path& p, const std::vector<uint8_t>& data) { ::machine_test::write_file(p, data); }

// A scratch home with the folders the front end expects, and a machine.
class Frontend : public machine_test::machine_test {
protected:
    // The order matters: the base fixture provides the scratch folder that dir names, and the home
    // folder is set to the current directory so that files written through dir are the ones the
    // front end finds.
    void SetUp() override {
        machine_test::SetUp();
        for (const char* d : {"set", "kbd", "k7", "disk", "memo7"})
            fs::create_directory(dir.file(d));
        // Each image is zeros with a label at its start. cartridge() compares the three characters
        // after the blank, so these two read as "ONE" and "128".
        for (auto [name, label] : {std::pair{"basic.m7", "X ONE"}, {"basic128.m7", "X 128"}}) {
            std::vector<uint8_t> image(16384, 0);
            std::memcpy(image.data(), label, std::strlen(label));
            put_file(dir.file("memo7") / name, image);
        }
        // THOM is one global shared by all the tests. It is wiped first, since wiping it later
        // would also lose the home folder and the defaults set below.
        THOM = {};
        std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", fs::current_path().c_str());
        thom_default_settings();
        reset_save_name();
        // Set after the defaults, so that a test starts from BASIC 128 and a cassette's change to
        // BASIC 1.0 shows as 1 becoming 0.
        THOM.thom_basic_128 = 1;
        // The key mapping is a global outside THOM, so wiping THOM does not undo what an earlier
        // test mapped.
        psp_kbd_reset_mapping();
    }
    // The cartridges are told apart by their labels, the text after the first blank.
    std::string cartridge() const { return std::string(to7_GetMemo7Label()).substr(0, 3); }
};

// The folder goes first, then a "sav_" prefix in either case together with a final underscore and
// number. Both must be there: "sav_Game" stays whole. So does "sav_Game_7", as 7 is not taken for
// such a number while 2, 3 and 5 are. When nothing is left, as in "sav__5", the name is "default".
TEST(SaveName, Rule) {
    // Longer than a save name may be: 300 characters go in and the first 255 are kept.
    const std::string long_name(300, 'x');
    struct Case {
        std::string path, name;
    } cases[] = {
        {"/x/k7/sav_Dungeon_2", "Dungeon"},
        {"SAV_My_Game_3", "My_Game"},
        {"sav_Game_7", "sav_Game_7"},
        {"sav_Game", "sav_Game"},
        {"Game", "Game"},
        {"/x/", "default"},
        {"", "default"},
        {"sav__5", "default"},
        {long_name, long_name.substr(0, 255)},
    };
    for (const Case& c : cases) {
        update_save_name(c.path.c_str());
        EXPECT_EQ(std::string(THOM.save_name), c.name) << c.path;
    }
}

TEST_F(Frontend, SettingsFileReadingRules) {
    struct Case {
        const char* text;
        // A pointer to a member lets each row name the setting it checks, read below as
        // THOM.*c.field.
        int THOM_t::*field;
        int expected;
    } cases[] = {
        {"THOM_SND_ENABLE=0\n", &THOM_t::thom_snd_enable, 0},
        {"thom_snd_enable = 0\n", &THOM_t::thom_snd_enable, 1},
        {"#thom_snd_enable=0\n", &THOM_t::thom_snd_enable, 1},
        {"psp_cpu_clock=abc\n", &THOM_t::psp_cpu_clock, 0},
        {"psp_cpu_clock=  -120x\r\n", &THOM_t::psp_cpu_clock, -120},
        {"thom_view_fps=1\nthom_view_fps=0\n", &THOM_t::thom_view_fps, 0},
        {"thom_speed_limiter=3\n", &THOM_t::thom_speed_limiter, 3},
        {"thom_speed_limiter=-5\n", &THOM_t::thom_speed_limiter, 0},
        {"thom_speed_limiter=99999999999\n", &THOM_t::thom_speed_limiter, 60},
        {"psp_skip_max_frame=99\n", &THOM_t::psp_skip_max_frame, 25},
        {"psp_active_joystick=1\n", &THOM_t::psp_active_joystick, 1},
    };
    for (const Case& c : cases) {
        // The defaults come back before each row, so an ignored line shows as the default:
        // "thom_snd_enable = 0" leaves 1, because the blank before the sign makes it another name.
        // Numbers are read up to the first character that does not fit, so "  -120x" gives -120
        // and "abc" gives 0. Values out of range are brought to the nearest limit: 99999999999
        // becomes 60, -5 becomes 0.
        thom_default_settings();
        write_text(dir.file("set") / "x.set", c.text);
        // The result tells whether the file could be read, not whether a line was understood: the
        // rows whose line is ignored return 0 as well.
        EXPECT_EQ(thom_load_file_settings((dir.file("set") / "x.set").c_str()), 0) << c.text;
        EXPECT_EQ(THOM.*c.field, c.expected) << c.text;
    }
    EXPECT_EQ(thom_load_file_settings((dir.file("set") / "none.set").c_str()), 1);
    // A FIFO would wait for a writer for ever: it is no settings file.
    ASSERT_EQ(mkfifo((dir.file("set") / "pipe.set").c_str(), 0600), 0);
    EXPECT_EQ(thom_load_file_settings((dir.file("set") / "pipe.set").c_str()), 1);
}

// Binary junk (NULs, bytes above $7F, lone carriage returns, lines longer
// than a piece) is read past; a good line after it still counts.
TEST_F(Frontend, BinaryJunkInASettingsFileIsReadPast) {
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string junk(8192, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    // The line feed after the junk ends its last line. Without it the setting would be the tail of
    // that line and not a line of its own.
    write_text(dir.file("set") / "junk.set", junk + "\nthom_view_fps=1\n");
    thom_default_settings();
    EXPECT_EQ(thom_load_file_settings((dir.file("set") / "junk.set").c_str()), 0);
    EXPECT_EQ(THOM.thom_view_fps, 1);
}

// A long comment's tail is no setting: the rest of a line past 511
// characters is skipped, and the next line still counts.
TEST_F(Frontend, TheTailOfAnOverLongLineIsNoSetting) {
    // The "#" and 510 letters make exactly 511 characters, so a reader that takes a line in pieces
    // of that size finds "thom_k7_writable=1" at the start of the next piece, where it looks like
    // a setting.
    write_text(dir.file("set") / "long.set", "#" + std::string(510, 'x') + "thom_k7_writable=1\nthom_view_fps=1\n");
    thom_default_settings();
    EXPECT_EQ(thom_load_file_settings((dir.file("set") / "long.set").c_str()), 0);
    EXPECT_EQ(THOM.thom_k7_writable, 0);
    EXPECT_EQ(THOM.thom_view_fps, 1);
}

TEST_F(Frontend, SettingsFileNamesTheBasicVersionWithoutApplyingIt) {
    // The cartridge is loaded by hand, since SetUp only sets the field that names the BASIC.
    to7_LoadMemo7((dir.file("memo7") / "basic128.m7").c_str());
    write_text(dir.file("set") / "x.set", "thom_basic_128=0\nthom_view_fps=1\n");
    ASSERT_EQ(thom_load_file_settings((dir.file("set") / "x.set").c_str()), 0);
    // The version the file asks for is kept apart from THOM: here it is 0 while
    // THOM.thom_basic_128 stays 1.
    EXPECT_EQ(thom_settings_file_basic(), 0);
    EXPECT_EQ(THOM.thom_view_fps, 1);
    EXPECT_EQ(THOM.thom_basic_128, 1) << "a cartridge to change is the settings menu's, on Select";
    EXPECT_EQ(cartridge(), "128");
    write_text(dir.file("set") / "y.set", "thom_view_fps=0\n");
    ASSERT_EQ(thom_load_file_settings((dir.file("set") / "y.set").c_str()), 0);
    // The answer belongs to the latest file read: the 0 from x.set must not carry over to y.set.
    EXPECT_EQ(thom_settings_file_basic(), -1) << "a file that names none";
}

TEST_F(Frontend, SavedSettingsReadBackWhole) {
    // The three values differ from the defaults (35 against 50, 4 and 1 against 0), so a setting
    // that is not saved or not read back shows.
    THOM.thom_speed_limiter = 35;
    THOM.psp_skip_max_frame = 4;
    THOM.psp_active_joystick = 1;
    ASSERT_EQ(thom_save_settings(), 0);
    const std::string text = slurp(dir.file("set") / "default.set");
    // The whole text is compared, so adding, removing or reordering a saved setting means changing
    // this string too.
    EXPECT_EQ(text,
              "psp_cpu_clock=200\npsp_joystick_cursor=0\npsp_skip_max_frame=4\nthom_snd_enable=1\n"
              "thom_render_mode=0\nthom_speed_limiter=35\nthom_view_fps=0\npsp_active_joystick=1\n"
              "thom_basic_128=1\n");
    thom_default_settings();
    // Set by hand so that the 4 expected below can only come from the file.
    THOM.psp_skip_max_frame = 0;
    thom_load_settings();
    EXPECT_EQ(THOM.thom_speed_limiter, 35);
    EXPECT_EQ(THOM.psp_skip_max_frame, 4);
}

TEST_F(Frontend, FailedSaveKeepsThePreviousFile) {
    write_text(dir.file("set") / "default.set", "thom_view_fps=1\n");
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Twenty bytes are fewer than the settings text needs, so the save fails part way. Only the
    // soft limit is lowered, which lets the process raise it again afterwards.
    small.rlim_cur = 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = thom_save_settings();
    // The limit holds for the whole process, so it is lifted before any check that might write
    // output of its own.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slurp(dir.file("set") / "default.set"), "thom_view_fps=1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("set")), {}), 1) << "no temporary file left";

    fs::remove_all(dir.file("set"));
    EXPECT_EQ(thom_save_settings(), 1) << "no set folder";
    std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", std::string(250, 'h').c_str());
    EXPECT_EQ(thom_save_settings(), 1) << "a path that does not fit is refused, not cut";
}

TEST_F(Frontend, CassetteLoadTakesTheProgramsFilesAndBasic10) {
    put_file(dir.file("k7") / "sav_Dungeon_2.k7", {0x42, 0x43});
    write_text(dir.file("kbd") / "Dungeon.kbd", "A=67\n");
    write_text(dir.file("set") / "Dungeon.set", "thom_view_fps=1\n");
    // The key and settings files are looked up by the save name, so "sav_Dungeon_2.k7" takes
    // Dungeon.kbd and Dungeon.set.
    ASSERT_EQ(thom_load_k7((dir.file("k7") / "sav_Dungeon_2.k7").c_str(), 0), 0);
    EXPECT_STREQ(THOM.save_name, "Dungeon");
    EXPECT_EQ(THOM.thom_media, 0);
    EXPECT_EQ(THOM.thom_basic_128, 0);
    EXPECT_EQ(cartridge(), "ONE");
    EXPECT_EQ(psp_kbd_mapping[7], 67) << "A maps to RETURN";
    EXPECT_EQ(THOM.thom_view_fps, 1);
}

TEST_F(Frontend, AProgramWithoutFilesOfItsOwnStartsFromTheDefaults) {
    for (const char* name : {"a.k7", "b.k7", "c.k7"})
        put_file(dir.file("k7") / name, {0x42, 0x43});
    write_text(dir.file("kbd") / "a.kbd", "A=67\n");
    write_text(dir.file("set") / "a.set", "psp_active_joystick=1\npsp_skip_max_frame=3\nthom_speed_limiter=25\n");
    // Loading a.k7 first puts values other than the defaults in place; the load of b.k7 then has
    // something to undo.
    ASSERT_EQ(thom_load_k7((dir.file("k7") / "a.k7").c_str(), 0), 0);
    ASSERT_EQ(psp_kbd_mapping[7], 67);
    ASSERT_EQ(THOM.psp_active_joystick, 1);

    ASSERT_EQ(thom_load_k7((dir.file("k7") / "b.k7").c_str(), 0), 0);
    EXPECT_STREQ(THOM.save_name, "b");
    EXPECT_EQ(psp_kbd_mapping[7], 66) << "A is SPACE again";
    EXPECT_EQ(THOM.psp_active_joystick, 0);
    EXPECT_EQ(THOM.psp_skip_max_frame, 0);
    EXPECT_EQ(THOM.thom_speed_limiter, 50);
    ASSERT_EQ(thom_kbd_save(), 0);
    // The line feed in front ties the match to the start of a line, so a longer key name that ends
    // in A cannot match.
    EXPECT_NE(slurp(dir.file("kbd") / "b.kbd").find("\nA=66\n"), std::string::npos) << "b's own mapping saved";

    // The "default" files, where they exist, are the defaults.
    write_text(dir.file("kbd") / "default.kbd", "A=1\n");
    write_text(dir.file("set") / "default.set", "thom_view_fps=1\n");
    // A program with a settings file of its own does not start from default.set: a.set leaves
    // thom_view_fps out, and the result is the built-in 0, not the 1 in default.set.
    ASSERT_EQ(thom_load_k7((dir.file("k7") / "a.k7").c_str(), 0), 0);
    ASSERT_EQ(THOM.thom_view_fps, 0) << "a's own file holds no such line";
    put_file(dir.file("disk") / "c.sap", media_test::full_image());
    // There is no c.kbd or c.set, so both "default" files apply. What default.set does not name
    // goes back to the built-in value, which clears the joystick and frame skip that a.set had
    // set.
    ASSERT_EQ(thom_load_sap((dir.file("disk") / "c.sap").c_str(), 0), 0);
    EXPECT_EQ(psp_kbd_mapping[7], 1);
    EXPECT_EQ(THOM.thom_view_fps, 1);
    EXPECT_EQ(THOM.psp_active_joystick, 0);
    EXPECT_EQ(THOM.psp_skip_max_frame, 0);
}

TEST_F(Frontend, EachLoadLeavesTheCartridgeTheSettingsSay) {
    std::vector<uint8_t> own(16384, 0);
    std::memcpy(own.data(), "X OWN", 5);
    put_file(dir.file("memo7") / "own.m7", own);
    put_file(dir.file("disk") / "one.sap", media_test::full_image());
    put_file(dir.file("k7") / "t.k7", {0x42, 0x43});

    ASSERT_EQ(thom_load_m7((dir.file("memo7") / "own.m7").c_str()), 0);
    ASSERT_EQ(cartridge(), "OWN");
    ASSERT_EQ(thom_load_sap((dir.file("disk") / "one.sap").c_str(), 1), 0);
    EXPECT_EQ(cartridge(), "OWN") << "a second disk only goes in";
    // thom_basic_128 is already 1 here, yet the cartridge must change: the field alone does not
    // tell which cartridge is in.
    ASSERT_EQ(thom_load_sap((dir.file("disk") / "one.sap").c_str(), 0), 0);
    EXPECT_EQ(THOM.thom_basic_128, 1);
    EXPECT_EQ(cartridge(), "128");

    ASSERT_EQ(thom_load_m7((dir.file("memo7") / "own.m7").c_str()), 0);
    ASSERT_EQ(thom_load_k7((dir.file("k7") / "t.k7").c_str(), 0), 0);
    EXPECT_EQ(cartridge(), "ONE");
    ASSERT_EQ(thom_load_m7((dir.file("memo7") / "own.m7").c_str()), 0);
    thom_set_basic_mode(0);  // the settings menu's BASIC, the one already set
    EXPECT_EQ(cartridge(), "ONE");
}

TEST_F(Frontend, FailedLoadChangesNothing) {
    // A name that none of the paths below would give, so a load that sets the save name before it
    // fails is caught.
    update_save_name("Before");
    EXPECT_NE(thom_load_k7((dir.file("k7") / "missing.k7").c_str(), 0), 0);
    EXPECT_NE(thom_load_sap((dir.file("disk") / "missing.sap").c_str(), 0), 0);
    EXPECT_NE(thom_load_k7(std::string(300, 'p').c_str(), 0), 0);
    EXPECT_STREQ(THOM.save_name, "Before");
    EXPECT_EQ(THOM.thom_basic_128, 1);
}

TEST_F(Frontend, CassetteFromAnArchivePlaysAfterItsCopyIsGone) {
    put_file(dir.file("GAME.K7"), {0x21, 0x22, 0x23});
    ASSERT_EQ(std::system(("cd '" + fs::current_path().string() + "' && zip -q k7/game.zip GAME.K7").c_str()), 0);
    // With the loose file gone, the tape's bytes can only come from the archive.
    fs::remove(dir.file("GAME.K7"));
    ASSERT_EQ(thom_load_k7((dir.file("k7") / "game.zip").c_str(), 1), 0);
    // The name comes from the file inside the archive, GAME.K7, and not from game.zip.
    EXPECT_STREQ(THOM.save_name, "GAME");
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        EXPECT_EQ(e.path().filename().string().rfind("unzip", 0), std::string::npos) << e.path();
    // The tape reads from its first byte.
    mempager.segment[6][0x029] = 2;
    int b = 0, cc = 0;
    DoK7Stuff(&b, &cc);
    // 0x21 is the first of the three bytes, so loading used up none of the tape, and its data can
    // still be read with the extracted copy gone.
    EXPECT_EQ(b, 0x21);
    EXPECT_EQ(thom_load_k7((dir.file("k7") / "none.zip").c_str(), 1), 1);
}

TEST_F(Frontend, FirstDiskStartsTheProgramSecondDiskOnlyGoesIn) {
    // Starts at 0 so that the first disk's change to BASIC 128 can be seen.
    THOM.thom_basic_128 = 0;
    put_file(dir.file("disk") / "one.sap", media_test::full_image());
    put_file(dir.file("disk") / "two.sap", media_test::full_image());
    ASSERT_EQ(thom_load_sap((dir.file("disk") / "one.sap").c_str(), 0), 0);
    EXPECT_STREQ(THOM.save_name, "one");
    EXPECT_EQ(THOM.thom_media, 1);
    EXPECT_EQ(THOM.thom_basic_128, 1);
    EXPECT_EQ(cartridge(), "128");

    // Cleared by hand: if the second disk also set the medium, it would be 1 again below.
    THOM.thom_media = 0;
    ASSERT_EQ(thom_load_sap((dir.file("disk") / "two.sap").c_str(), 1), 0);
    EXPECT_STREQ(THOM.save_name, "one");
    EXPECT_EQ(THOM.thom_media, 0);
    EXPECT_EQ(std::string(to7_GetDiskFilename(1)), (dir.file("disk") / "two.sap").string());
}

TEST_F(Frontend, SameBasicOnlyResetsAndRewinds) {
    put_file(dir.file("k7") / "t.k7", {0x51, 0x52});
    // Loaded through to7_LoadK7, since thom_load_k7 would also bring in BASIC 1.0 and the mode set
    // below would no longer be the same one.
    ASSERT_EQ(to7_LoadK7((dir.file("k7") / "t.k7").c_str()), 0);
    mempager.segment[6][0x029] = 2;
    int b = 0, cc = 0;
    // This read takes 0x51 and leaves the tape at 0x52, so reading 0x51 again after the reset
    // proves the rewind.
    DoK7Stuff(&b, &cc);
    const std::string before = cartridge();
    thom_set_basic_mode(1);
    EXPECT_EQ(cartridge(), before);
    DoK7Stuff(&b, &cc);
    EXPECT_EQ(b, 0x51) << "the tape was rewound";
}

}  // namespace
