// A C stream closed when it goes out of scope.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

struct to7_file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using to7_file = std::unique_ptr<std::FILE, to7_file_closer>;

inline to7_file to7_open(const char* name, const char* mode) { return to7_file(std::fopen(name, mode)); }

// Closes now and tells whether everything written reached the file: a full
// disk often shows only when the last buffer goes out.
inline bool to7_close(to7_file& f) {
    std::FILE* raw = f.release();
    return raw && std::fclose(raw) == 0;
}

// A new file of a unique name made from `name`, whose last six characters
// are "XXXXXX" and become the unique part; opened for update, or null with
// nothing created.
inline to7_file to7_open_temp(std::string& name) {
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    to7_file f(fdopen(fd, "wb+"));
    if (!f) {
        close(fd);
        std::remove(name.c_str());
    }
    return f;
}

// Writes a file whole or not at all: write(FILE*) fills a temporary file
// beside it (false on an error of its own), which is renamed over the old
// one once every byte reached it. Any failure leaves the previous file as
// it was and nothing beside it.
template <typename F>
bool to7_save_file(const char* path, F write) {
    std::string temp = std::string(path) + ".XXXXXX";
    to7_file f = to7_open_temp(temp);
    if (!f)
        return false;
    // A unique file is made private; a saved file is as readable as one a
    // plain fopen creates.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(f.get()), static_cast<mode_t>(0666 & ~mask));
    const bool written = write(f.get()) && !std::ferror(f.get());
    if (!to7_close(f) || !written || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
