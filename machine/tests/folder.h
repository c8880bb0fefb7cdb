// Folders the tests make and look into, through opendir and readdir: the
// handheld's C++ library is built without directory iteration, so
// std::filesystem cannot list or remove a folder with something in it there.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
