// newlib's file hooks and the POSIX file calls it lacks, on the kernel's
// own calls. newlib's open flags are BSD's and its stat has 64-bit times:
// both are translated here, nowhere else.
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/kernel.h"

namespace {

// One open flag as each side encodes it. The table is read in both directions, so a flag added
// here works for open, F_SETFL and F_GETFL alike.
struct flag_pair {
    int newlib, linux;
};
constexpr flag_pair open_flags[] = {
    {O_CREAT, kernel::o_creat},       {O_EXCL, kernel::o_excl},     {O_TRUNC, kernel::o_trunc},
    {O_APPEND, kernel::o_append},     {O_NONBLOCK, kernel::o_nonblock}, {O_NOCTTY, kernel::o_noctty},
    {O_DIRECTORY, kernel::o_directory}, {O_CLOEXEC, kernel::o_cloexec}};

// Builds the kernel's flags from newlib's: the access mode first, then one bit per table row.
// O_WRONLY | O_CREAT becomes 01 | 0100 = 0101. A flag without a row is dropped silently.
int linux_open_flags(int flags) {
    int out = 0;
    // The access mode is a small number, not a set of bits, so it is compared whole; read-only
    // adds nothing to out.
    switch (flags & O_ACCMODE) {
    case O_WRONLY: out = kernel::o_wronly; break;
    case O_RDWR: out = kernel::o_rdwr; break;
    default: break;
    }
    for (const auto& m : open_flags)
        if (flags & m.newlib) out |= m.linux;
    return out;
}

// The reverse of linux_open_flags, for F_GETFL. Kernel bits without a row in the table do not
// reach the caller.
int newlib_open_flags(int flags) {
    int out = 0;
    switch (flags & 3) {
    case kernel::o_wronly: out = O_WRONLY; break;
    case kernel::o_rdwr: out = O_RDWR; break;
    default: out = O_RDONLY; break;
    }
    for (const auto& m : open_flags)
        if (flags & m.linux) out |= m.newlib;
    return out;
}

// newlib's mode bits are the kernel's (S_IFMT 0170000 and the permissions).
void to_newlib(const kernel::stat32& k, struct stat* st) {
    *st = {};
    st->st_dev = static_cast<dev_t>(k.dev);
    st->st_ino = static_cast<ino_t>(k.ino);
    st->st_mode = k.mode;
    st->st_nlink = k.nlink;
    st->st_uid = k.uid;
    st->st_gid = k.gid;
    st->st_rdev = static_cast<dev_t>(k.rdev);
    st->st_size = static_cast<off_t>(k.size);
    st->st_blksize = static_cast<blksize_t>(k.blksize);
    st->st_blocks = static_cast<blkcnt_t>(k.blocks);
    // The kernel's seconds are unsigned here, so 0x80000000 widens to 2147483648 and not to a
    // negative time.
    st->st_atim = {static_cast<time_t>(k.atime), static_cast<long>(k.atime_nsec)};
    st->st_mtim = {static_cast<time_t>(k.mtime), static_cast<long>(k.mtime_nsec)};
    st->st_ctim = {static_cast<time_t>(k.ctime), static_cast<long>(k.ctime_nsec)};
}

// Shared by the three stat calls: arg is a descriptor or a path, and word() makes a register of
// either. The caller's structure is written only on success; a failure leaves it as it was, with
// errno set by the call.
template <kernel::call_number N, typename Arg>
int stat_call(Arg arg, struct stat* st) {
    kernel::stat32 k{};
    if (kernel::call_with<N>(arg, &k) < 0) return -1;
    to_newlib(k, st);
    return 0;
}

}  // namespace

extern "C" {

int _open(const char* path, int flags, ...) {
    int mode = 0;
    // Callers pass a mode only along with O_CREAT; reading an argument that was not passed is
    // undefined, so otherwise the mode stays 0.
    if (flags & O_CREAT) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, int);
        va_end(ap);
    }
    return static_cast<int>(kernel::call_with<kernel::nr_open>(path, linux_open_flags(flags), mode));
}

