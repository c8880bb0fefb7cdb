// C streams closed when they go out of scope, and files saved whole.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "machine/error.h"

struct to7_file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using to7_file = std::unique_ptr<std::FILE, to7_file_closer>;

inline to7_file to7_open(const char* name, const char* mode) { return to7_file(std::fopen(name, mode)); }

// Why to7_open_regular gave no stream.
enum class to7_open_failure { none, missing, cannot_open, not_regular };

// The stream of a descriptor opened without waiting, once it is known to be
// a regular file; the descriptor is closed on any failure.
inline to7_file to7_regular_stream(int fd, const char* mode, to7_open_failure* failure) {
    to7_open_failure why = to7_open_failure::cannot_open;
    std::FILE* f = nullptr;
    struct stat st {};
    if (fd < 0)
        why = to7_open_failure::cannot_open;
    else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = to7_open_failure::not_regular;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        f = fdopen(fd, mode);
    if (!f && fd >= 0)
        close(fd);
    if (failure)
        *failure = f ? to7_open_failure::none : why;
    return to7_file(f);
}

// An existing regular file opened to read ("rb", "r") or update ("rb+"),
// never created. A FIFO would block the open or the first read for ever and
// a device is nobody's image: anything but a regular file is refused, and
// the open itself never waits, in case the name changed after the check.
inline to7_file to7_open_regular(const char* name, const char* mode, to7_open_failure* failure = nullptr) {
    struct stat st {};
    const bool found = stat(name, &st) == 0;
    if (!found || !S_ISREG(st.st_mode)) {
        if (failure)
            *failure = found                                ? to7_open_failure::not_regular
                       : errno == ENOENT || errno == ENOTDIR ? to7_open_failure::missing
                                                             : to7_open_failure::cannot_open;
        return to7_file();
    }
    const int access = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    return to7_regular_stream(open(name, access | O_NONBLOCK | O_NOCTTY), mode, failure);
}

// A file to write from its start ("w", "wb"): created, or a regular file
// emptied. A FIFO would block the open until a reader came, and a device
// is no file of ours: both are refused (`failure` says so), as is a link
// to either.
inline to7_file to7_open_output(const char* name, const char* mode, to7_open_failure* failure = nullptr) {
    struct stat st {};
    if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (failure)
            *failure = to7_open_failure::not_regular;
        return to7_file();
    }
    // Should the name turn into a FIFO after the check, the open fails at
    // once; a device ignores the truncation.
    return to7_regular_stream(open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY, 0666), mode, failure);
}

// True when `name` exists and is anything but a regular file (a link
// followed): an output never replaces those.
inline bool to7_is_special(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 && !S_ISREG(st.st_mode);
}

// Stores the message of a failed to7_open_regular, `extra` (the name, or
// null) after it: its own text for what is not a regular file, else the
// message of `code`.
inline int to7_open_error(to7_open_failure why, int code, const char* extra = nullptr) {
    if (why != to7_open_failure::not_regular)
        return ErrorMessage(code, extra);
    std::string text = TO7_MSG_NOT_A_FILE;
    if (extra)
        text = text + " " + extra;
    return ErrorMessage(ERR_TEXT_ONLY, text.c_str());
}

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

// Where a save of `path` lands: a link is followed to the file it names,
// which the save replaces in its own folder, so that the link stays a link
// to the new contents. False for anything else than a regular file (a
// device, a folder, a FIFO, a dangling link): a save never replaces those.
struct to7_save_target {
    std::string path;
    bool exists = false;
    mode_t mode = 0;  // the permissions of the file replaced
};
inline bool to7_find_save_target(const char* path, to7_save_target* t) {
    struct stat st {};
    if (lstat(path, &st) != 0) {
        if (errno != ENOENT)
            return false;
        *t = {path, false, 0};
        return true;
    }
    std::string target = path;
    if (S_ISLNK(st.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
        if (!real || stat(real.get(), &st) != 0)
            return false;
        target = real.get();
    }
    if (!S_ISREG(st.st_mode))
        return false;
    *t = {target, true, static_cast<mode_t>(st.st_mode & 07777)};
    return true;
}

// A file written whole or not at all, when its writing takes a while (a
// run's sound): begin() opens a temporary file beside the target, commit()
// renames it over the old one once every byte reached it. Any failure, or
// no commit, leaves the previous file as it was and nothing beside it.
class to7_saving {
public:
    to7_saving() = default;
    to7_saving(const to7_saving&) = delete;
    to7_saving& operator=(const to7_saving&) = delete;
    ~to7_saving() { abandon(); }

    // False when `path` is no place for a save, or the file cannot be made.
    bool begin(const char* path) {
        abandon();
        if (!to7_find_save_target(path, &target_))
            return false;
        temp_ = target_.path + ".XXXXXX";
        file_ = to7_open_temp(temp_);
        if (!file_)
            return false;
        // A unique file is made private; a new file is as readable as one a
        // plain fopen creates, a replaced one keeps its permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fileno(file_.get()), target_.exists ? target_.mode : static_cast<mode_t>(0666 & ~mask));
        return true;
    }
    std::FILE* get() const { return file_.get(); }
    // `written`: the caller's own writes all succeeded.
    bool commit(bool written = true) {
        if (!file_)
            return false;
        written = written && !std::ferror(file_.get());
        if (!to7_close(file_) || !written || std::rename(temp_.c_str(), target_.path.c_str()) != 0) {
            std::remove(temp_.c_str());
            temp_.clear();
            return false;
        }
        temp_.clear();
        return true;
    }
    void abandon() {
        if (file_)
            file_.reset();
        if (!temp_.empty())
            std::remove(temp_.c_str());
        temp_.clear();
    }

private:
    to7_save_target target_;
    std::string temp_;
    to7_file file_;
};

// Writes a file whole or not at all: write(FILE*) fills a temporary file
// beside it (false on an error of its own), which is renamed over the old
// one once every byte reached it.
template <typename F>
bool to7_save_file(const char* path, F write) {
    to7_saving save;
    return save.begin(path) && save.commit(write(save.get()));
}
