// Keyboard matrix, joysticks and light pen, and their ROM services.
#pragma once

#include <array>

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
// Which emulated joystick (0 or 1, any nonzero value is 1) the stick and fire
// keys drive: a setting of the front end, read where it stands at each key.
void SetActiveJoystickSource(const int* active);

// Trap services: register fields of the trap's MC6809_REGS.
void DoKeyShift(int* b, int* cc);
void GetLightpen(int* x, int* y, int* cc);

// What the matrix, the sticks, the pen and the caps light hold between two
// frames, for a saved state of the machine.
struct keyboard_state {
    std::array<int, 8> rows;  // key_row
    std::array<bool, TO7_KEY_COUNT> held;
    int shifted_held;  // 0 to TO7_KEY_COUNT
    bool locked;
    std::array<std::array<int, 3>, 2> sticks;  // current, previous, neutral of sticks 0 and 1
    int caps_led;
    int mouse_x;
    int mouse_y;
};
void GetKeyboardState(keyboard_state* s);
void SetKeyboardState(const keyboard_state& s);
