/* newlib's resource usage, and the kernel's resource limits. */
#ifndef TO7_RUNTIME_SYS_RESOURCE_H
#define TO7_RUNTIME_SYS_RESOURCE_H

#include_next <sys/resource.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Limits pass between caller and kernel with no conversion, so struct rlimit must stay two 32-bit
   words, the current limit first. */
typedef unsigned long rlim_t;
struct rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};
/* All 32 bits set, which a limit clipped to 31 bits could not show. */
#define RLIM_INFINITY (~0UL)
/* ARM Linux's numbering. */
#define RLIMIT_CPU 0
#define RLIMIT_FSIZE 1
#define RLIMIT_DATA 2
#define RLIMIT_STACK 3
#define RLIMIT_CORE 4
#define RLIMIT_NOFILE 7
#define RLIMIT_AS 9

int getrlimit(int resource, struct rlimit* limit);
int setrlimit(int resource, const struct rlimit* limit);

#ifdef __cplusplus
}
#endif

#endif
