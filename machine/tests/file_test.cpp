// Files written whole: a save through a link replaces the file the link
// names and keeps the link; a save onto anything but a regular file is
// refused and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixture.h"
#include "machine/tests/folder.h"
#include "machine/file.h"

namespace machine_test {
namespace {

namespace fs = std::filesystem;

// The writer reports failure only when fputs returns a negative value, so an empty text still
// counts as written.
bool save(const fs::path& path, const std::string& text) {
    return to7_save_file(path.c_str(), [&](std::FILE* f) { return std::fputs(text.c_str(), f) >= 0; });
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t entries(const fs::path& dir) { return test_folder::entries(dir.string()).size(); }

TEST(SaveFile, ThroughLinksTheFileTheyNameIsReplacedInItsFolderWithItsPermissions) {
    scratch_dir dir;
    fs::create_directory("data");
    fs::create_directory("links");
    std::ofstream("data/real.sta") << "old";
    fs::permissions("data/real.sta", fs::perms(0640));
    fs::create_symlink("../data/real.sta", "links/link.sta");
    // Relative targets resolve from the link's own folder, so the chain runs links/chain.sta,
    // links/link.sta, data/real.sta.
    fs::create_symlink("link.sta", "links/chain.sta");

    for (const char* name : {"links/link.sta", "links/chain.sta"}) {
        SCOPED_TRACE(name);
        // The name doubles as the text, so the second pass cannot succeed on what the first one
        // wrote.
        ASSERT_TRUE(save(name, name));
        EXPECT_EQ(contents("data/real.sta"), name);
        EXPECT_EQ(fs::status("data/real.sta").permissions(), fs::perms(0640));
        EXPECT_EQ(test_folder::link_target("links/link.sta"), "../data/real.sta") << "the link stays as it was";
        EXPECT_EQ(test_folder::link_target("links/chain.sta"), "link.sta");
        EXPECT_EQ(entries("data"), 1u) << "no temporary file left";
        EXPECT_EQ(entries("links"), 2u);
    }
}

TEST(SaveFile, AFileOfItsOwnIsCreatedOrReplaced) {
    scratch_dir dir;
    ASSERT_TRUE(save("new.sta", "first"));
    EXPECT_EQ(contents("new.sta"), "first");
    // Narrowed between the two saves, so that the second has to carry over the mode of the file it
    // replaces.
    fs::permissions("new.sta", fs::perms(0600));
    ASSERT_TRUE(save("new.sta", "second"));
    EXPECT_EQ(contents("new.sta"), "second");
    EXPECT_EQ(fs::status("new.sta").permissions(), fs::perms(0600));
    EXPECT_EQ(entries("."), 1u);
}

TEST(SaveFile, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: cannot be made here
        fs::file_type type;  // of the name, links not followed
    };
    // Each maker puts its object at "x". The link calls return nothing and throw on failure, hence
    // the comma and true after them.
    const Case cases[] = {
        {"a folder", [] { return fs::create_directory("x"); }, fs::file_type::directory},
        {"a FIFO", [] { return mkfifo("x", 0644) == 0; }, fs::file_type::fifo},
        {"a device node", [] { return mknod("x", S_IFCHR | 0644, makedev(1, 3)) == 0; }, fs::file_type::character},
        {"a link to a folder",
         [] { return fs::create_directory("d") && (fs::create_directory_symlink("d", "x"), true); },
         fs::file_type::symlink},
        {"a dangling link", [] { return fs::create_symlink("missing", "x"), true; }, fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that "x" is free again and the counts start afresh.
        scratch_dir dir;
        if (!c.make()) {
            // Passes only for the device node, which is then skipped; a failure to make anything
            // else is recorded as a test failure.
            EXPECT_STREQ(c.what, "a device node") << "only a device needs privileges";
            continue;
        }
        // Counted after the set-up because the cases differ: the link to a folder leaves two
        // entries, the others one.
        const size_t before = entries(".");
        // The FIFO has no reader, so a save that opened it for plain blocking writing would hang
        // here instead of returning false.
        EXPECT_FALSE(save("x", "text"));
        // Links are not followed, so a link replaced by a regular file would show up as a changed
        // type.
        EXPECT_EQ(test_folder::type_of("x"), c.type);
        EXPECT_EQ(entries("."), before) << "nothing left beside it";
        EXPECT_FALSE(fs::exists("missing")) << "nothing made through the link";
    }
}

}  // namespace
}  // namespace machine_test
