// Keyboard matrix, joysticks and light pen, and their ROM services.
#pragma once

inline constexpr int TO7_KEY_COUNT = 81;
inline constexpr int TO7_KEY_JOY_UP = 76;
inline constexpr int TO7_KEY_JOY_DOWN = 77;
inline constexpr int TO7_KEY_JOY_LEFT = 78;
inline constexpr int TO7_KEY_JOY_RIGHT = 79;
inline constexpr int TO7_KEY_JOY_FIRE = 80;

// Bit b of row r is 0 while the key at row r, column b is down.
extern int key_row[8];
extern int mouse_x;
extern int mouse_y;

void InitKeyboard();  // key-code patches and the shifted-key trap
void InitMouse();     // the light-pen trap
void ResetKeyboard(int mask, int value);
void ResetMouse();
void SetNoCapsLed(int state);

// Trap services: register fields of the trap's MC6809_REGS.
void DoKeyShift(int* b, int* cc);
void GetLightpen(int* x, int* y, int* cc);
