// The handheld's own steps: its clock registers through "/dev/mem", the
// mmuhack kernel module, and the launcher it goes back to at exit. Built only
// for the handheld.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

// The launcher may start the program from any folder; its ROMs, skins and
// the user's files lie beside it. A folder that cannot be found or entered
// leaves the working directory as it was.
void gp2x_enter_program_folder(const char* argv0) {
    char folder[256];
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    size_t length;
    if (slash) {
        length = static_cast<size_t>(slash - argv0);
        if (length >= sizeof folder) return;
        std::memcpy(folder, argv0, length);
    } else {
        const ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
        if (n <= 0) return;
        folder[n] = '\0';
        const char* last = std::strrchr(folder, '/');
        if (!last) return;
        length = static_cast<size_t>(last - folder);
    }
    if (length == 0) folder[length++] = '/';
    folder[length] = '\0';
    [[maybe_unused]] const int entered = chdir(folder);
}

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
