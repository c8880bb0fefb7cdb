// mmap over mmap2(2), whose offset counts 4 KB pages. The kernel reads that
// count as unsigned: an offset past 2 GB (the handheld's registers lie at
// 3 GB) is a negative off_t here, and must be shifted as the unsigned value.
#include <sys/mman.h>

#include <cerrno>

#include "runtime/kernel.h"

extern "C" {

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if (offset & 4095) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    const long r = kernel::call_with<kernel::nr_mmap2>(address, length, protection, flags, fd,
                                                       static_cast<unsigned long>(offset) >> 12);
    return r == -1 ? MAP_FAILED : reinterpret_cast<void*>(r);
}

int munmap(void* address, size_t length) {
    return static_cast<int>(kernel::call_with<kernel::nr_munmap>(address, length));
}

}  // extern "C"
