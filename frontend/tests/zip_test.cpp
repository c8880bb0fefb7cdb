// The zip reader on archives made by the zip tool, then damaged by hand.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontend/zip.h"
#include "machine/tests/folder.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// Checks zip_dir and zip_extract against archives packed by the zip command in a fresh scratch
// folder for each test. A test writes inputs with file(), packs them with zip(), lists the archive
// with list() and compares what extract_first() gives back with the bytes it started from. list()
// fills the global zip_info and extract_first() takes its member from there, so a listing has to
// come first. Damaged archives are built in memory: the good bytes are copied, a record is located
// by its signature, a field is overwritten and the result is written out as a new file.
bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& p, const bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The same n and seed give the same bytes on every run, since unsigned arithmetic wraps. A byte is
// bits 8 to 15 of x when the upper half of x is a multiple of 7, else 0x55.
bytes tape(size_t n, int seed) {
    bytes b(n);
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<uint8_t>((x >> 16) % 7 == 0 ? x >> 8 : 0x55);  // compresses, but not to nothing
    }
    return b;
}

// Compares little-endian, so 0x02014B50 matches the bytes 50 4B 01 02. Gives the first match at or
// after `from`, or npos; a buffer under 4 bytes is never read.
size_t find(const bytes& b, uint32_t signature, size_t from = 0) {
    for (size_t i = from; i + 4 <= b.size(); ++i)
        if ((b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24) == signature)
            return i;
    return std::string::npos;
}

// Stores v low byte first: 1000 becomes E8 03 00 00. There is no bounds check, so the caller must
// have at + 4 within b.
void put32(bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class Zip : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "to7zip.XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so dir can only be taken from pattern
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory(dir / "out");
    }
    void TearDown() override { test_folder::remove_tree(dir.string()); }

    // Runs the zip tool in the scratch folder.
    void zip(const std::string& args) {
        const std::string cmd = "cd '" + dir.string() + "' && zip -q " + args + " >/dev/null 2>&1";
        // ASSERT_EQ returns from the function it stands in, which is why this helper is void. The
        // tool's output is discarded, so the exit status alone tells whether it worked.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    fs::path file(const std::string& name, const bytes& content) {
        // Makes the folder part of names such as "sub/a.K7", which an ofstream would not create.
        fs::create_directories((dir / name).parent_path());
        write_all(dir / name, content);
        return dir / name;
    }
    int list(const fs::path& archive, std::vector<std::string> ext = {".k7"}) {
        // All inputs of the global record are set on each call, and zip_dir clears the members, so
        // nothing from an earlier listing carries over.
        zip_info.archive = archive.string();
        zip_info.extensions = std::move(ext);
        return zip_dir(&zip_info);
    }
    // Extracts the first listed member; its bytes, or nothing on failure.
    std::optional<bytes> extract_first(const fs::path& archive) {
        std::string out;
        // members.at(0) throws when the listing is empty, so call this after a list() that gave
        // ZIP_OK.
        if (zip_extract(archive.c_str(), out, zip_info.members.at(0), "k7", (dir / "out").c_str()) != ZIP_OK)
            return std::nullopt;
        EXPECT_EQ(fs::path(out).parent_path(), dir / "out");
        bytes b = read_all(out);
        // Removing the good output means that anything out_is_empty() finds later was left by a
        // failed extraction.
        fs::remove(out);
        return b;
    }
    bool out_is_empty() const { return test_folder::entries((dir / "out").string()).empty(); }
};

TEST_F(Zip, DeflatedAndStoredMembersComeOutWhole) {
    const bytes game = tape(20000, 1);
    file("GAME.K7", game);
    file("notes.txt", tape(100, 2));
    // -9 makes the tool deflate and -0 makes it store, so both branches of zip_extract run.
    // notes.txt is packed first, so the wanted member does not start at offset 0.
    for (const char* level : {"-9", "-0"}) {
        // The tool updates an archive that already exists; a fresh one is needed for the new level
        // to apply to all of it.
        fs::remove(dir / "a.zip");
        zip(std::string(level) + " a.zip notes.txt GAME.K7");
        ASSERT_EQ(list(dir / "a.zip"), ZIP_OK) << level;
        ASSERT_EQ(zip_info.members.size(), 1u);
        EXPECT_EQ(zip_info.members[0].name, "GAME.K7");
        EXPECT_EQ(extract_first(dir / "a.zip"), game) << level;
    }
    EXPECT_TRUE(out_is_empty());
}

