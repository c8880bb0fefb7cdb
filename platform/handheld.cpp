// The handheld's own steps: its clock registers through "/dev/mem", the
// mmuhack kernel module, and the card flushed at exit. Built only for the
// handheld.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/window.h"

namespace {
struct gp2x_dev_t {
    int mem_fd = -1;
};
gp2x_dev_t gp2x_dev;
bool loc_mapped = false;
// Loaded by this program, so unloaded at its exit.
bool loc_module_loaded = false;
char loc_problem[320];

// The module is the user's to supply (README-GP2X.txt): without its file
// nothing is run.
constexpr const char* kModuleFile = "./drivers/mmuhack.o";

bool mmuhack_present() {
    const int fd = open("/dev/mmuhack", O_RDWR);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// A crash or a kill still gives the firmware's clocks back; the package's
// to7.gpe then starts the launcher. The handler is handed the kernel's
// number, which signal() and raise() here take as the same signal for all
// of these (the runtime's table sends its own SIGBUS's place, 7, to 7).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void on_fatal_signal(int number) {
    gp2x_restore_clocks();
    std::signal(number, SIG_DFL);
    std::raise(number);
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

const char* cpulcd_init() {
    if (const char* why = gp2x_test_devices_problem())
        return why;
    if (loc_mapped)
        return nullptr;
    const char* path = gp2x_device_path(gp2x_device::registers);
    if (gp2x_dev.mem_fd < 0)
        gp2x_dev.mem_fd = gp2x_open_device(gp2x_device::registers, O_RDWR);
    if (gp2x_dev.mem_fd < 0) {
        std::snprintf(loc_problem, sizeof loc_problem, "%s: %s: without the register window there are no buttons",
                      path, std::strerror(errno));
        return loc_problem;
    }
    void* window = mmap(nullptr, GP2X_REG_WINDOW_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, gp2x_dev.mem_fd,
                        static_cast<off_t>(gp2x_registers_offset()));
    if (window == MAP_FAILED) {
        std::snprintf(loc_problem, sizeof loc_problem, "%s: the register window cannot be mapped: %s", path,
                      std::strerror(errno));
        return loc_problem;
    }
    loc_mapped = true;
    gp2x_attach_reg_window(static_cast<volatile uint16_t*>(window));
    for (const int number : kFatalSignals)
        std::signal(number, on_fatal_signal);
    return nullptr;
}

// The window stays mapped: the mapping outlives the descriptor, and the
// buttons are read through it to the end.
void cpulcd_deinit() {
    gp2x_restore_clocks();
    if (gp2x_dev.mem_fd >= 0)
        close(gp2x_dev.mem_fd);
    gp2x_dev.mem_fd = -1;
}

int gp2xInsmodMMUhack() {
    if (gp2x_test_mode())
        return 0;
    if (mmuhack_present())
        return 1;
    if (access(kModuleFile, R_OK) != 0)
        return 0;
    [[maybe_unused]] const int status = std::system("/sbin/insmod ./drivers/mmuhack.o");
    loc_module_loaded = mmuhack_present();
    return loc_module_loaded ? 1 : 0;
}

int gp2xRmmodMMUhack() {
    if (!loc_module_loaded)
        return 0;
    loc_module_loaded = false;
    [[maybe_unused]] const int status = std::system("/sbin/rmmod mmuhack");
    return 0;
}

void gp2x_flush_card() { sync(); }
