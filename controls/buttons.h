// The handheld's buttons as one mask with a microsecond time stamp, and the
// sound volume that the volume keys change inside every poll.
#pragma once

#include <cstdint>

inline constexpr uint32_t BTN_UP = 0x0001;
inline constexpr uint32_t BTN_RIGHT = 0x0002;
inline constexpr uint32_t BTN_DOWN = 0x0004;
inline constexpr uint32_t BTN_LEFT = 0x0008;
inline constexpr uint32_t BTN_Y = 0x0010;
inline constexpr uint32_t BTN_B = 0x0020;
inline constexpr uint32_t BTN_X = 0x0040;
inline constexpr uint32_t BTN_A = 0x0080;
inline constexpr uint32_t BTN_SELECT = 0x0100;
inline constexpr uint32_t BTN_START = 0x0200;
inline constexpr uint32_t BTN_LTRIGGER = 0x0400;
inline constexpr uint32_t BTN_RTRIGGER = 0x0800;
inline constexpr uint32_t BTN_JOY_FIRE = 0x1000;
inline constexpr uint32_t BTN_VOLUP = 0x2000;
inline constexpr uint32_t BTN_VOLDOWN = 0x4000;

// Both volume keys held together: fast-forward on the handheld. Neither
// moves the volume while they are held together.
inline constexpr uint32_t GP2X_FAST_FORWARD_BUTTONS = BTN_VOLUP | BTN_VOLDOWN;

struct gp2xCtrlData {
    uint32_t Buttons;    // 0 = nothing held
    uint32_t TimeStamp;  // SDL tick x 1000, modulo 2^32
};

// Non-blocking poll: at most one button event per call; 1 when a button is held.
int gp2xCtrlPeekBufferPositive(gp2xCtrlData* data);
// Waits until a button is held; `count` is ignored.
int gp2xCtrlReadBufferPositive(gp2xCtrlData* data, int count);
void gp2xTreatVolume(gp2xCtrlData* data);
// 0 to 100; safe to read from the audio thread.
int gp2xGetSoundVolume();
void gp2xIncreaseVolume();
void gp2xDecreaseVolume();

// Joystick button numbers: the handheld's own (0 to 18), or a game
// controller's as sdl12-compat presents it on a desktop. The build picks
// one; both stay reachable for tests.
enum class gp2x_joystick_numbering { handheld, gamepad };
void gp2xSetJoystickNumbering(gp2x_joystick_numbering numbering);

// What closing the window (or Ctrl+C, SIGTERM) does: by default the main
// menu's Exit, psp_sdl_exit(0). Null restores it.
void gp2xSetQuitAction(void (*action)());

// True while fast-forward is held, as the last poll saw it: a desktop's
// grave or F9 key (held apart from the buttons: they press no emulated key),
// or both volume keys.
bool psp_fast_forward();

// Forgets every held button and the last reported mask.
void gp2xCtrlReset();