TEST_F(Zip, MembersInOrderFromFoldersAndBehindALongComment) {
    file("b.k7", tape(300, 3));
    file("sub/a.K7", tape(400, 4));
    file("c.sap", tape(50, 5));
    zip("-r a.zip b.k7 sub c.sap");
    // A comment longer than any small window at the end of the file.
    const std::string cmd = "cd '" + dir.string() + "' && head -c 3000 /dev/zero | tr '\\0' x | zip -q -z a.zip";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(list(dir / "a.zip"), ZIP_OK);
    // c.sap and the entry for the folder itself do not end in .k7, which leaves two. Names keep
    // their folder part, as stored in the archive.
    ASSERT_EQ(zip_info.members.size(), 2u);
    EXPECT_EQ(zip_info.members[0].name, "b.k7");
    EXPECT_EQ(zip_info.members[1].name, "sub/a.K7");
    EXPECT_EQ(list(dir / "a.zip", {".sap", ".k7"}), ZIP_OK);
    EXPECT_EQ(zip_info.members.size(), 3u);
}

// A streaming writer leaves the sizes 0 in the local header: the central
// directory has them.
TEST_F(Zip, SizesComeFromTheCentralDirectory) {
    const bytes data = tape(5000, 6);
    file("in.bin", data);
    // Written to a pipe, the tool cannot go back to fill in the local header.
    const std::string cmd = "cd '" + dir.string() + "' && cat in.bin | zip -q -fz- - - | cat > s.zip";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const bytes archive = read_all(dir / "s.zip");
    // Bytes 18 to 21 of the local header are the compressed size. Zero here proves that the tool
    // really streamed; otherwise the test would pass without meeting its case.
    ASSERT_EQ(archive[18] | archive[19] << 8 | archive[20] << 16 | archive[21] << 24, 0) << "a streamed member";
    // The tool names a member read from standard input "-", so that serves as the extension to
    // match.
    ASSERT_EQ(list(dir / "s.zip", {"-"}), ZIP_OK);
    EXPECT_EQ(extract_first(dir / "s.zip"), data);
}

TEST_F(Zip, ListingFailures) {
    file("x.k7", tape(100, 7));
    zip("a.zip x.k7");
    EXPECT_EQ(list(dir / "missing.zip"), ZIP_CANNOT_OPEN);
    // Four bytes hold an end signature but not the 22 bytes of a whole record.
    EXPECT_EQ(list(file("short.zip", {0x50, 0x4B, 0x05, 0x06})), ZIP_NO_DIRECTORY);
    EXPECT_EQ(list(file("empty.zip", {})), ZIP_NO_DIRECTORY);
    // The archive itself is sound, so its directory is read and only the filter leaves nothing.
    EXPECT_EQ(list(dir / "a.zip", {".sap"}), ZIP_NO_MEMBER);
    EXPECT_EQ(list(dir / "x.k7"), ZIP_NO_DIRECTORY) << "not an archive";
    // Opening a FIFO would wait for a writer for ever.
    ASSERT_EQ(mkfifo((dir / "pipe.zip").c_str(), 0600), 0);
    EXPECT_EQ(list(dir / "pipe.zip"), ZIP_CANNOT_OPEN);
    EXPECT_EQ(list(dir), ZIP_CANNOT_OPEN) << "a folder";
}

