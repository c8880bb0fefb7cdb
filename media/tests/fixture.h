// Test scaffolding: a flat 64 KB behind the segment table, scratch files.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/mc6809.h"
#include "machine/memory.h"
#include "machine/tests/folder.h"

namespace media_test {

// Maps the whole address space onto one array, as if every segment were
// RAM, so the services' reads and writes can be checked byte for byte.
struct flat_memory {
    std::array<uint8_t, 65536> bytes{};
    flat_memory() {
        for (int i = 0; i < 16; ++i)
            mempager.segment[i] = &bytes[static_cast<size_t>(i) * 4096];
        mem.cart.nbank = 1;
        mem.mon.bank[0].assign(8192, 0);
        mem.ram.bank[0].assign(16384, 0);  // what a video store draws from
    }
    ~flat_memory() {
        for (auto& s : mempager.segment)
            s = nullptr;
        mem.cart.nbank = 0;
    }
    uint8_t& operator[](int address) { return bytes[static_cast<size_t>(address & 0xFFFF)]; }
};

class scratch_dir {
public:
    scratch_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "to7media.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~scratch_dir() {
        test_folder::remove_tree(path_);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& name, const std::vector<uint8_t>& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes that would take a file past `bytes` fail from now until the end of
// the scope, as on a full disk.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, nullptr);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit saved_{};
};

inline MC6809_REGS regs_with_carry(int carry) {
    MC6809_REGS r{};
    r.cc = carry ? 0x01 : 0x00;
    return r;
}

}  // namespace media_test
