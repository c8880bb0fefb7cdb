// Runs to7-disk on images made here and checks the files it writes and what it says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/fd.h"
#include "media/tests/fixture.h"
#include "media/tests/sap_fixture.h"

using namespace media_test;

namespace {

// Drives the to7-disk program as a user would, through a shell, and judges it by exit status,
// printed text and the files it leaves. Each test writes its images into the fixture's scratch
// folder, runs the tool there and compares the output byte for byte with an expectation built in
// memory. Status 0 stands for a conversion done, 1 for images or outputs refused, and 2 for a
// command line that makes no sense. Refusals are checked on the disk as well, since an output left
// behind or an input changed would not show in the status.
struct Result {
    int status;
    std::string out, err;
};

std::string text_of(const std::string& path) {
    const auto bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// Googletest builds a new fixture for each test, so files made by one test are not seen by
// another.
struct DiskTool : ::testing::Test {
    scratch_dir dir;

    std::string at(const std::string& name) const { return dir.file(name); }

    // The arguments go to the shell as they are, so callers put single quotes round each path.
    // Every run overwrites out.txt and err.txt; their text is copied into the result, so an
    // earlier result stays valid after a later run.
    Result run(const std::string& args) {
        // Bounded, so that a tool that blocks fails its test instead of hanging it.
        const std::string cmd = std::string("timeout 60 '") + DISK_TOOL + "' " + args + " >'" + at("out.txt") + "' 2>'" +
                                at("err.txt") + "'";
        const int raw = std::system(cmd.c_str());
        // A shell ended by a signal gives -1. When the time limit expires, timeout itself exits
        // with 124, which matches none of the statuses the tests expect.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text_of(at("out.txt")), text_of(at("err.txt"))};
    }
};

// The plain sectors of a SAP image, as a raw face holds them.
std::vector<uint8_t> raw_of(const std::vector<uint8_t>& sap) {
    // Built apart from the tool, so that the comparison does not rest on the tool's own decoding.
    // The 4 skips the bytes ahead of the data in each record, and a second XOR with the same
    // constant undoes the first.
    std::vector<uint8_t> raw;
    for (int t = 0; t < SAP_TRACKS; ++t)
        for (int s = 1; s <= SAP_SECTORS; ++s)
            for (int i = 0; i < SAP_SECTOR_SIZE; ++i)
                raw.push_back(sap[media_test::at(t, s) + 4 + static_cast<size_t>(i)] ^ SAP_DATA_XOR);
    return raw;
}

// A second disk: every sector's bytes the complement of the first's.
std::vector<uint8_t> other_image() {
    std::vector<uint8_t> image(sap_header.begin(), sap_header.end());
    for (int t = 0; t < SAP_TRACKS; ++t)
        for (int s = 1; s <= SAP_SECTORS; ++s) {
            sap_sector data = sector_data(t, s);
            // No byte equals its counterpart on the first disk, so swapped faces or one face
            // written twice cannot pass. The records are then made anew from the changed data,
            // which keeps the image a valid one.
            for (auto& b : data)
                b = static_cast<uint8_t>(~b);
            const sap_record r = sap_make_record(t, s, data);
            image.insert(image.end(), r.begin(), r.end());
        }
    return image;
}

TEST_F(DiskTool, SapToFdAndBackByteForByte) {
    write_file(at("a.sap"), full_image());
    Result r = run("'" + at("a.sap") + "' '" + at("a.fd") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("a.fd: one face, 640 sectors"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(at("a.fd")), raw_of(full_image()));

    r = run("'" + at("a.fd") + "' '" + at("b.sap") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("face 0 -> " + at("b.sap") + ": 640 sectors"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(at("b.sap")), full_image());
}

TEST_F(DiskTool, TwoSapImagesMakeBothFacesAndComeBack) {
    write_file(at("f0.sap"), full_image());
    write_file(at("f1.sap"), other_image());
    Result r = run("'" + at("f0.sap") + "' '" + at("f1.sap") + "' '" + at("both.fd") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("both faces, 1280 sectors"), std::string::npos) << r.out;
    std::vector<uint8_t> expected = raw_of(full_image());
    const auto second = raw_of(other_image());
    // Face 1 follows the whole of face 0 rather than alternating with it by track: its first byte
    // is at offset 163840.
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(read_file(at("both.fd")), expected);

    // A single output cannot take two faces, so the tool must refuse rather than drop one
    // silently.
    r = run("'" + at("both.fd") + "' '" + at("only.sap") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds both faces"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(at("only.sap")));

    r = run("'" + at("both.fd") + "' '" + at("g0.sap") + "' '" + at("g1.sap") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(at("g0.sap")), full_image());
    EXPECT_EQ(read_file(at("g1.sap")), other_image());
    r = run("--face 1 '" + at("both.fd") + "' '" + at("h1.sap") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(at("h1.sap")), other_image());
}

TEST_F(DiskTool, DamagedSectorsAreNamedAndNotCopiedUnasked) {
    std::vector<uint8_t> bad = full_image();
    // The namespace is spelled out because the fixture's own at, which makes paths, hides the one
    // that finds a record. The stored checksum is left alone, so one changed bit is enough to make
    // it disagree.
    bad[media_test::at(3, 5) + 4 + 10] ^= 0x01;            // a flipped data bit
    bad[media_test::at(7, 2) + SAP_SECTOR] = 9;             // the record of another sector
    write_file(at("bad.sap"), bad);
    Result r = run("'" + at("bad.sap") + "' '" + at("bad.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.sap: track 3 sector 5: bad checksum"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("track 7 sector 2: the record is that of track 7 sector 9"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 damaged sectors"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(at("bad.fd")));

    // The same image now passes, but the damage is still reported. The full face size shows that
    // damaged sectors keep their place instead of shifting those after them.
    r = run("--keep-damaged '" + at("bad.sap") + "' '" + at("bad.fd") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("track 3 sector 5: bad checksum"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("2 damaged copied as they stand"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(at("bad.fd")).size(), static_cast<size_t>(FD_FACE_SIZE));
}

TEST_F(DiskTool, CutSapAndWrongSizesAreRefused) {
    std::vector<uint8_t> cut = full_image();
    // 100 bytes are less than one record, so only the last one, track 39 sector 16, is incomplete.
    cut.resize(cut.size() - 100);
    write_file(at("cut.sap"), cut);
    Result r = run("'" + at("cut.sap") + "' '" + at("cut.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("track 39 sector 16: missing"), std::string::npos) << r.err;

    write_file(at("odd.fd"), std::vector<uint8_t>(1000, 0));
    r = run("'" + at("odd.fd") + "' '" + at("odd.sap") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("163840 bytes (one face) or 327680 (both faces), not 1000"), std::string::npos) << r.err;

    // The size is right for a SAP image, so only the content can cause the refusal.
    write_file(at("nosig.sap"), std::vector<uint8_t>(SAP_IMAGE_SIZE, 0));
    r = run("'" + at("nosig.sap") + "' '" + at("x.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a SAP image"), std::string::npos) << r.err;

    // In order: no argument, no output, two SAP names without an fd, two fd names, and a face
    // other than 0 or 1.
    for (const char* args : {"", "a.sap", "a.sap b.sap", "a.fd b.fd", "--face 2 a.fd b.sap"}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: to7-disk"), std::string::npos) << args;
    }
}

// An output named twice, reached by two names, or the input itself would
// lose a face or the input: refused before anything is written.
TEST_F(DiskTool, AnOutputNamedTwiceOrTheInputIsRefusedUnwritten) {
    write_file(at("f0.sap"), full_image());
    write_file(at("f1.sap"), other_image());
    ASSERT_EQ(run("'" + at("f0.sap") + "' '" + at("f1.sap") + "' '" + at("two.fd") + "'").status, 0);
    // The folder has to exist for sub/../x.sap to resolve to the same file as x.sap.
    std::filesystem::create_directory(at("sub"));
    write_file(at("link.sap"), {1, 2, 3});
    std::filesystem::create_symlink(at("link.sap"), at("alias.sap"));
    // A hard link has a path of its own and no link to follow, so comparing resolved names would
    // not reveal that both are one file.
    std::filesystem::create_hard_link(at("link.sap"), at("hard.sap"));
    // Here the output leads back to the input under the other extension; twin.sap does the same
    // for two.fd.
    std::filesystem::create_symlink(at("f0.sap"), at("same.fd"));
    std::filesystem::create_symlink(at("two.fd"), at("twin.sap"));
    const auto before = read_file(at("two.fd"));
    const std::string two = "'" + at("two.fd") + "' ";
    for (const std::string& args : {
             two + "'" + at("x.sap") + "' '" + at("x.sap") + "'",
             two + "'" + at("x.sap") + "' '" + at("sub") + "/../x.sap'",
             two + "'" + at("link.sap") + "' '" + at("alias.sap") + "'",
             two + "'" + at("link.sap") + "' '" + at("hard.sap") + "'",
             two + "'" + at("twin.sap") + "' '" + at("x.sap") + "'",
             "'" + at("f0.sap") + "' '" + at("same.fd") + "'",
         }) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("to7-disk: "), std::string::npos) << args;
        EXPECT_EQ(r.out, "") << args;
        // This also covers the twin.sap case, where x.sap is a good output by itself but must not
        // be written when its partner is refused.
        EXPECT_FALSE(std::filesystem::exists(at("x.sap"))) << args;
    }
    EXPECT_EQ(read_file(at("link.sap")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(read_file(at("two.fd")), before);
    EXPECT_EQ(read_file(at("f0.sap")), full_image());
}

// A FIFO never blocks the tool, as input or as output; a folder is no image.
TEST_F(DiskTool, WhatIsNotARegularFileIsRefusedAtOnce) {
    write_file(at("a.sap"), full_image());
    // Nothing opens the other end of these pipes, so a plain blocking open would wait until the
    // time limit and give 124 instead of 1.
    ASSERT_EQ(mkfifo(at("pipe.sap").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("pipe.fd").c_str(), 0600), 0);
    std::filesystem::create_directory(at("folder.sap"));
    for (const std::string& args : {"'" + at("pipe.sap") + "' '" + at("x.fd") + "'",
                                   "'" + at("pipe.fd") + "' '" + at("x.sap") + "'",
                                   "'" + at("folder.sap") + "' '" + at("x.fd") + "'",
                                   "'" + at("a.sap") + "' '" + at("pipe.fd") + "'"}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << args << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << args << r.err;
    }
}

}  // namespace
