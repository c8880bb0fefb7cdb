// Signals as the kernel delivers them. newlib's own signal() and raise()
// only emulate signals inside the process (a SIGXFSZ "ignored" that way
// still ends it); these reach the kernel, translating newlib's BSD numbers
// to Linux's where they differ. They replace the whole of newlib's signal
// object, so that none of it is linked beside them.
#include <signal.h>

#include <cerrno>

#include "runtime/kernel.h"

namespace {

// newlib number → Linux number; 1 to 9, 11, 13 to 15 and 24 to 28 agree.
constexpr int linux_numbers[NSIG] = {
    0,  1,  2,  3,  4,  5,  6,  7 /* SIGEMT: none, SIGBUS's place */, 8, 9, 7 /* SIGBUS */, 11,
    31 /* SIGSYS */, 13, 14, 15, 23 /* SIGURG */, 19 /* SIGSTOP */, 20 /* SIGTSTP */, 18 /* SIGCONT */,
    17 /* SIGCHLD */, 21 /* SIGTTIN */, 22 /* SIGTTOU */, 29 /* SIGIO */, 24, 25, 26, 27, 28,
    30 /* SIGLOST: SIGPWR */, 10 /* SIGUSR1 */, 12 /* SIGUSR2 */};

int linux_signal(int sig) { return sig >= 0 && sig < NSIG ? linux_numbers[sig] : -1; }

// The kernel's old struct sigaction on ARM, and the return path from a
// handler, which the kernel requires from the program (SA_RESTORER).
struct kernel_sigaction {
    void (*handler)(int);
    unsigned long mask;
    unsigned long flags;
    void (*restorer)();
};
constexpr unsigned long sa_restorer = 0x04000000;
constexpr unsigned long sa_restart = 0x10000000;

[[gnu::naked]] void return_from_handler() { asm("swi 0x900077"); }  // sigreturn (119)

int set_action(int sig, void (*handler)(int), unsigned long flags, void (**old)(int)) {
    const int number = linux_signal(sig);
    if (number <= 0) {
        errno = EINVAL;
        return -1;
    }
    const kernel_sigaction in{handler, 0, flags | sa_restorer, return_from_handler};
    kernel_sigaction out{};
    if (kernel::call_with<kernel::nr_sigaction>(number, &in, &out) < 0) return -1;
    if (old) *old = out.handler;
    return 0;
}

}  // namespace

extern "C" {

int _kill(pid_t pid, int sig) {
    const int number = linux_signal(sig);
    if (number < 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(kernel::call<kernel::nr_kill>(pid, number));
}

// Handlers see Linux's numbers; the mask is left empty.
int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
    const int number = linux_signal(sig);
    if (number <= 0) {
        errno = EINVAL;
        return -1;
    }
    kernel_sigaction in{}, out{};
    if (action) in = {action->sa_handler, 0, (action->sa_flags & SA_NOCLDSTOP) | sa_restorer, return_from_handler};
    if (kernel::call_with<kernel::nr_sigaction>(number, action ? &in : nullptr, &out) < 0) return -1;
    if (old) {
        *old = {};
        old->sa_handler = out.handler;
    }
    return 0;
}

// As Linux's C library has it: the handler stays, interrupted calls restart.
_sig_func_ptr signal(int sig, _sig_func_ptr handler) {
    void (*old)(int) = nullptr;
    return set_action(sig, handler, sa_restart, &old) == 0 ? old : SIG_ERR;
}
_sig_func_ptr _signal_r(struct _reent*, int sig, _sig_func_ptr handler) { return signal(sig, handler); }

int raise(int sig) { return _kill(static_cast<pid_t>(kernel::call<kernel::nr_getpid>()), sig); }
int _raise_r(struct _reent*, int sig) { return raise(sig); }

}  // extern "C"
