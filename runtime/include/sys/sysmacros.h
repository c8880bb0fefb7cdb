/* Device numbers as the 2.4 kernel's 16-bit ones: major and minor a byte each. */
#ifndef TO7_RUNTIME_SYS_SYSMACROS_H
#define TO7_RUNTIME_SYS_SYSMACROS_H

#define makedev(major, minor) ((dev_t)((((major) & 0xff) << 8) | ((minor) & 0xff)))
#define major(device) ((int)(((unsigned)(device) >> 8) & 0xff))
#define minor(device) ((int)((unsigned)(device) & 0xff))

#endif