// Whatever the archive claims, the reader stays inside the file and its
// buffers, and a damaged member is a failure with nothing left behind.
TEST_F(Zip, DamagedArchivesFailCleanly) {
    file("x.k7", tape(6000, 8));
    zip("a.zip x.k7");
    const bytes good = read_all(dir / "a.zip");
    const size_t local = 0;
    const size_t central = find(good, 0x02014B50);
    const size_t end = find(good, 0x06054B50);
    ASSERT_NE(central, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The data follows the 30 fixed header bytes, the name and the extra field. With the 4 letters
    // of "x.k7" it starts at 34 plus the extra length.
    const size_t data = local + 30 + (good[26] | good[27] << 8) + (good[28] | good[29] << 8);

    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the offsets are passed
        // as arguments.
        void (*spoil)(bytes&, size_t central, size_t end, size_t data);
        int listed;  // what zip_dir gives; extraction is tried when ZIP_OK
        bool extracts = false;
    };
    // Listing reads just the end record and the central directory, so damage to the data, CRC,
    // method or local offset lists as ZIP_OK and shows up at extraction. A count of 65535 does no
    // harm because the walk also stops at the directory's last byte, while a name length of 65535
    // overruns the directory at the first entry and leaves no member.
    const Case cases[] = {
        {"truncated before the end record", [](bytes& b, size_t, size_t e, size_t) { b.resize(e + 10); },
         ZIP_NO_DIRECTORY},
        {"truncated in the data", [](bytes& b, size_t, size_t, size_t d) { b.resize(d + 100); }, ZIP_NO_DIRECTORY},
        {"directory offset past the end", [](bytes& b, size_t, size_t e, size_t) { put32(b, e + 16, 0x7FFFFFF0); },
         ZIP_NO_DIRECTORY},
        {"directory size past the end", [](bytes& b, size_t, size_t e, size_t) { put32(b, e + 12, 0xFFFFFFFF); },
         ZIP_NO_DIRECTORY},
        {"huge entry count", [](bytes& b, size_t, size_t e, size_t) { b[e + 10] = b[e + 11] = 0xFF; }, ZIP_OK,
         true},
        {"huge name length", [](bytes& b, size_t c, size_t, size_t) { b[c + 28] = b[c + 29] = 0xFF; },
         ZIP_NO_MEMBER},
        {"local offset past the end", [](bytes& b, size_t c, size_t, size_t) { put32(b, c + 42, 0x7FFFFFF0); },
         ZIP_OK},
        {"compressed size past the end", [](bytes& b, size_t c, size_t, size_t) { put32(b, c + 20, 0x7FFFFFF0); },
         ZIP_OK},
        {"a flipped data byte", [](bytes& b, size_t, size_t, size_t d) { b[d + 40] ^= 0x01; }, ZIP_OK},
        {"wrong CRC", [](bytes& b, size_t c, size_t, size_t) { b[c + 16] ^= 0x01; }, ZIP_OK},
        {"unknown method", [](bytes& b, size_t c, size_t, size_t) { b[c + 10] = 12; }, ZIP_OK},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so damage does not add up.
        bytes b = good;
        c.spoil(b, central, end, data);
        const fs::path p = file("bad.zip", b);
        ASSERT_EQ(list(p), c.listed) << c.what;
        if (c.listed == ZIP_OK) {
            const auto out = extract_first(p);
            EXPECT_EQ(out.has_value(), c.extracts) << c.what;
        }
        EXPECT_TRUE(out_is_empty()) << c.what;
    }
}

TEST_F(Zip, MemberThatGrowsPastTheLimitIsRefused) {
    // Zeros deflate to a tiny fraction of their size, so the archive stays small although the
    // member is 4096 bytes over the limit.
    file("big.k7", bytes(ZIP_MAX_MEMBER_SIZE + 4096, 0));
    zip("-9 a.zip big.k7");
    fs::remove(dir / "big.k7");
    ASSERT_EQ(list(dir / "a.zip"), ZIP_OK);
    EXPECT_FALSE(extract_first(dir / "a.zip")) << "declared too big";

    // The same member claiming to be small must still be stopped.
    bytes b = read_all(dir / "a.zip");
    // Offset 24 of the central entry is the uncompressed size. With 1000 there the early size
    // check passes. The zlib build then stops in put() when the output passes ZIP_MAX_MEMBER_SIZE;
    // the stb build refuses at once, as the compressed data is longer than 1000 + 125 + 1024 =
    // 2149 bytes.
    put32(b, find(b, 0x02014B50) + 24, 1000);
    const fs::path liar = file("liar.zip", b);
    ASSERT_EQ(list(liar), ZIP_OK);
    EXPECT_FALSE(extract_first(liar));
    EXPECT_TRUE(out_is_empty());
}

}  // namespace
