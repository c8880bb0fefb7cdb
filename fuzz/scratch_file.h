// For fuzz targets whose reader takes a path: one scratch file (or folder)
// for the whole run, rewritten with each input, removed at exit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct fuzz_scratch_file {
    std::string name;
    explicit fuzz_scratch_file(const char* stem) {
        std::string pattern = std::string("/tmp/") + stem + ".XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();  // a target that cannot write its input would fuzz nothing
        close(fd);
        name = pattern;
    }
    ~fuzz_scratch_file() { std::remove(name.c_str()); }
    fuzz_scratch_file(const fuzz_scratch_file&) = delete;
    fuzz_scratch_file& operator=(const fuzz_scratch_file&) = delete;

    const char* write(const uint8_t* data, size_t size) const {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (!f)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size)
            std::abort();
        std::fclose(f);
        return name.c_str();
    }
};

struct fuzz_scratch_dir {
    std::string name;
    explicit fuzz_scratch_dir(const char* stem) {
        std::string pattern = std::string("/tmp/") + stem + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        name = pattern;
    }
    ~fuzz_scratch_dir() { rmdir(name.c_str()); }  // only when the target left it empty
    fuzz_scratch_dir(const fuzz_scratch_dir&) = delete;
    fuzz_scratch_dir& operator=(const fuzz_scratch_dir&) = delete;
};
