// The program run as a child process in a folder of its own: its streams
// go to files, its environment is ours with a few names changed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it.
class scratch {
public:
    scratch();
    ~scratch();
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    fs::path path;
};

// NAME=VALUE to set, or NAME alone (no value) to remove.
using env_change = std::pair<std::string, std::optional<std::string>>;

class child {
public:
    // Its standard input is `input`, /dev/null by default.
    child(const std::vector<std::string>& argv, const fs::path& cwd, const std::vector<env_change>& env,
          const fs::path& input = "/dev/null");
    ~child();  // kills it if it still runs
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    // Exit status, or 128 + the signal; nothing if still running after `limit`.
    std::optional<int> wait_for(std::chrono::milliseconds limit);
    bool running();
    int thread_count() const;
    pid_t pid() const { return pid_; }
    void signal(int number) const;
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    scratch streams_;
};

std::string slurp(const fs::path& p);
// Copies the skins folder the program needs to start.
void copy_skins(const fs::path& dir);
// Polls `ready` every 50 ms until it holds or `limit` has passed.
bool eventually(std::chrono::milliseconds limit, const std::function<bool()>& ready);

}  // namespace program_test
