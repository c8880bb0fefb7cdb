// A C stream closed when it goes out of scope.
#pragma once

#include <cstdio>
#include <memory>

struct to7_file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using to7_file = std::unique_ptr<std::FILE, to7_file_closer>;

inline to7_file to7_open(const char* name, const char* mode) { return to7_file(std::fopen(name, mode)); }
