// Where the handheld's devices are. In the test mode, TO7_GP2X_DEVICES=DIR in
// the environment, regular files in DIR stand in for them, so that the
// handheld build runs under an emulator: DIR/fb0 (the screen, 320 x 240
// RGB565), DIR/dsp (collects the sound as 8-bit unsigned mono at 44100 Hz),
// DIR/mem (the register window, 64 KB from offset 0; the buttons are active
// low, so the file starts all ones) and DIR/gp2xmenu (the launcher). The
// test mode loads and unloads no kernel module.
#pragma once

#include <cstdint>

enum class gp2x_device { framebuffer, sound, registers, launcher };

const char* gp2x_device_path(gp2x_device device);
// Offset of the register window in the registers' file.
uint32_t gp2x_registers_offset();
bool gp2x_test_mode();
// The launcher's folder, its working directory.
const char* gp2x_launcher_dir();
