/* ioctl(2), passed to the kernel as it stands. */
#ifndef TO7_RUNTIME_SYS_IOCTL_H
#define TO7_RUNTIME_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

int ioctl(int fd, unsigned long request, ...);

#ifdef __cplusplus
}
#endif

#endif
