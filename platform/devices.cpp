/*
 * Picks either the real device nodes or regular files in a test folder, and opens the one asked
 * for. The environment is read once, at the first call, and the public functions all work from
 * that one answer. A caller can ask for the folder's problem as a sentence beforehand; opening
 * does not count on that and tests the file's type again, reporting through errno. File lengths
 * are checked only by the former.
 */
#include "platform/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/window.h"

namespace {

constexpr int kPathSize = 256;
constexpr long kScreenBytes = 320L * 240 * 2;

struct device_paths {
    bool test = false;
    bool fits = true;  // the test mode's paths all fit
    char framebuffer[kPathSize] = "/dev/fb0";
    char sound[kPathSize] = "/dev/dsp";
    char registers[kPathSize] = "/dev/mem";
};

// Set to anything, the variable means the test mode: a folder whose paths do
// not fit leaves the paths empty, never the real devices'.
device_paths read_paths() {
    device_paths p;
    const char* dir = std::getenv("TO7_GP2X_DEVICES");
    if (!dir) return p;
    device_paths t;
    t.test = true;
    // snprintf returns the length the whole path needs, so 256 or more means it was cut: a folder
    // of 251 characters plus "/fb0" makes 255 and fits, one of 252 does not. An empty value is
    // refused too.
    t.fits = *dir && std::snprintf(t.framebuffer, kPathSize, "%s/fb0", dir) < kPathSize &&
             std::snprintf(t.sound, kPathSize, "%s/dsp", dir) < kPathSize &&
             std::snprintf(t.registers, kPathSize, "%s/mem", dir) < kPathSize;
    if (!t.fits) t.framebuffer[0] = t.sound[0] = t.registers[0] = '\0';
    return t;
}

const device_paths& paths() {
    static const device_paths p = read_paths();
    return p;
}

// Shared by all the messages of file_problem: the next problem overwrites the text returned
// before.
char loc_problem[kPathSize + 96];

// What a test file must be: present unless it is made, regular, long enough.
const char* file_problem(const char* path, long at_least, bool made) {
    struct stat st{};
    if (stat(path, &st) != 0) {
        // Only a file that opening will create may be absent; any other stat failure is still
        // reported.
        if (made && errno == ENOENT) return nullptr;
        std::snprintf(loc_problem, sizeof loc_problem, "%s: missing", path);
    } else if (!S_ISREG(st.st_mode)) {
        std::snprintf(loc_problem, sizeof loc_problem, "%s: not a regular file", path);
    } else if (st.st_size < at_least) {
        std::snprintf(loc_problem, sizeof loc_problem, "%s: shorter than its %ld bytes", path, at_least);
    } else {
        return nullptr;
    }
    return loc_problem;
}

}  // namespace

const char* gp2x_device_path(gp2x_device device) {
    switch (device) {
    case gp2x_device::framebuffer: return paths().framebuffer;
    case gp2x_device::sound: return paths().sound;
    case gp2x_device::registers: return paths().registers;
    }
    return "";
}

uint32_t gp2x_registers_offset() { return paths().test ? 0 : 0xC0000000u; }

bool gp2x_test_mode() { return paths().test; }

const char* gp2x_test_devices_problem() {
    const device_paths& p = paths();
    if (!p.test) return nullptr;
    if (!p.fits) return "TO7_GP2X_DEVICES: not a folder whose device paths fit in 255 characters";
    if (const char* why = file_problem(p.framebuffer, kScreenBytes, false)) return why;
    if (const char* why = file_problem(p.registers, GP2X_REG_WINDOW_BYTES, false)) return why;
    // A length of 0 lets an empty sound file pass.
    return file_problem(p.sound, 0, true);
}

int gp2x_open_device(gp2x_device device, int flags) {
    const char* path = gp2x_device_path(device);
    if (!paths().test) return open(path, flags);
    if (!paths().fits) {
        errno = ENAMETOOLONG;
        return -1;
    }
    struct stat st{};
    const bool present = stat(path, &st) == 0;
    // Looked at before opening, because opening a FIFO or a device can itself block or have
    // effects.
    if ((present && !S_ISREG(st.st_mode)) || (!present && device != gp2x_device::sound)) {
        errno = present ? ENODEV : ENOENT;
        return -1;
    }
    // Each opening empties the sound file, so it holds the last one's sound only.
    const int made = device == gp2x_device::sound ? O_CREAT | O_TRUNC : 0;
    const int fd = open(path, flags | made | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return -1;
    // Whatever took the file's place since the look above is refused too.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself.
        errno = ENODEV;
        return -1;
    }
    return fd;
}
