/* The directory records of this runtime's readdir (newlib's own header only
   refuses <dirent.h>). */
#ifndef TO7_RUNTIME_SYS_DIRENT_H
#define TO7_RUNTIME_SYS_DIRENT_H

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { DT_UNKNOWN = 0, DT_FIFO = 1, DT_CHR = 2, DT_DIR = 4, DT_BLK = 6, DT_REG = 8, DT_LNK = 10, DT_SOCK = 12 };

struct dirent {
    ino_t d_ino;
    unsigned char d_type;
    char d_name[256];
};

typedef struct to7_dir DIR;

#ifdef __cplusplus
}
#endif

#endif
