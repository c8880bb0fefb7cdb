// Where the handheld's devices are. In the test mode, TO7_GP2X_DEVICES=DIR in
// the environment, regular files in DIR stand in for them, so that the
// handheld build runs under an emulator: DIR/fb0 (the screen, 320 x 240
// RGB565), DIR/dsp (collects the sound as 8-bit unsigned mono at 44100 Hz;
// made when missing) and DIR/mem (the register window, 64 KB from offset 0;
// the buttons are active low, so the file starts all ones). The test mode
// never reaches a real device: a folder whose paths do not fit, a file
// missing or too short, or anything but a regular file in its place, is an
// error the program stops on. It loads and unloads no kernel module.
#pragma once

#include <cstdint>

enum class gp2x_device { framebuffer, sound, registers };

const char* gp2x_device_path(gp2x_device device);
// Offset of the register window in the registers' file.
uint32_t gp2x_registers_offset();
bool gp2x_test_mode();
// In the test mode, why its folder cannot stand in for the devices (a
// sentence naming the file), or null when it can; null off the test mode.
const char* gp2x_test_devices_problem();
// Opens a device with `flags` (O_RDWR, O_WRONLY). In the test mode only a
// regular file is opened, without waiting (a FIFO in its place would block),
// and the sound file is made when missing. -1 with errno set on failure;
// errno is ENODEV for what is not a regular file in the test mode.
int gp2x_open_device(gp2x_device device, int flags);
