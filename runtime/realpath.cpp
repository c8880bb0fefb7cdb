// realpath: 2.4 has no call for it, so the path is walked a component at a
// time, following each link as the kernel would.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int max_links = 40;  // Linux's limit before ELOOP

// Moves components from rest to done, which holds the link-free path so far, without a trailing
// slash and empty for the root. Every component must exist, the last included. On failure errno is
// set and out is untouched.
bool resolve(const char* path, std::string& out) {
    if (path == nullptr || *path == '\0') {
        errno = path ? ENOENT : EINVAL;
        return false;
    }
    std::string rest = path;
    std::string done;
    if (rest[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        done = cwd;
        if (done == "/") done.clear();
    }
    int links = 0;
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = std::min(rest.find('/', at), rest.size());
        const std::string name = rest.substr(at, end - at);
        // After the last component this is one past the size, hence the at < rest.size() tests
        // before substr.
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // Cutting the text is enough because done holds no links: "/a/b" becomes "/a", and the
            // root stays empty.
            const size_t slash = done.rfind('/');
            done.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string next = done + "/" + name;
        struct stat st {};
        if (lstat(next.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            if (++links > max_links) {
                errno = ELOOP;
                return false;
            }
            char target[PATH_MAX];
            const ssize_t n = readlink(next.c_str(), target, sizeof target - 1);
            if (n < 0) return false;
            target[n] = '\0';
            // The target takes the link's place before what is left: target "c/d" with "e" to go
            // gives "c/d/e". A relative target continues from done, the link's own folder.
            rest = std::string(target) + (at < rest.size() ? "/" + rest.substr(at) : "");
            at = 0;
            if (target[0] == '/') done.clear();
            continue;
        }
        // A slash follows the name, so "file/" fails like "file/x".
        if (end < rest.size() && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        done = next;
    }
    out = done.empty() ? "/" : done;
    return true;
}

}  // namespace

extern "C" char* realpath(const char* path, char* resolved) {
    std::string out;
    if (!resolve(path, out)) return nullptr;
    // PATH_MAX counts the terminator, so 4095 characters is the longest result.
    if (out.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    // With resolved null the caller owns the buffer and frees it; otherwise resolved must hold
    // PATH_MAX bytes.
    char* buffer = resolved ? resolved : static_cast<char*>(std::malloc(PATH_MAX));
    if (!buffer) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return buffer;
}
