// Loading MEMO7 images: sizes, banks, the label and refusals.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "fixture.h"

namespace machine_test {
namespace {

class Memo7 : public machine_test {
protected:
    // An image of `length` bytes: the bank number + 1 in every byte of each
    // bank, with the text `at` placed at `offset`.
    std::string image(const std::string& name, size_t length, size_t offset, const std::string& at) {
        // Byte 16383 gets 1 and byte 16384 gets 2, so any byte read back tells its bank. The text
        // must fit between offset and length, because the copy does not check.
        std::vector<uint8_t> data(length);
        for (size_t i = 0; i < length; i++) data[i] = static_cast<uint8_t>(i / 16384 + 1);
        std::copy(at.begin(), at.end(), data.begin() + static_cast<long>(offset));
        write_file(dir.file(name), data);
        return dir.file(name).string();
    }
    // The default text holds a space because an image without one is refused, and the fill bytes
    // are never spaces.
    std::string image(const std::string& name, size_t length) { return image(name, length, 0, "X LABEL"); }
};

// Loading returns 2 on success and 0 on refusal. A bank is 16384 bytes and a part-filled one
// counts as a whole, so 20480 bytes make two.
TEST_F(Memo7, BankCountFollowsTheLengthAndTheLastBankIsZeroFilled) {
    struct row {
        size_t length;
        int banks;
    };
    for (const auto& r : {row{4096, 1}, row{16384, 1}, row{20480, 2}, row{49152, 3}, row{65536, 4}}) {
        ASSERT_EQ(to7_LoadMemo7(image("c.m7", r.length).c_str()), 2) << r.length;
        EXPECT_EQ(mem.cart.nbank, r.banks) << r.length;
        const auto& last = mem.cart.bank[r.banks - 1];
        // Bytes of the last bank that come from the file: for 20480 that is 4096, so index 4095
        // holds 2 and index 4096 is the first zero.
        const size_t used = r.length - 16384 * static_cast<size_t>(r.banks - 1);
        EXPECT_EQ(last[used - 1], r.banks) << r.length;
        // A full bank has no fill to look at, and the index would be past its end.
        if (used < 16384) {
            EXPECT_EQ(last[used], 0) << r.length;
        }
        for (int b = r.banks; b < TO7_MAX_CART_BANKS; b++) EXPECT_TRUE(mem.cart.bank[b].empty());
    }
}

TEST_F(Memo7, BadImagesAreRefusedAndLeaveThePreviousCartridge) {
    ASSERT_EQ(to7_LoadMemo7(image("good.m7", 16384, 0, "GOOD LABEL").c_str()), 2);
    // Copied into strings, so the comparisons below are with the old text and not with whatever
    // the getters return by then.
    const std::string label = to7_GetMemo7Label();
    const std::string name = to7_GetMemo7Filename();

    struct row {
        const char* what;
        std::string path;
        const char* message;
    };
    // Opening a FIFO for reading normally waits for a writer, so a loader that did so would hang
    // the test instead of failing it.
    const std::string fifo = dir.file("pipe.m7").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> no_space(8192, 'A');
    write_file(dir.file("nospace.m7"), no_space);
    // 69632 is 17 times 4096, one block over the 65536 limit. The image calls write their files
    // while the table is built, before the loop starts.
    const row rows[] = {
        {"missing", dir.file("absent.m7").string(), "Erreur: ouverture impossible."},
        {"a FIFO, which would block", fifo, "Erreur: ce n'est pas un fichier ordinaire."},
        {"a folder", dir.file("").string(), "Erreur: ce n'est pas un fichier ordinaire."},
        {"too long", image("big.m7", 69632), "Erreur: mauvais format de fichier."},
        {"not a multiple of 4096", image("odd.m7", 10000), "Erreur: mauvais format de fichier."},
        {"no space", dir.file("nospace.m7").string(), "Erreur: mauvais format de fichier."},
        {"first space past 64 KB", image("late.m7", 69632, 65536, " "), "Erreur: mauvais format de fichier."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<uint8_t>* keep = &mem.cart.bank[0];
        EXPECT_EQ(to7_LoadMemo7(r.path.c_str()), 0);
        EXPECT_STREQ(to7_error_msg, r.message);
        EXPECT_EQ(mem.cart.nbank, 1);
        EXPECT_EQ(&mem.cart.bank[0], keep);
        EXPECT_EQ(mem.cart.bank[0][100], 1);
        EXPECT_EQ(label, to7_GetMemo7Label());
        EXPECT_EQ(name, to7_GetMemo7Filename());
    }
}

TEST_F(Memo7, LabelKeepsPrintableCharactersUpToLowercaseZ) {
    ASSERT_EQ(to7_LoadMemo7(image("c.m7", 4096, 3, "ab Basic{|}~^x\x01yz\x80 0123456789").c_str()), 2);
    // The label starts after the first space and is 25 characters long. Each of {|}~^ and the
    // bytes 0x01 and 0x80 becomes a space, and the final 9 is cut off.
    EXPECT_STREQ(to7_GetMemo7Label(), "Basic     x yz  012345678");
}

TEST_F(Memo7, LabelStopsAtAZeroByte) {
    std::string at = "A LABEL";
    // Pushed separately because a zero inside a string literal would end the text there. The label
    // is then padded with spaces to 25 and HIDDEN never shows.
    at.push_back('\0');
    at += "HIDDEN";
    ASSERT_EQ(to7_LoadMemo7(image("c.m7", 4096, 0, at).c_str()), 2);
    EXPECT_STREQ(to7_GetMemo7Label(), "LABEL                    ");
}

// The only space is byte 4095, so the label starts at 4096, in the zero fill of the same bank, and
// comes out as padding alone.
TEST_F(Memo7, LabelAfterALastSpaceIsTheZeroFill) {
    std::vector<uint8_t> data(4096, 'A');
    data.back() = ' ';
    write_file(dir.file("c.m7"), data);
    ASSERT_EQ(to7_LoadMemo7(dir.file("c.m7").c_str()), 2);
    EXPECT_EQ(std::string(to7_GetMemo7Label()), std::string(25, ' '));
}

TEST_F(Memo7, LabelNearTheEndOfBankZeroComesFromTheImage) {
    // The space is the bank's last byte but one: the label runs into bank 1.
    ASSERT_EQ(to7_LoadMemo7(image("c.m7", 32768, 16382, " ZBANK1").c_str()), 2);
    // Z is the last byte of bank 0 and the rest is read from bank 1, so the label must not stop at
    // the bank border.
    std::string expected = "Z";
    expected += "BANK1";
    expected += std::string(19, ' ');  // bank 1 bytes are 2: control characters
    EXPECT_EQ(std::string(to7_GetMemo7Label()), expected);
    // Near the end of the image itself, past it is nothing but zero.
    ASSERT_EQ(to7_LoadMemo7(image("d.m7", 16384, 16380, "x YZ").c_str()), 2);
    EXPECT_EQ(std::string(to7_GetMemo7Label()), "YZ" + std::string(23, ' '));
}

TEST_F(Memo7, FileNameIsKeptCutTo128Characters) {
    // 150 characters in one folder name push the path past 128 wherever the scratch directory is.
    // The load still succeeds, so the file is opened by its full path and only the kept name is
    // cut.
    const std::string sub(150, 'd');
    std::filesystem::create_directory(dir.file(sub));
    const std::string path = image(sub + "/c.m7", 4096);
    ASSERT_EQ(to7_LoadMemo7(path.c_str()), 2);
    EXPECT_EQ(std::string(to7_GetMemo7Filename()), path.substr(0, 128));
}

TEST_F(Memo7, ReloadsByItsOwnStoredName) {
    const std::string path = image("r.m7", 8192);
    ASSERT_EQ(to7_LoadMemo7(path.c_str()), 2);
    // The path passed in is the string the getter returned, so storing the new name must not spoil
    // it before the file is read.
    ASSERT_EQ(to7_LoadMemo7(to7_GetMemo7Filename()), 2);
    EXPECT_EQ(std::string(to7_GetMemo7Filename()), path);
    EXPECT_EQ(mem.cart.nbank, 1);
}

TEST_F(Memo7, BanksAreReusedAddedAndReleased) {
    ASSERT_EQ(to7_LoadMemo7(image("one.m7", 16384).c_str()), 2);
    // The address of the bytes shows whether bank 0 keeps its storage when a larger and then a
    // smaller cartridge replaces it.
    const uint8_t* bank0 = mem.cart.bank[0].data();
    ASSERT_EQ(to7_LoadMemo7(image("four.m7", 65536).c_str()), 2);
    EXPECT_EQ(mem.cart.bank[0].data(), bank0);
    EXPECT_EQ(mem.cart.nbank, 4);
    ASSERT_EQ(to7_LoadMemo7(image("one.m7", 16384).c_str()), 2);
    EXPECT_EQ(mem.cart.bank[0].data(), bank0);
    for (int b = 1; b < TO7_MAX_CART_BANKS; b++) EXPECT_TRUE(mem.cart.bank[b].empty());
}

TEST_F(Memo7, ColdResetMapsBankZeroAndWritesSelectBanks) {
    ASSERT_EQ(to7_LoadMemo7(image("two.m7", 32768).c_str()), 2);
    to7_ColdReset();
    EXPECT_EQ(read(0x0100), 1);
    // The address selects the bank, not the value written: $0001 brings in bank 1, whose bytes are
    // 2.
    write(0x0001, 0);
    EXPECT_EQ(read(0x0100), 2);
    EXPECT_EQ(read(0x3FFF), 2);
    write(0x2000, 0);  // the upper half selects nothing
    // The low bits of $2000 are zero like those of $0100, which leaves bank 0 in place below, so
    // still reading 2 shows that the write was ignored.
    EXPECT_EQ(read(0x0100), 2);
    write(0x1FFE, 0);
    EXPECT_EQ(read(0x0100), 1);
    write(0x0100, 0x77);  // nothing is stored in a cartridge
    EXPECT_EQ(read(0x0100), 1);
}

TEST_F(Memo7, ReleasedBankIsNotLeftMapped) {
    ASSERT_EQ(to7_LoadMemo7(image("four.m7", 65536).c_str()), 2);
    to7_ColdReset();
    // Maps the fourth bank, which the one-bank cartridge then releases. No reset follows the
    // second load, so the loader itself has to map bank 0 again.
    write(0x0003, 0);
    ASSERT_EQ(read(0x0100), 4);
    ASSERT_EQ(to7_LoadMemo7(image("one.m7", 16384).c_str()), 2);
    EXPECT_EQ(read(0x0100), 1);
}

}  // namespace
}  // namespace machine_test
