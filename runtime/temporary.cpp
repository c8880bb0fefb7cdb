// mkstemp and mkdtemp: newlib's mkdtemp fails for want of mkdir on this
// target, and both live in one of its objects, so both are ours.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Fills the trailing XXXXXX from a generator seeded by the time and the
// process, then calls `make` until a name is free.
template <typename Make>
bool fill_and_make(char* pattern, Make make) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return false;
    }
    static uint32_t state = 0;
    if (state == 0) {
        timeval now{};
        gettimeofday(&now, nullptr);
        state = static_cast<uint32_t>(now.tv_usec) * 2654435761u ^ static_cast<uint32_t>(getpid()) << 16 ^
                static_cast<uint32_t>(now.tv_sec);
        state |= 1;
    }
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (size_t i = length - 6; i < length; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            pattern[i] = letters[state % (sizeof letters - 1)];
        }
        if (make(pattern)) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

extern "C" {

int mkstemp(char* pattern) {
    int fd = -1;
    fill_and_make(pattern, [&](const char* name) { return (fd = open(name, O_RDWR | O_CREAT | O_EXCL, 0600)) >= 0; });
    return fd;
}

char* mkdtemp(char* pattern) {
    return fill_and_make(pattern, [](const char* name) { return mkdir(name, 0700) == 0; }) ? pattern : nullptr;
}

}  // extern "C"
