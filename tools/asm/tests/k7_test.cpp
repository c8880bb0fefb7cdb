// Cassette files written by `to7-asm --k7`, read back block by block.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/asm/k7.h"
#include "tools/asm/tests/helpers.h"

namespace {

int run(const std::string& args, const std::string& err_file) {
    std::string cmd = std::string("\"") + TO7_ASM + "\" " + args + " 2>\"" + err_file + "\"";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct block {
    int type;
    bytes data;
};

// Splits a tape into its blocks as the machine reads them: each after a
// leader of ten $FF, the sync $01 $3C, its type, its length n, n data bytes
// and a checksum that is the sum of the type, the length and the data.
std::vector<block> blocks_of(const bytes& tape) {
    std::vector<block> out;
    size_t i = 0;
    while (i < tape.size()) {
        size_t leader = 0;
        while (i < tape.size() && tape[i] == 0xFF) ++i, ++leader;
        EXPECT_EQ(leader, 10u) << "the leader before the block at " << i;
        if (i + 4 > tape.size() || tape[i] != 0x01 || tape[i + 1] != 0x3C) {
            ADD_FAILURE() << "no sync at " << i;
            break;
        }
        block b{tape[i + 2], {}};
        const size_t count = tape[i + 3];
        if (i + 4 + count + 1 > tape.size()) {
            ADD_FAILURE() << "block at " << i << " cut short";
            break;
        }
        b.data.assign(tape.begin() + static_cast<long>(i + 4), tape.begin() + static_cast<long>(i + 4 + count));
        int sum = b.type + static_cast<int>(count);
        for (uint8_t v : b.data) sum += v;
        EXPECT_EQ(tape[i + 4 + count], sum & 0xFF) << "checksum of the block at " << i;
        out.push_back(b);
        i += 5 + count;
    }
    return out;
}

// The 20 bytes of a machine-code file's header.
bytes header_of(const std::string& name_and_ext) {
    bytes h(name_and_ext.begin(), name_and_ext.end());
    for (uint8_t v : {0x02, 0x00, 0xFF, 0, 0, 0, 0, 0, 0}) h.push_back(v);
    return h;
}

// The data blocks' bytes of the file whose header is block `at`.
bytes records_of(const std::vector<block>& blocks, size_t at) {
    bytes r;
    for (size_t i = at + 1; i < blocks.size() && blocks[i].type == 0x01; ++i)
        r.insert(r.end(), blocks[i].data.begin(), blocks[i].data.end());
    return r;
}

}  // namespace

TEST(K7, NamesAreCheckedAndPadded) {
    struct Case {
        const char* text;
        const char* name;  // null: refused
        const char* ext;
    };
    const Case cases[] = {
        {"DEMO", "DEMO    ", "BIN"},     {"demo.k7", "DEMO    ", "K7 "}, {"ABCDEFGH.XYZ", "ABCDEFGH", "XYZ"},
        {"A.", "A       ", "   "},       {"MY GAME", "MY GAME ", "BIN"}, {"ABCDEFGHI", nullptr, nullptr},
        {"A.LONG", nullptr, nullptr},    {"", nullptr, nullptr},          {".BIN", nullptr, nullptr},
        {"A:B", nullptr, nullptr},       {"A.B.C", nullptr, nullptr},     {"TAB\t", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto n = asm_K7ParseName(c.text);
        if (!c.name) {
            EXPECT_FALSE(n) << c.text;
            continue;
        }
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(n->name, c.name) << c.text;
        EXPECT_EQ(n->ext, c.ext) << c.text;
    }
}

TEST(K7, MachineCodeFileInBlocks) {
    bytes image(600);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
    const bytes tape = asm_K7MachineCode(*asm_K7ParseName("GAME"), 0x9000, image, 0x9010);
    const std::vector<block> b = blocks_of(tape);
    ASSERT_EQ(b.size(), 7u);  // header, 610 bytes of records in 4 x 128 + 98, end
    EXPECT_EQ(b[0].type, 0x00);
    EXPECT_EQ(b[0].data, header_of("GAME    BIN"));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(b[i].type, 0x01);
        EXPECT_EQ(b[i].data.size(), i < 5 ? 128u : 98u) << i;
    }
    EXPECT_EQ(b[6].type, 0xFF);
    EXPECT_TRUE(b[6].data.empty());
    EXPECT_EQ((bytes(tape.end() - 15, tape.end())),
              (bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x3C, 0xFF, 0x00, 0xFF}))
        << "the end block";