// The file status flags are open's, translated both ways; the descriptor
// commands' numbers and FD_CLOEXEC are the same on both sides.
int fcntl(int fd, int command, ...) {
    va_list ap;
    va_start(ap, command);
    switch (command) {
    case F_GETFL: {
        va_end(ap);
        const long flags = kernel::call<kernel::nr_fcntl>(fd, F_GETFL);
        // The error has to be caught before translation: -1 has every bit set and would come out
        // as a plausible set of flags.
        return flags < 0 ? -1 : newlib_open_flags(static_cast<int>(flags));
    }
    case F_SETFL: {
        const int flags = va_arg(ap, int);
        va_end(ap);
        return static_cast<int>(kernel::call<kernel::nr_fcntl>(fd, F_SETFL, linux_open_flags(flags)));
    }
    case F_DUPFD:
    case F_GETFD:
    case F_SETFD: {
        // F_GETFD has no third argument to read; the other two take an int.
        const int argument = command == F_GETFD ? 0 : va_arg(ap, int);
        va_end(ap);
        return static_cast<int>(kernel::call<kernel::nr_fcntl>(fd, command, argument));
    }
    // Commands not listed are refused before the kernel sees them, so one that needs a structure
    // must get its own case here.
    default:
        va_end(ap);
        errno = EINVAL;
        return -1;
    }
}
// A variable argument list cannot be handed on as it is, so the one int is taken out and passed
// again. For the two commands without an argument the 0 is a filler that fcntl does not read.
int _fcntl(int fd, int command, ...) {
    va_list ap;
    va_start(ap, command);
    const int argument = command == F_GETFD || command == F_GETFL ? 0 : va_arg(ap, int);
    va_end(ap);
    return fcntl(fd, command, argument);
}

// The device is cut to the kernel's 16 bits, which hold what makedev builds: makedev(4, 65) is 4 *
// 256 + 65 = 1089.
int mknod(const char* path, mode_t mode, dev_t device) {
    return static_cast<int>(kernel::call_with<kernel::nr_mknod>(path, mode, static_cast<uint16_t>(device)));
}

// A pipe is made as a node of type S_IFIFO. The mask keeps only permission bits, so type bits in
// mode cannot turn it into another kind of node.
int mkfifo(const char* path, mode_t mode) {
    return static_cast<int>(kernel::call_with<kernel::nr_mknod>(path, S_IFIFO | (mode & 07777), 0));
}

int _close(int fd) { return static_cast<int>(kernel::call<kernel::nr_close>(fd)); }

_READ_WRITE_RETURN_TYPE _read(int fd, void* buf, size_t n) {
    return static_cast<int>(kernel::call_with<kernel::nr_read>(fd, buf, n));
}

_READ_WRITE_RETURN_TYPE _write(int fd, const void* buf, size_t n) {
    return static_cast<int>(kernel::call_with<kernel::nr_write>(fd, buf, n));
}

_off_t _lseek(int fd, _off_t offset, int whence) {
    return kernel::call_with<kernel::nr_lseek>(fd, offset, whence);
}

int _fstat(int fd, struct stat* st) { return stat_call<kernel::nr_fstat>(fd, st); }
int _stat(const char* path, struct stat* st) { return stat_call<kernel::nr_stat>(path, st); }
int lstat(const char* path, struct stat* st) { return stat_call<kernel::nr_lstat>(path, st); }

// TCGETS succeeds on a terminal only.
int _isatty(int fd) {
    // Only the success of the call matters; what it writes here is thrown away, but the buffer
    // must be large enough for the kernel's structure.
    unsigned char termios[64];
    if (kernel::call_with<kernel::nr_ioctl>(fd, 0x5401, termios) < 0) {
        errno = ENOTTY;
        return 0;
    }
    return 1;
}

int _unlink(const char* path) { return static_cast<int>(kernel::call_with<kernel::nr_unlink>(path)); }
int _link(const char* from, const char* to) { return static_cast<int>(kernel::call_with<kernel::nr_link>(from, to)); }

// newlib's own rename is link plus unlink, which fails when the target
// exists: atomic saves rename a finished copy over the old file.
int rename(const char* from, const char* to) {
    return static_cast<int>(kernel::call_with<kernel::nr_rename>(from, to));
}
// The underscored name leads to the same call, so both replace an existing target.
int _rename(const char* from, const char* to) { return rename(from, to); }

