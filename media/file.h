// Host files held by RAII: a std::FILE* that closes itself.
#pragma once

#include <cstdio>
#include <memory>

struct media_file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using media_file = std::unique_ptr<std::FILE, media_file_closer>;

inline media_file media_open(const char* name, const char* mode) {
    return media_file(std::fopen(name, mode));
}