    const bytes r = records_of(b, 0);
    ASSERT_EQ(r.size(), 5 + 600 + 5u);
    EXPECT_EQ((bytes(r.begin(), r.begin() + 5)), (bytes{0x00, 0x02, 0x58, 0x90, 0x00})) << "length, then address";
    EXPECT_EQ((bytes(r.begin() + 5, r.begin() + 605)), image);
    EXPECT_EQ((bytes(r.end() - 5, r.end())), (bytes{0xFF, 0x00, 0x00, 0x90, 0x10}));

    // An empty program is only its start address; a program of exactly two
    // blocks' records leaves no empty block behind.
    const std::vector<block> e = blocks_of(asm_K7MachineCode(*asm_K7ParseName("E"), 0, {}, 0x1234));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].data, (bytes{0xFF, 0x00, 0x00, 0x12, 0x34}));
    const std::vector<block> full = blocks_of(asm_K7MachineCode(*asm_K7ParseName("F"), 0, bytes(246), 0));
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full[2].data.size(), 128u);
}

TEST(K7, ToolWritesAndAppendsCassettes) {
    const std::string dir = scratch_dir("tool_k7");
    write_text(dir + "/a.asm", "        ORG $9000\n        NOP\nstart   RTS\n        END start\n");
    write_text(dir + "/b.asm", "        ORG $A000\n        FCB 1,2,3\n");
    write_text(dir + "/bad.asm", "        LDA <$100\n");
    const std::string tape = dir + "/t.k7", err = dir + "/err.txt";
    const auto src = [&](const char* f) { return "\"" + dir + "/" + f + "\" -o \"" + tape + "\""; };

    ASSERT_EQ(run(src("a.asm") + " --k7 first", err), 0);
    ASSERT_EQ(run(src("b.asm") + " --k7 second.dat --exec A002 --append", err), 0);
    const bytes two = read_file(tape);
    std::vector<block> b = blocks_of(two);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].data, header_of("FIRST   BIN"));
    EXPECT_EQ(records_of(b, 0), (bytes{0x00, 0x00, 0x02, 0x90, 0x00, 0x12, 0x39, 0xFF, 0x00, 0x00, 0x90, 0x01}))
        << "END gives the start address";
    EXPECT_EQ(b[3].data, header_of("SECOND  DAT"));
    EXPECT_EQ(records_of(b, 3), (bytes{0x00, 0x00, 0x03, 0xA0, 0x00, 1, 2, 3, 0xFF, 0x00, 0x00, 0xA0, 0x02}));

    // A failed assembly leaves the tape it would have added to as it was.
    EXPECT_EQ(run(src("bad.asm") + " --k7 third --append", err), 1);
    EXPECT_EQ(read_file(tape), two);
    // Without --append the tape is replaced; the start defaults to the first address.
    ASSERT_EQ(run(src("b.asm") + " --k7 only", err), 0);
    b = blocks_of(read_file(tape));
    ASSERT_EQ(b.size(), 3u);
    const bytes r = records_of(b, 0);
    EXPECT_EQ((bytes(r.end() - 2, r.end())), (bytes{0xA0, 0x00}));

    for (const std::string& args : {src("a.asm") + " --k7 NAMETOOLONG", src("a.asm") + " --k7",
                                    src("a.asm") + " --exec 9000", src("a.asm") + " --append",
                                    src("a.asm") + " --k7 A --exec XYZ"})
        EXPECT_EQ(run(args, err), 2) << args;
}
