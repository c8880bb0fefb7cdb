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

// Whether the ROM has come to reading the keyboard since the last reset:
// its reads of the row port, counted by frame.
void KeyboardRowRead();   // the row port was read
void KeyboardEndFrame();  // a frame has run
void KeyboardRestart();   // the processor was reset

// What the matrix, the sticks, the pen and the caps light hold between two
// frames, for a saved state of the machine.
struct keyboard_state {
    std::array<int, 8> rows;  // key_row
    std::array<bool, TO7_KEY_COUNT> held;
    int shifted_held;  // 0 to TO7_KEY_COUNT
    bool locked;
    // Of sticks 0 and 1: the current and previous direction up or down,
    // then left or right; each a pattern of four lines, $0F for none.
    std::array<std::array<int, 4>, 2> sticks;
    int caps_led;
    int mouse_x;
    int mouse_y;
    int scan_frames;  // frames since the last reset with a row read, up to TO7_SCAN_FRAMES_MAX
    int frames_since_reset;  // up to TO7_SCAN_FRAMES_MAX
};
inline constexpr int TO7_SCAN_FRAMES_MAX = 255;
void GetKeyboardState(keyboard_state* s);
void SetKeyboardState(const keyboard_state& s);
