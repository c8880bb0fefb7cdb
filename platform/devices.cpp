#include "platform/devices.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPathSize = 256;

struct device_paths {
    bool test = false;
    char dir[kPathSize] = "/usr/gp2x";
    char framebuffer[kPathSize] = "/dev/fb0";
    char sound[kPathSize] = "/dev/dsp";
    char registers[kPathSize] = "/dev/mem";
    char launcher[kPathSize] = "/usr/gp2x/gp2xmenu";
};

// A folder whose paths would not fit is refused: the real devices are used.
device_paths read_paths() {
    device_paths p;
    const char* dir = std::getenv("TO7_GP2X_DEVICES");
    if (!dir || !*dir) return p;
    device_paths t;
    t.test = true;
    const bool fits = std::snprintf(t.dir, kPathSize, "%s", dir) < kPathSize &&
                      std::snprintf(t.framebuffer, kPathSize, "%s/fb0", dir) < kPathSize &&
                      std::snprintf(t.sound, kPathSize, "%s/dsp", dir) < kPathSize &&
                      std::snprintf(t.registers, kPathSize, "%s/mem", dir) < kPathSize &&
                      std::snprintf(t.launcher, kPathSize, "%s/gp2xmenu", dir) < kPathSize;
    return fits ? t : p;
}

const device_paths& paths() {
    static const device_paths p = read_paths();
    return p;
}

}  // namespace

const char* gp2x_device_path(gp2x_device device) {
    switch (device) {
    case gp2x_device::framebuffer: return paths().framebuffer;
    case gp2x_device::sound: return paths().sound;
    case gp2x_device::registers: return paths().registers;
    case gp2x_device::launcher: return paths().launcher;
    }
    return "";
}

uint32_t gp2x_registers_offset() { return paths().test ? 0 : 0xC0000000u; }

bool gp2x_test_mode() { return paths().test; }

const char* gp2x_launcher_dir() { return paths().dir; }
