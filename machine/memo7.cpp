/*
 * Loads a cartridge image into the machine's 16 KB banks and keeps its label and path for the
 * getters. A first pass over the stream finds the label and checks the length; only then are the
 * banks resized and filled by a second pass, so a badly formatted file leaves the loaded cartridge
 * alone. The label is read out of the filled banks, so it comes last.
 */
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "machine/error.h"
#include "machine/file.h"
#include "machine/memory.h"
#include "machine/to7.h"

namespace {

constexpr long kMaxLength = 65536;
constexpr long kLengthUnit = 4096;
constexpr int kBankSize = 16384;
constexpr int kLabelLength = 25;
constexpr size_t kFilenameLength = 128;

char memo7_label[kLabelLength + 1];
char memo7_filename[kFilenameLength + 1];

// The byte at `offset` of the image as loaded; past the image, the zero fill
// of its last bank or nothing.
int image_byte(long offset) {
    const long bank = offset / kBankSize;
    if (bank >= mem.cart.nbank) return 0;
    return mem.cart.bank[bank][offset % kBankSize];
}

void store_label(long offset) {
    bool ended = false;
    for (int i = 0; i < kLabelLength; i++) {
        int c = ended ? 0 : image_byte(offset + i);
        // A zero byte ends the label; it and all that follow become spaces, so the text always has
        // 25 characters.
        if (c == 0) ended = true;
        if (c < 0x20 || c > 0x7A || c == '^') c = ' ';
        memo7_label[i] = static_cast<char>(c);
    }
    memo7_label[kLabelLength] = '\0';
}

}  // namespace

int to7_LoadMemo7(const char* filename) {
    const std::string name = filename;  // may be the stored name itself
    const char* path = name.c_str();
    to7_open_failure why{};
    to7_file file = to7_open_regular(path, "rb", &why);
    if (!file) return to7_open_error(why, ERR_OPEN);

    long label_offset = 0;
    for (;;) {
        const int c = std::fgetc(file.get());
        if (c == EOF || label_offset >= kMaxLength) return ErrorMessage(ERR_BAD_FORMAT, nullptr);
        label_offset++;
        if (c == ' ') break;
    }
    // The bytes up to the first space are already consumed and counted. Counting stops one past
    // the limit, enough to refuse a longer file.
    long length = label_offset;
    while (std::fgetc(file.get()) != EOF && length <= kMaxLength) length++;
    if (length > kMaxLength || length % kLengthUnit != 0) return ErrorMessage(ERR_BAD_FORMAT, nullptr);

    // Rounds up to whole banks: 4096 bytes take 1, 20480 take 2.
    const int n = static_cast<int>((length - 1) / kBankSize + 1);
    try {
        for (int i = 0; i < n; i++)
            if (mem.cart.bank[i].size() != kBankSize) mem.cart.bank[i].resize(kBankSize);
    } catch (const std::bad_alloc&) {
        return ErrorMessage(ERR_ALLOC, nullptr);
    }
    // Swapping with an empty vector frees the memory, which clear() would keep.
    for (int i = n; i < TO7_MAX_CART_BANKS; i++) std::vector<uint8_t>().swap(mem.cart.bank[i]);
    mem.cart.nbank = n;
    // The segments keep showing the old banks until the cold reset, except a
    // released bank, which must not stay mapped.
    if (mempager.cart.page >= n && mempager.cart.update) {
        // Bank 0 always exists here, as n is at least 1.
        mempager.cart.page = 0;
        mempager.cart.update();
    }

    std::rewind(file.get());
    for (int i = 0; i < n; i++) {
        auto& bank = mem.cart.bank[i];
        const size_t got = std::fread(bank.data(), 1, kBankSize, file.get());
        std::memset(bank.data() + got, 0, kBankSize - got);
    }

    store_label(label_offset);
    std::strncpy(memo7_filename, path, kFilenameLength);
    // strncpy adds no terminator when the path fills all 128 characters.
    memo7_filename[kFilenameLength] = '\0';
    return 2;
}

const char* to7_GetMemo7Label() { return memo7_label; }

const char* to7_GetMemo7Filename() { return memo7_filename; }
