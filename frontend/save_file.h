// Writing a small file whole or not at all: a temporary file beside it,
// renamed over it once every byte reached it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/file.h"

inline mode_t thom_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// write(FILE*) returns false on an error of its own; any failure leaves the
// previous file as it was and nothing beside it.
template <typename F>
bool thom_save_file(const char* path, F write) {
    std::string temp = std::string(path) + ".XXXXXX";
    to7_file f = to7_open_temp(temp);
    if (!f)
        return false;
    // A unique file is made private; a saved file is as readable as any other.
    fchmod(fileno(f.get()), static_cast<mode_t>(0666 & ~thom_umask()));
    const bool written = write(f.get()) && !std::ferror(f.get());
    if (!to7_close(f) || !written || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
