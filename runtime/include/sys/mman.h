/* Memory mapping with the Linux values of the flags. */
#ifndef TO7_RUNTIME_SYS_MMAN_H
#define TO7_RUNTIME_SYS_MMAN_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Protection and mapping bits reach the kernel untranslated, so their values must stay the
   kernel's own. */
#define PROT_NONE 0
#define PROT_READ 1
#define PROT_WRITE 2
#define PROT_EXEC 4
#define MAP_SHARED 0x01
#define MAP_PRIVATE 0x02
#define MAP_FIXED 0x10
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED ((void*)-1)

/* The offset must be a multiple of 4096: 8192 is sent as page 2, 100 fails with EINVAL. */
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset);
int munmap(void* address, size_t length);

#ifdef __cplusplus
}
#endif

#endif