// POSIX's remove takes folders too (newlib's only unlinks).
int remove(const char* path) {
    if (kernel::call_with<kernel::nr_unlink>(path) == 0) return 0;
    // Linux answers EISDIR when unlink meets a folder, and POSIX names EPERM for it. Other errors
    // are final, and rmdir is not tried.
    if (errno != EISDIR && errno != EPERM) return -1;
    const int unlink_error = errno;
    if (kernel::call_with<kernel::nr_rmdir>(path) == 0) return 0;
    // ENOTDIR means the path was no folder after all, so unlink's refusal was the real reason and
    // is what the caller gets; for a file that may not be deleted that is EPERM, not ENOTDIR.
    if (errno == ENOTDIR) errno = unlink_error;
    return -1;
}

int mkdir(const char* path, mode_t mode) { return static_cast<int>(kernel::call_with<kernel::nr_mkdir>(path, mode)); }
int _mkdir(const char* path, mode_t mode) { return mkdir(path, mode); }  // newlib's mkdtemp
int rmdir(const char* path) { return static_cast<int>(kernel::call_with<kernel::nr_rmdir>(path)); }
int chdir(const char* path) { return static_cast<int>(kernel::call_with<kernel::nr_chdir>(path)); }
int chmod(const char* path, mode_t mode) { return static_cast<int>(kernel::call_with<kernel::nr_chmod>(path, mode)); }
int fchmod(int fd, mode_t mode) { return static_cast<int>(kernel::call_with<kernel::nr_fchmod>(fd, mode)); }
mode_t umask(mode_t mask) { return static_cast<mode_t>(kernel::call_with<kernel::nr_umask>(mask)); }
int access(const char* path, int mode) { return static_cast<int>(kernel::call_with<kernel::nr_access>(path, mode)); }
int truncate(const char* path, off_t size) {
    return static_cast<int>(kernel::call_with<kernel::nr_truncate>(path, size));
}
void sync() { kernel::call<kernel::nr_sync>(); }
int fsync(int fd) { return static_cast<int>(kernel::call<kernel::nr_fsync>(fd)); }
int symlink(const char* from, const char* to) {
    return static_cast<int>(kernel::call_with<kernel::nr_symlink>(from, to));
}
// Returns the number of bytes and adds no terminator: callers keep a byte free and write it
// themselves, as realpath does.
ssize_t readlink(const char* path, char* buf, size_t size) {
    return kernel::call_with<kernel::nr_readlink>(path, buf, size);
}

// Only the forms relative to the working directory: 2.4 has no *at calls.
int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    // A real directory descriptor is refused even with an absolute path, and so is every flag,
    // rather than being ignored.
    if (dirfd != AT_FDCWD || flags != 0) {
        errno = ENOSYS;
        return -1;
    }
    return chmod(path, mode);
}

// Linux's limits, which are the C library's business, not the kernel's.
long pathconf(const char*, int name) {
    // The path is not looked at, so the answers are the same for every file system. They must
    // agree with PATH_MAX and NAME_MAX in this runtime's limits.h.
    switch (name) {
    case _PC_PATH_MAX: return 4096;
    case _PC_NAME_MAX: return 255;
    default: errno = EINVAL; return -1;
    }
}

// 2.4 returns the length, newlib's callers want the buffer.
char* getcwd(char* buf, size_t size) {
    // The buffer must be the caller's: none is allocated when buf is null. A path that does not
    // fit gives null, with errno from the kernel.
    return kernel::call_with<kernel::nr_getcwd>(buf, size) < 0 ? nullptr : buf;
}

// The old ABI passes the 64-bit offset in r3 and r4, unaligned.
ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
    // Widened first because shifting a 32-bit off_t by 32 is undefined. Offset 4096 travels as
    // 4096 and 0; a negative one keeps its sign in the high word.
    const long long wide = offset;
    return kernel::call_with<kernel::nr_pread>(fd, buf, n, static_cast<long>(wide & 0xffffffff),
                                               static_cast<long>(wide >> 32));
}

// The array goes down unconverted, so struct pollfd in poll.h must keep the kernel's layout.
int poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
    return static_cast<int>(kernel::call_with<kernel::nr_poll>(fds, count, timeout_ms));
}

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    // Pointers and ints both fill one 32-bit register here, so a request that takes an integer
    // passes through the same way.
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return static_cast<int>(kernel::call_with<kernel::nr_ioctl>(fd, request, arg));
}

}  // extern "C"
