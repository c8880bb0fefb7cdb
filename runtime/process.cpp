// newlib's process hooks (exit, signals, the heap, the clock) and the
// process calls the program makes: sleeping and running shell commands.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "runtime/kernel.h"

extern "C" {
extern char** environ;

[[noreturn]] void _exit(int status) {
    for (;;) kernel::call<kernel::nr_exit>(status);
}

pid_t _getpid() { return static_cast<pid_t>(kernel::call<kernel::nr_getpid>()); }

// brk(2) answers the break it set, the old one when it refused; the highest
// break reached is the program's heap high-water mark.
void* _sbrk(ptrdiff_t increment) {
    static uintptr_t current = 0;
    if (current == 0) current = static_cast<uintptr_t>(kernel::call<kernel::nr_brk>(0));
    const uintptr_t wanted = current + static_cast<uintptr_t>(increment);
    if (static_cast<uintptr_t>(kernel::call_with<kernel::nr_brk>(wanted)) != wanted) {
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    }
    const uintptr_t old = current;
    current = wanted;
    return reinterpret_cast<void*>(old);
}

int _gettimeofday(struct timeval* tv, void*) {
    kernel::timeval32 k{};
    if (kernel::call_with<kernel::nr_gettimeofday>(&k, nullptr) < 0) return -1;
    if (tv) *tv = {static_cast<time_t>(k.sec), static_cast<suseconds_t>(k.usec)};
    return 0;
}

int nanosleep(const struct timespec* wanted, struct timespec* left) {
    const kernel::timespec32 k{static_cast<int32_t>(wanted->tv_sec), static_cast<int32_t>(wanted->tv_nsec)};
    kernel::timespec32 rest{};
    const long r = kernel::call_with<kernel::nr_nanosleep>(&k, &rest);
    if (left) *left = {static_cast<time_t>(rest.sec), static_cast<long>(rest.nsec)};
    return static_cast<int>(r);
}

int usleep(useconds_t us) {
    const struct timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    return nanosleep(&t, nullptr);
}

// ugetrlimit, not the old getrlimit, which clips limits to 31 bits.
int getrlimit(int resource, struct rlimit* limit) {
    return static_cast<int>(kernel::call_with<kernel::nr_ugetrlimit>(resource, limit));
}
int setrlimit(int resource, const struct rlimit* limit) {
    return static_cast<int>(kernel::call_with<kernel::nr_setrlimit>(resource, limit));
}

unsigned alarm(unsigned seconds) { return static_cast<unsigned>(kernel::call<kernel::nr_alarm>(seconds)); }

unsigned sleep(unsigned seconds) {
    struct timespec t{static_cast<time_t>(seconds), 0};
    return nanosleep(&t, &t) == 0 ? 0 : static_cast<unsigned>(t.tv_sec);
}

pid_t waitpid(pid_t pid, int* status, int options) {
    return static_cast<pid_t>(kernel::call_with<kernel::nr_wait4>(pid, status, options, nullptr));
}

int execve(const char* path, char* const argv[], char* const envp[]) {
    return static_cast<int>(kernel::call_with<kernel::nr_execve>(path, argv, envp));
}

int execl(const char* path, const char* arg0, ...) {
    const char* args[64];
    size_t n = 0;
    args[n++] = arg0;
    va_list ap;
    va_start(ap, arg0);
    while (args[n - 1] != nullptr && n < sizeof args / sizeof args[0]) args[n++] = va_arg(ap, const char*);
    va_end(ap);
    if (args[n - 1] != nullptr) {
        errno = E2BIG;
        return -1;
    }
    return execve(path, const_cast<char* const*>(args), environ);
}

// The child of vfork borrows the parent's memory and stack until it execs:
// it only issues the two calls, from registers, and never returns.
int system(const char* command) {
    if (command == nullptr) return 1;
    const char* argv[] = {"sh", "-c", command, nullptr};
    const long pid = kernel::call<kernel::nr_vfork>();
    if (pid == 0) {
        kernel::call_with<kernel::nr_execve>("/bin/sh", argv, environ);
        for (;;) kernel::call<kernel::nr_exit>(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // extern "C"
