// The handheld's own steps: its clock registers through "/dev/mem", the
// mmuhack kernel module, and the launcher it goes back to at exit. Built only
// for the handheld.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/window.h"

extern char** environ;

namespace {
struct gp2x_dev_t {
    int mem_fd = -1;
};
gp2x_dev_t gp2x_dev;
bool loc_mapped = false;

bool mmuhack_present() {
    const int fd = open("/dev/mmuhack", O_RDWR);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
}  // namespace

void cpulcd_init() {
    if (gp2x_dev.mem_fd < 0)
        gp2x_dev.mem_fd = open(gp2x_device_path(gp2x_device::registers), O_RDWR);
    if (gp2x_dev.mem_fd < 0 || loc_mapped)
        return;
    void* window = mmap(nullptr, GP2X_REG_WINDOW_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, gp2x_dev.mem_fd,
                        static_cast<off_t>(gp2x_registers_offset()));
    if (window == MAP_FAILED)
        return;
    loc_mapped = true;
    gp2x_attach_reg_window(static_cast<volatile uint16_t*>(window));
}

// The window stays mapped: the mapping outlives the descriptor, and the
// buttons are read through it to the end.
void cpulcd_deinit() {
    if (gp2x_dev.mem_fd >= 0)
        close(gp2x_dev.mem_fd);
    gp2x_dev.mem_fd = -1;
}

int gp2xInsmodMMUhack() {
    if (gp2x_test_mode())
        return 0;
    if (mmuhack_present())
        return 1;
    // The module file lies beside the program; a failed load leaves it out.
    [[maybe_unused]] const int status = std::system("/sbin/insmod ./drivers/mmuhack.o");
    return mmuhack_present() ? 1 : 0;
}

int gp2xRmmodMMUhack() {
    if (gp2x_test_mode())
        return 0;
    [[maybe_unused]] const int status = std::system("/sbin/rmmod mmuhack");
    return 0;
}

void gp2x_return_to_launcher() {
    sync();
    // The launcher expects its own folder; without it the exec is still tried.
    [[maybe_unused]] const int moved = chdir(gp2x_launcher_dir());
    const char* launcher = gp2x_device_path(gp2x_device::launcher);
    char* const argv[] = {const_cast<char*>(launcher), nullptr};
    execve(launcher, argv, environ);
}
