/*
 * Gets the clipboard's text by running a helper program and collecting its standard output through
 * a pipe. clipboard_read picks the first entry of kReaders that on_path finds, and run starts it,
 * has take_output drain the pipe, then reaps the child. The order matters: the parent gives up its
 * write end before reading, and the exit status is judged only after the output has ended. No
 * state outlives a call.
 */
#include "controls/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// One budget for the whole answer, not for each read.
constexpr auto kAnswerTime = std::chrono::milliseconds(2000);

struct reader {
    const char* name;
    std::array<const char*, 3> args;  // after the program's path; null-padded
};
constexpr std::array<reader, 2> kReaders = {{
    {"xclip", {"-selection", "clipboard", "-o"}},
    {"wl-paste", {"--no-newline", nullptr, nullptr}},
}};

// Sole owner of a descriptor, with -1 meaning none. reset may be called early and again by the
// destructor, since the second call finds -1 and closes nothing.
class unique_fd {
public:
    explicit unique_fd(int fd = -1) : fd_(fd) {}
    ~unique_fd() { reset(); }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class spawn_actions {
public:
    spawn_actions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    // Only a set that was initialised may be destroyed, hence the flag.
    ~spawn_actions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    spawn_actions(const spawn_actions&) = delete;
    spawn_actions& operator=(const spawn_actions&) = delete;
    explicit operator bool() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_;
};

bool executable(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because a directory with search permission also passes X_OK.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Only absolute entries count: an empty or relative one would run whatever
// lies in the working directory, which holds the user's files.
std::optional<std::string> on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // For "/usr/bin:/bin" the colon is at 8, so 9 characters go and "/bin" remains; the last
        // entry has no colon, and dropping everything ends the loop.
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate = std::string(dir) + "/" + std::string(name);
        if (executable(candidate)) return candidate;
    }
    return std::nullopt;
}

// Reads the child's output until it closes it, the limit or the deadline.
clipboard_status take_output(int fd, std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    std::array<char, 4096> buffer;
    while (true) {
        // Worked out afresh on each turn, so neither a signal nor output that trickles in extends
        // the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return clipboard_status::failed;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return clipboard_status::failed;
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return clipboard_status::failed;
        if (got == 0) return clipboard_status::read;
        // Cannot wrap, as text never grows past the limit. With 65000 bytes held and 4096 read,
        // room is 536: that much is kept and the result is cut. At exactly 65536 bytes room is 0,
        // and the next read tells a complete text from a longer one.
        const size_t room = kClipboardLimit - text.size();
        text.append(buffer.data(), std::min(room, static_cast<size_t>(got)));
        if (static_cast<size_t>(got) > room) return clipboard_status::cut;
    }
}

clipboard_text run(const std::string& path, const reader& r) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the helper; the copy made as its standard output
    // stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return {clipboard_status::failed, {}};
    unique_fd out(fds[0]), in(fds[1]);
    spawn_actions actions;
    if (!actions) return {clipboard_status::failed, {}};
    posix_spawn_file_actions_adddup2(actions.get(), in.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const char* a : r.args)
        if (a) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return {clipboard_status::failed, {}};
    // While the parent still held this write end, the pipe would never report end of file.
    in.reset();
    clipboard_text result{clipboard_status::failed, {}};
    result.status = take_output(out.get(), result.text);
    // What it still has to say is not wanted; a helper that hangs is not waited for.
    if (result.status != clipboard_status::read) kill(pid, SIGKILL);
    out.reset();
    int wstatus = 0;
    // Reaps the child on every path, so none is left as a zombie.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    const bool exited_well = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    // Complete output counts only with exit code 0. A cut text is kept although its helper was
    // killed.
    if (result.status == clipboard_status::read && !exited_well) result = {clipboard_status::failed, {}};
    if (result.status == clipboard_status::failed) result.text.clear();
    return result;
}

}  // namespace

clipboard_text clipboard_read() {
    // The second program is tried only when the first is not found, not when it fails.
    for (const reader& r : kReaders)
        if (auto path = on_path(r.name)) return run(*path, r);
    return {clipboard_status::no_tool, {}};
}
