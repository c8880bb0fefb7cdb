// Folders the tests make and look into, through opendir and readdir: the
// handheld's C++ library is built without directory iteration, so
// std::filesystem cannot list or remove a folder with something in it there.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test_folder {

// The names in `dir`, without "." and "..", in the order the system lists them.
inline std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// What `path` is, a link not followed (std::filesystem there cannot tell a
// link from what it names).
inline std::filesystem::file_type type_of(const std::string& path) {
    using type = std::filesystem::file_type;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return type::not_found;
    if (S_ISLNK(st.st_mode)) return type::symlink;
    if (S_ISDIR(st.st_mode)) return type::directory;
    if (S_ISREG(st.st_mode)) return type::regular;
    if (S_ISFIFO(st.st_mode)) return type::fifo;
    if (S_ISCHR(st.st_mode)) return type::character;
    if (S_ISBLK(st.st_mode)) return type::block;
    return type::unknown;
}

// What the link `path` names, "" when it is none.
inline std::string link_target(const std::string& path) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Removes `path` and, when it is a folder, everything in it; symbolic
// links are removed, never followed.
inline void remove_tree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);  // a test may have taken the rights away
        for (const std::string& name : entries(path)) remove_tree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace test_folder
