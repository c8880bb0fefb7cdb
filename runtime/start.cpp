// The process entry: the kernel starts the program at _start with argc,
// argv and envp on the stack and no return address. The static
// constructors run through __libc_init_array, which Debian's linux-crt0
// leaves out; the destructors and stdio's flush run from exit().
#include <reent.h>

#include <cstdlib>

extern "C" {
extern char** environ;
void __libc_init_array();
void __sinit(struct _reent*);
void __libc_fini_array();
int main(int argc, char** argv, char** envp);

// __libc_init_array calls these between the preinit and init arrays; the
// program has no .init section of its own.
void _init() {}
void _fini() {}
// The static destructors are registered against this program's handle
// (crtbegin's, which -nostartfiles leaves out).
void* __dso_handle = nullptr;

[[noreturn]] void to7_runtime_start(long* stack) {
    const int argc = static_cast<int>(stack[0]);
    char** argv = reinterpret_cast<char**>(stack + 1);
    environ = argv + argc + 1;
    std::atexit(__libc_fini_array);
    // newlib sets up stdin, stdout and stderr at their first use; a static
    // initializer that keeps `stdout` would otherwise keep a stand-in.
    __sinit(_REENT);
    __libc_init_array();
    std::exit(main(argc, argv, environ));
}

// The procedure call standard wants an 8-byte aligned stack; the kernel
// leaves sp on the argument count, 4-byte aligned.
[[gnu::naked, noreturn]] void _start() {
    asm("mov r0, sp\n\t"
        "bic sp, sp, #7\n\t"
        "mov fp, #0\n\t"
        "mov lr, #0\n\t"
        "b to7_runtime_start");
}
}
