/* newlib's file status, and lstat and mknod, which this runtime has and
   newlib declares only for some systems. */
#ifndef TO7_RUNTIME_SYS_STAT_H
#define TO7_RUNTIME_SYS_STAT_H

#include_next <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

int lstat(const char* __restrict path, struct stat* __restrict st);
int mknod(const char* path, mode_t mode, dev_t device);

#ifdef __cplusplus
}
#endif

#endif
