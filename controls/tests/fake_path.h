// Stand-ins for the clipboard programs: shell scripts in a folder of their
// own, which is the whole PATH for the life of the object.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include "machine/tests/folder.h"

namespace controls_test {

class fake_path {
public:
    fake_path() {
        if (const char* old = std::getenv("PATH")) old_ = old;
        std::string pattern = (std::filesystem::temp_directory_path() / "to7path.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        setenv("PATH", dir_.c_str(), 1);
    }
    ~fake_path() {
        setenv("PATH", old_.c_str(), 1);
        test_folder::remove_tree(dir_);
    }
    fake_path(const fake_path&) = delete;
    fake_path& operator=(const fake_path&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // A program `name` running `body` under /bin/sh; it finds no other
    // program by name.
    void tool(const std::string& name, const std::string& body) const {
        const auto path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }
    // One that prints `text` as it is and notes its arguments, one a line.
    void printing(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / (name + ".out"), std::ios::binary) << text;
        tool(name, "printf '%s\\n' \"$@\" > '" + (dir_ / "args").string() + "'\nexec /bin/cat '" +
                       (dir_ / (name + ".out")).string() + "'");
    }
    std::string args() const {
        std::ifstream in(dir_ / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string old_;
    std::filesystem::path dir_;
};

}  // namespace controls_test
