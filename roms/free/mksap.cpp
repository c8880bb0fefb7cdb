// to7-mksap: writes a bootable disk image. Track 0, sector 1 holds the boot
// code in the machine's boot form; the program follows from sector 2 of
// track 0; every other sector reads as a freshly formatted one.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/sap.h"

namespace {

constexpr int PROGRAM_SECTORS = SAP_SECTORS - 1;  // the rest of track 0
constexpr uint8_t FORMATTED = 0xE5;
constexpr size_t BOOT_CODE = 127;  // the bytes the machine's monitor restores and runs
constexpr uint8_t BOOT_SUM = 0x55;

bool read_file(const char* path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

sap_sector sector_of(const std::vector<uint8_t>& bytes, size_t at) {
    sap_sector s{};
    for (size_t i = 0; i < s.size() && at + i < bytes.size(); ++i) s[i] = bytes[at + i];
    return s;
}

// The machine's boot form: the 127 code bytes stored negated, then the sum
// of the code bytes plus $55, which the monitor checks before it runs them.
sap_sector boot_sector(const std::vector<uint8_t>& code) {
    sap_sector s{};
    uint8_t sum = BOOT_SUM;
    for (size_t i = 0; i < code.size(); ++i) {
        s[i] = static_cast<uint8_t>(-code[i]);
        sum = static_cast<uint8_t>(sum + code[i]);
    }
    s[BOOT_CODE] = sum;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: to7-mksap OUT.sap BOOT.bin PROGRAM.bin\n", stderr);
        return 2;
    }
    std::vector<uint8_t> boot, program;
    if (!read_file(argv[2], boot) || !read_file(argv[3], program)) {
        std::fprintf(stderr, "to7-mksap: cannot read %s or %s\n", argv[2], argv[3]);
        return 1;
    }
    if (boot.size() > BOOT_CODE || program.size() > size_t{PROGRAM_SECTORS} * SAP_SECTOR_SIZE) {
        std::fprintf(stderr, "to7-mksap: the boot sector holds %lu bytes of code, the program %d\n",
                     static_cast<unsigned long>(BOOT_CODE), PROGRAM_SECTORS * SAP_SECTOR_SIZE);
        return 1;
    }
    sap_sector blank{};
    blank.fill(FORMATTED);
    std::vector<uint8_t> image(sap_header.begin(), sap_header.end());
    for (int t = 0; t < SAP_TRACKS; ++t)
        for (int s = 1; s <= SAP_SECTORS; ++s) {
            sap_sector data = blank;
            if (t == 0 && s == 1) data = boot_sector(boot);
            if (t == 0 && s > 1) data = sector_of(program, size_t(s - 2) * SAP_SECTOR_SIZE);
            const sap_record r = sap_make_record(t, s, data);
            image.insert(image.end(), r.begin(), r.end());
        }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            std::fprintf(stderr, "to7-mksap: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "to7-mksap: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
