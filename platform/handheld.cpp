// The handheld's own steps: its clock registers through "/dev/mem", the
// mmuhack kernel module, and the launcher it goes back to at exit. Built only
// for the handheld.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/window.h"

namespace {
constexpr off_t kRegBase = static_cast<off_t>(0xC0000000u);
constexpr const char* kLauncher = "/usr/gp2x/gp2xmenu";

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
        gp2x_dev.mem_fd = open("/dev/mem", O_RDWR);
    if (gp2x_dev.mem_fd < 0 || loc_mapped)
        return;
    void* window = mmap(nullptr, GP2X_REG_WINDOW_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, gp2x_dev.mem_fd, kRegBase);
    if (window == MAP_FAILED)
        return;
    loc_mapped = true;
    gp2x_attach_reg_window(static_cast<volatile uint16_t*>(window));
}

// The window stays mapped: the mapping outlives the descriptor.
void cpulcd_deinit() {
    if (gp2x_dev.mem_fd >= 0)
        close(gp2x_dev.mem_fd);
    gp2x_dev.mem_fd = -1;
}

int gp2xInsmodMMUhack() {
    if (mmuhack_present())
        return 1;
    // The module file lies beside the program; a failed load leaves it out.
    [[maybe_unused]] const int status = std::system("/sbin/insmod ./drivers/mmuhack.o");
    return mmuhack_present() ? 1 : 0;
}

int gp2xRmmodMMUhack() {
    [[maybe_unused]] const int status = std::system("/sbin/rmmod mmuhack");
    return 0;
}

void gp2x_return_to_launcher() {
    sync();
    // The launcher expects its own folder; without it the exec is still tried.
    [[maybe_unused]] const int moved = chdir("/usr/gp2x");
    execl(kLauncher, kLauncher, static_cast<char*>(nullptr));
}
