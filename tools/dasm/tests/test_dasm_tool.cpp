// Runs the to7-dasm program and checks its listing, exit status and errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "machine/tests/folder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

class DasmTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not share a directory.
        dir = fs::temp_directory_path() /
              ("to7-dasm-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { test_folder::remove_tree(dir.string()); }

    fs::path write(const char* name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the tool opens the file.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The arguments go through the shell as they stand, so callers quote paths themselves. Each
    // run replaces the out and err files of the one before.
    Result run(const std::string& args) {
        std::string cmd = std::string("'") + DASM_TOOL + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                          (dir / "err").string() + "'";
        int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
};

// Five instructions of 3, 5, 2, 2 and 2 bytes, so they start at offsets 0, 3, 8, 10 and 12.
const std::vector<uint8_t> sample = {0x8E, 0x12, 0x34, 0x10, 0xAE, 0x89, 0xFF, 0xFE,
                                     0x34, 0x36, 0x35, 0xB6, 0x26, 0xFE};

TEST_F(DasmTool, ListsWithBytesFromTheOrigin) {
    fs::path f = write("rom.bin", sample);
    Result r = run("--org E800 --bytes '" + f.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Both offsets are signed: FF FE is -2, listed as -0002, and the branch's FE counts back 2
    // from $E80E, to the branch itself.
    EXPECT_EQ(r.out,
              "E800  8E 12 34        LDX  #1234\n"
              "E803  10 AE 89 FF FE  LDY  -0002,X\n"
              "E808  34 36           PSHS Y,X,B,A\n"
              "E80A  35 B6           PULS A,B,X,Y,PC\n"
              "E80C  26 FE           BNE  >E80C\n");
}

TEST_F(DasmTool, StartAndCountSelectInstructions) {
    fs::path f = write("rom.bin", sample);
    // The single quotes keep the shell from expanding $E800 as a variable. Start E808 is offset 8,
    // the third instruction.
    Result r = run("--org '$E800' --start E808 --count 2 '" + f.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "E808  PSHS Y,X,B,A\nE80A  PULS A,B,X,Y,PC\n");
    // A count of 0 lists nothing, unlike an absent count, which lists the whole file.
    r = run("--count 0 '" + f.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(DasmTool, DefaultOriginAndTruncatedLastInstruction) {
    // The JSR at offset 1 lacks its last byte, which reads as 0 and gives the address 1200. Its
    // length of 3 takes the position to 4, past the end, and the listing stops.
    fs::path f = write("short.bin", {0x12, 0xBD, 0x12});
    Result r = run("'" + f.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0000  NOP  \n0001  JSR  >1200\n");
    fs::path empty = write("empty.bin", {});
    r = run("'" + empty.string() + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(DasmTool, ErrorsAreOneLineAndStatusTwo) {
    fs::path f = write("rom.bin", sample);
    const std::string file = " '" + f.string() + "'";
    // In "--org" followed by the file, the path is taken as the option's value and refused as an
    // address. Start 0100 with origin E800 is a valid address, but lies outside the 14 bytes.
    const std::vector<std::string> bad = {
        "'" + (dir / "missing.bin").string() + "'",
        "'" + dir.string() + "'",  // a directory is not readable as a file
        "",
        "--org" + file,
        "--org ZZ" + file,
        "--org 10000" + file,
        "--start -1" + file,
        "--count -3" + file,
        "--count 12x" + file,
        "--start 0100 --org E800" + file,
        "--frobnicate" + file,
        file + file,
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args);
        Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Needed before the next check: with an empty text, both the failed find and size() - 1
        // would be the largest size_t, and they would compare equal.
        ASSERT_FALSE(r.err.empty());
        // The first newline is the last character, so the message is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("to7-dasm: ", 0), 0u) << r.err;
    }
}

}  // namespace
