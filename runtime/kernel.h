// The handheld's kernel as this runtime calls it: Linux 2.4 on ARM, which
// knows only the old system-call ABI. The call number is the immediate of
// `swi 0x900000+NR` (never `svc 0` with the number in r7, which 2.4 does not
// decode), arguments in r0-r5, the result or -errno in r0. Its structures
// are the 2.4 ARM layouts, with 32-bit times and sizes.
#pragma once

#include <cerrno>
#include <cstdint>
#include <type_traits>

namespace kernel {

// Only calls that the 2.4 ARM kernel has; the test script checks every swi
// of every handheld program against this list.
enum call_number : int {
    nr_exit = 1,
    nr_read = 3,
    nr_write = 4,
    nr_open = 5,
    nr_close = 6,
    nr_link = 9,
    nr_unlink = 10,
    nr_execve = 11,
    nr_chdir = 12,
    nr_mknod = 14,
    nr_chmod = 15,
    nr_lseek = 19,
    nr_getpid = 20,
    nr_alarm = 27,
    nr_access = 33,
    nr_sync = 36,
    nr_kill = 37,
    nr_rename = 38,
    nr_mkdir = 39,
    nr_rmdir = 40,
    nr_brk = 45,
    nr_ioctl = 54,
    nr_fcntl = 55,
    nr_sigaction = 67,
    nr_setrlimit = 75,
    nr_umask = 60,
    nr_gettimeofday = 78,
    nr_symlink = 83,
    nr_readlink = 85,
    nr_munmap = 91,
    nr_truncate = 92,
    nr_fchmod = 94,
    nr_stat = 106,
    nr_lstat = 107,
    nr_fstat = 108,
    nr_wait4 = 114,
    nr_fsync = 118,
    nr_getdents = 141,
    nr_nanosleep = 162,
    nr_poll = 168,
    nr_pread = 180,
    nr_getcwd = 183,
    nr_vfork = 190,
    nr_ugetrlimit = 191,
    nr_mmap2 = 192,
};

// Results from -4095 to -1 are errors.
inline bool failed(long result) { return static_cast<unsigned long>(result) >= static_cast<unsigned long>(-4095L); }

// The call, with errno set and -1 returned on an error.
template <call_number N>
inline long call(long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
    register long r0 asm("r0") = a;
    register long r1 asm("r1") = b;
    register long r2 asm("r2") = c;
    register long r3 asm("r3") = d;
    register long r4 asm("r4") = e;
    register long r5 asm("r5") = f;
    asm volatile("swi %[number]"
                 : "+r"(r0)
                 : [number] "i"(0x900000 + N), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
                 : "memory", "cc");
    if (failed(r0)) {
        errno = static_cast<int>(-r0);
        return -1;
    }
    return r0;
}

// A register's worth of an argument: pointers by address, integers by value.
template <typename T>
inline long word(T value) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return static_cast<long>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<long>(value);
}

template <call_number N, typename... Args>
inline long call_with(Args... args) {
    return call<N>(word(args)...);
}

// Flags of open(2) as the kernel reads them (newlib's own are BSD's).
inline constexpr int o_wronly = 01, o_rdwr = 02, o_creat = 0100, o_excl = 0200, o_noctty = 0400, o_trunc = 01000,
                     o_append = 02000, o_nonblock = 04000, o_directory = 040000,
                     o_cloexec = 02000000;  // 2.4 ignores it

// struct timeval and struct timespec: 32-bit seconds.
struct timeval32 {
    int32_t sec;
    int32_t usec;
};
struct timespec32 {
    int32_t sec;
    int32_t nsec;
};

// The ARM kernel's struct stat of stat(106), lstat(107) and fstat(108).
struct stat32 {
    uint16_t dev;
    uint16_t pad1;
    uint32_t ino;
    uint16_t mode;
    uint16_t nlink;
    uint16_t uid;
    uint16_t gid;
    uint16_t rdev;
    uint16_t pad2;
    uint32_t size;
    uint32_t blksize;
    uint32_t blocks;
    uint32_t atime;
    uint32_t atime_nsec;
    uint32_t mtime;
    uint32_t mtime_nsec;
    uint32_t ctime;
    uint32_t ctime_nsec;
    uint32_t unused4;
    uint32_t unused5;
};
static_assert(sizeof(stat32) == 64);

// One record of getdents(141): 2.4 has no type byte after the name.
struct dirent32 {
    uint32_t ino;
    uint32_t off;
    uint16_t reclen;
    char name[1];
};

}  // namespace kernel
