// Output files replaced together, through unique temporary files.
#include "tools/asm/outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MAX_LINKS = 40;  // as the kernel's own limit on a path's links

std::string reason() { return std::strerror(errno); }

// A single write may take only part of the data, so the loop moves p on and shrinks size until
// nothing is left. A result of 0 counts as failure, or the loop could spin for ever.
bool write_all(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The permissions a new file gets: those of the file it replaces, else 0666
// less the umask.
mode_t mode_for(const std::string& destination) {
    struct stat st {};
    if (::stat(destination.c_str(), &st) == 0) return st.st_mode & 07777;
    // The umask can be read only by setting it, hence the second call that puts it back. With a
    // umask of 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string asm_output_destination(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path p(path);
    // lstat and readlink: the handheld's C++ library cannot tell a link
    // from the file it names.
    for (int n = 0; n < MAX_LINKS; ++n) {
        struct stat st {};
        // A path that does not exist yet, or is no link, ends the walk and is the answer.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char target[4096];
        const ssize_t length = ::readlink(p.c_str(), target, sizeof target);
        // A target that fills the whole buffer may have been cut short, so it is not followed.
        if (length <= 0 || static_cast<size_t>(length) == sizeof target) break;
        const fs::path next(std::string(target, static_cast<size_t>(length)));
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p.string();
}

std::string asm_output_refusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return reason();
    }
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return {};
}

bool asm_read_existing(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (std::string why = asm_output_refusal(path); !why.empty()) {
        error = why;
        return false;
    }
    // Not blocking on a FIFO put there after the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The file may vanish between the check and the open; that counts as missing, with out
        // left empty.
        if (errno == ENOENT) return true;
        error = reason();
        return false;
    }
    struct stat st {};
    // This looks at the opened descriptor, so it judges the very file that is read, even if the
    // path has since come to name another.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        ::close(fd);
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reason();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

asm_outputs::~asm_outputs() {
    for (const asm_staged_file& f : files_) ::unlink(f.temporary.c_str());
}

bool asm_outputs::stage(const std::string& path, const void* data, size_t size, std::string& error) {
    const std::string destination = asm_output_destination(path);
    if (std::string why = asm_output_refusal(destination); !why.empty()) {
        error = why;
        return false;
    }
    const std::filesystem::path dest(destination);
    // The temporary shares the destination's folder because rename cannot cross file systems.
    const std::string folder = dest.has_parent_path() ? dest.parent_path().string() : ".";
    std::string name = folder + "/." + dest.filename().string() + ".XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) {
        error = reason();
        return false;
    }
    // Recorded before the first write, so that the destructor removes the temporary even when
    // writing fails.
    files_.push_back({destination, templ.data()});
    // mkstemp creates the file with mode 0600, so the wanted permissions are set here.
    const bool ok = write_all(fd, data, size) && ::fchmod(fd, mode_for(destination)) == 0;
    // close may overwrite errno, and the earlier failure is the one to report.
    const int saved = errno;
    if (::close(fd) != 0 || !ok) {
        errno = ok ? errno : saved;
        error = reason();
        return false;
    }
    return true;
}

bool asm_outputs::commit(std::string& error) {
    for (size_t k = 0; k < files_.size(); ++k) {
        if (std::rename(files_[k].temporary.c_str(), files_[k].destination.c_str()) != 0) {
            error = files_[k].destination + ": " + reason();
            // The first k temporaries have already been renamed away. Dropping them leaves the
            // failed one and those after it for the destructor to unlink.
            files_.erase(files_.begin(), files_.begin() + static_cast<long>(k));
            return false;
        }
    }
    files_.clear();
    return true;
}
