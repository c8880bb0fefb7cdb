// The file browser's listing over a scratch tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/fmgr.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary folder and removes it
// with all its contents afterwards.
class Listing : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "to7fmgr.XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so pattern holds the real folder
        // from here on.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    void touch(const std::string& name) {
        // Folders in the name are made on the way, so "real/x.k7" needs no preparation.
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << "x";
    }
    std::vector<std::string> names(int format, const std::string& sub = "") {
        std::vector<std::string> out;
        for (const fmgr_entry& e : fmgr_list((root / sub).string() + "/", format))
            out.push_back(e.name);
        return out;
    }
};

// Archives show up beside cassettes but not among disks, and names starting with a dot are left
// out. Byte order would put "C.K7" before "b.k7"; here case doesn't count.
TEST_F(Listing, ParentFirstThenFoldersThenTheKindInOneCaseFreeOrder) {
    for (const char* f : {"C.K7", "b.k7", "a.zip", "notes.txt", "disk.sap", ".hidden.k7", "map.kbd"})
        touch(f);
    fs::create_directories(root / "games");
    fs::create_directories(root / "Art");
    fs::create_directories(root / ".secret");
    EXPECT_EQ(names(FMGR_FORMAT_K7), (std::vector<std::string>{"..", "Art/", "games/", "a.zip", "b.k7", "C.K7"}));
    EXPECT_EQ(names(FMGR_FORMAT_SAP), (std::vector<std::string>{"..", "Art/", "games/", "disk.sap"}));
    EXPECT_EQ(names(FMGR_FORMAT_KBD), (std::vector<std::string>{"..", "Art/", "games/", "map.kbd"}));
    EXPECT_EQ(names(FMGR_FORMAT_SET), (std::vector<std::string>{"..", "Art/", "games/"}));
}

TEST_F(Listing, LinksAreWhatTheyNameAndOverlongPathsAreLeftOut) {
    fs::create_directories(root / "real");
    fs::create_directory_symlink(root / "real", root / "linked");
    touch("real/x.k7");
    fs::create_symlink(root / "real" / "x.k7", root / "y.k7");
    // 243 characters are still allowed for a single file name, so the file can be made; it is the
    // listing that drops it.
    touch(std::string(240, 'n') + ".k7");
    EXPECT_EQ(names(FMGR_FORMAT_K7), (std::vector<std::string>{"..", "linked/", "real/", "y.k7"}));
}

// The extension alone is not enough: what the name leads to must be a regular file. Opening a pipe
// that nobody writes to would block the program.
TEST_F(Listing, FifosDevicesAndLinksToThemAreLeftOut) {
    touch("real.k7");
    ASSERT_EQ(mkfifo((root / "pipe.k7").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((root / "pipe.sap").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", root / "null.k7");
    // A link is judged by its target, so this one is dropped although it is no pipe itself.
    fs::create_symlink(root / "pipe.k7", root / "to-pipe.zip");
    EXPECT_EQ(names(FMGR_FORMAT_K7), (std::vector<std::string>{"..", "real.k7"}));
    EXPECT_EQ(names(FMGR_FORMAT_SAP), (std::vector<std::string>{".."}));
}

TEST_F(Listing, TheTopFolderHasNoParentAndAMissingOneOnlyTheParent) {
    EXPECT_EQ(names(FMGR_FORMAT_K7, "missing"), (std::vector<std::string>{".."}));
    const fs::path old = fs::current_path();
    // "./" is relative, so the scratch folder has to be the current one during the listing. The
    // old one is restored before the check, and before TearDown removes the scratch folder.
    fs::current_path(root);
    touch("t.k7");
    std::vector<std::string> top;
    for (const fmgr_entry& e : fmgr_list("./", FMGR_FORMAT_K7))
        top.push_back(e.name);
    fs::current_path(old);
    EXPECT_EQ(top, (std::vector<std::string>{"t.k7"}));
}

TEST_F(Listing, SkinFoldersAreListedWithTheirSlash) {
    fs::create_directories(root / "paper");
    fs::create_directories(root / "default");
    fs::create_directories(root / ".git");
    touch("readme.k7");
    std::vector<std::string> dirs;
    EXPECT_EQ(psp_fmgr_get_dir_list(root.c_str(), 128, dirs), 2);
    EXPECT_EQ(dirs, (std::vector<std::string>{"default/", "paper/"}));
    // The limit counts after sorting: "default/" would be the one kept.
    EXPECT_EQ(psp_fmgr_get_dir_list(root.c_str(), 1, dirs), 1);
}

TEST(FileKinds, ByExtensionIgnoringCase) {
    EXPECT_EQ(psp_fmgr_getExtId("a.K7"), FMGR_FORMAT_K7);
    EXPECT_EQ(psp_fmgr_getExtId("a.b.sap"), FMGR_FORMAT_SAP);
    EXPECT_EQ(psp_fmgr_getExtId("game.FD"), FMGR_FORMAT_SAP) << "a raw disk image is a disk too";
    EXPECT_EQ(psp_fmgr_getExtId("x.ZIP"), FMGR_FORMAT_ZIP);
    // Without a dot the whole name is no extension, and in the next line only the last extension
    // counts.
    EXPECT_EQ(psp_fmgr_getExtId("k7"), FMGR_FORMAT_NONE);
    EXPECT_EQ(psp_fmgr_getExtId("a.k7.bak"), FMGR_FORMAT_NONE);
}

}  // namespace
