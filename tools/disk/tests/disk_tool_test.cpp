// Runs to7-disk on images made here and checks the files it writes and what it says.
#include <gtest/gtest.h>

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

struct Result {
    int status;
    std::string out, err;
};

std::string text_of(const std::string& path) {
    const auto bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

struct DiskTool : ::testing::Test {
    scratch_dir dir;

    std::string at(const std::string& name) const { return dir.file(name); }

    Result run(const std::string& args) {
        const std::string cmd = std::string("'") + DISK_TOOL + "' " + args + " >'" + at("out.txt") + "' 2>'" +
                                at("err.txt") + "'";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text_of(at("out.txt")), text_of(at("err.txt"))};
    }
};

// The plain sectors of a SAP image, as a raw face holds them.
std::vector<uint8_t> raw_of(const std::vector<uint8_t>& sap) {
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
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(read_file(at("both.fd")), expected);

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
    bad[media_test::at(3, 5) + 4 + 10] ^= 0x01;            // a flipped data bit
    bad[media_test::at(7, 2) + SAP_SECTOR] = 9;             // the record of another sector
    write_file(at("bad.sap"), bad);
    Result r = run("'" + at("bad.sap") + "' '" + at("bad.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.sap: track 3 sector 5: bad checksum"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("track 7 sector 2: the record is that of track 7 sector 9"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 damaged sectors"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(at("bad.fd")));

    r = run("--keep-damaged '" + at("bad.sap") + "' '" + at("bad.fd") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("track 3 sector 5: bad checksum"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("2 damaged copied as they stand"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(at("bad.fd")).size(), static_cast<size_t>(FD_FACE_SIZE));
}

TEST_F(DiskTool, CutSapAndWrongSizesAreRefused) {
    std::vector<uint8_t> cut = full_image();
    cut.resize(cut.size() - 100);
    write_file(at("cut.sap"), cut);
    Result r = run("'" + at("cut.sap") + "' '" + at("cut.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("track 39 sector 16: missing"), std::string::npos) << r.err;

    write_file(at("odd.fd"), std::vector<uint8_t>(1000, 0));
    r = run("'" + at("odd.fd") + "' '" + at("odd.sap") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("163840 bytes (one face) or 327680 (both faces), not 1000"), std::string::npos) << r.err;

    write_file(at("nosig.sap"), std::vector<uint8_t>(SAP_IMAGE_SIZE, 0));
    r = run("'" + at("nosig.sap") + "' '" + at("x.fd") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a SAP image"), std::string::npos) << r.err;

    for (const char* args : {"", "a.sap", "a.sap b.sap", "a.fd b.fd", "--face 2 a.fd b.sap"}) {
        r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: to7-disk"), std::string::npos) << args;
    }
}

}  // namespace
