// mmap over mmap2(2), whose offset counts 4 KB pages.
#include <sys/mman.h>

#include <cerrno>

#include "runtime/kernel.h"

extern "C" {

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if (offset & 4095) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    const long r = kernel::call_with<kernel::nr_mmap2>(address, length, protection, flags, fd, offset >> 12);
    return r == -1 ? MAP_FAILED : reinterpret_cast<void*>(r);
}

int munmap(void* address, size_t length) {
    return static_cast<int>(kernel::call_with<kernel::nr_munmap>(address, length));
}

}  // extern "C"
