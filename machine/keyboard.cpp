#include "machine/keyboard.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "machine/memory.h"
#include "machine/registers.h"
#include "machine/to7.h"
#include "machine/video.h"

int key_row[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
int mouse_x = 0;
int mouse_y = 0;

namespace {

constexpr int kFirstJoystick = 0;
const int* loc_active_joystick = &kFirstJoystick;

struct row_mask {
    int row;  // 0-7; 8-15: the same row with SHIFT; -1: no matrix position
    int mask;
};

constexpr int S = 8;  // added to a row: the key is typed with SHIFT

// Matrix position of each key number; for the joystick directions the mask is
// the direction pattern of joystick 0.
constexpr std::array<row_mask, TO7_KEY_COUNT> key_to_row_mask = {{
    {5, 0x80}, {4, 0x80}, {3, 0x80}, {2, 0x80}, {1, 0x80},          //  0 1 2 3 4 5
    {0, 0x80}, {0, 0x40}, {1, 0x40}, {2, 0x40}, {3, 0x40},          //  5 6 7 8 9 0
    {0 + S, 0x80}, {5, 0x40}, {6, 0x20}, {4 + S, 0x10}, {5, 0x10},  // 10 - + ACCENT / *
    {1, 0x01}, {2 + S, 0x01}, {3 + S, 0x40}, {1 + S, 0x40}, {3 + S, 0x80},  // 15 , . @ ! "
    {4 + S, 0x80}, {5 + S, 0x10}, {4, 0x40}, {5 + S, 0x80}, {2 + S, 0x80},  // 20 # $ % & '
    {1 + S, 0x80}, {4 + S, 0x40}, {5 + S, 0x20}, {5 + S, 0x40}, {2, 0x01},  // 25 ( ) ` = ;
    {1 + S, 0x01}, {4, 0x10}, {3, 0x01}, {3 + S, 0x01}, {3 + S, 0x80},      // 30 ? : < > ^
    {-1, -1}, {6, 0x20}, {6, 0x08}, {7, 0x01}, {7, 0x01},           // 35 STOP CNT RAZ SHIFT_L SHIFT_R
    {5, 0x20}, {4, 0x04}, {6, 0x04}, {3, 0x08}, {3, 0x20},          // 40 A B C D E
    {2, 0x08}, {1, 0x08}, {0, 0x08}, {1, 0x10}, {0, 0x04},          // 45 F G H I J
    {1, 0x04}, {2, 0x04}, {3, 0x04}, {0, 0x01}, {2, 0x10},          // 50 K L M N O
    {3, 0x10}, {5, 0x08}, {2, 0x20}, {4, 0x08}, {1, 0x20},          // 55 P Q R S T
    {0, 0x10}, {5, 0x04}, {6, 0x01}, {5, 0x01}, {0, 0x20},          // 60 U V W X Y
    {4, 0x20}, {4, 0x01}, {6, 0x10}, {2, 0x02}, {0, 0x02},          // 65 Z SPACE RETURN TOP DELETE
    {1, 0x02}, {4 + S, 0x01}, {5, 0x02}, {6, 0x02}, {3, 0x02},      // 70 INSERT CAPSLOCK LEFT UP RIGHT
    {4, 0x02}, {-1, 0x0E}, {-1, 0x0D}, {-1, 0x0B}, {-1, 0x07},      // 75 DOWN JOY_UP JOY_DOWN JOY_LEFT JOY_RIGHT
    {-1, -1},                                                       // 80 JOY_FIRE
}};

// Replacement key codes for $2A to $3C when the ROM decodes a shifted key.
constexpr int kShiftFirst = 0x2A;
constexpr std::array<int, 19> key_shift = {
    0x24, 0x3D, 0x3F, 0x29, 0x2E, 0x2F, 0x40, 0x26, 0x23, 0x22,
    0x27, 0x28, 0x2D, 0x20, 0x21, 0x5E, 0x2F, 0x2E, 0x3E,
};

constexpr int kNegative = 0x08;  // CC bit N
constexpr int kCarry = 0x01;

// A stick's switches are independent: up or down and left or right show
// together, a diagonal. On each axis the latest direction pressed counts,
// and releasing it brings back the other one if it is still held.
constexpr int kNoDirection = 0x0F;  // a stick's four lines, active low
struct stick_axis {
    int current = kNoDirection;
    int previous = kNoDirection;
};
struct joystick {
    stick_axis vertical;
    stick_axis horizontal;
};
std::array<joystick, 2> sticks = {};

int stick_lines(const joystick& j) { return j.vertical.current & j.horizontal.current; }

int last_caps_led = 1;

// A ROM that reads the keyboard in this many frames after a reset takes
// keys; one that never does gets them after the longer wait all the same.
constexpr int kReadyScanFrames = 5;
constexpr int kReadyWithoutScanFrames = 250;
static_assert(kReadyWithoutScanFrames <= TO7_SCAN_FRAMES_MAX);
// A machine built and never reset is ready.
int scan_frames = TO7_SCAN_FRAMES_MAX;
int frames_since_reset = TO7_SCAN_FRAMES_MAX;
bool row_read_this_frame = false;

constexpr int kShiftLeft = 38;
constexpr int kShiftRight = 39;
constexpr int kShiftRow = 7;
constexpr int kShiftMask = 0x01;

// SHIFT as the ROM reads it follows from what is held, so that presses and
// releases need not nest: the SHIFT keys (or the lock an input reset sets),
// inverted while any key typed with SHIFT is down.
struct shift_state {
    std::array<bool, TO7_KEY_COUNT> held;
    int shifted_held;  // held keys whose character inverts SHIFT
    bool locked;
};
shift_state shift = {};

void update_shift() {
    const bool real = shift.held[kShiftLeft] || shift.held[kShiftRight] || shift.locked;
    if (real != (shift.shifted_held > 0))
        key_row[kShiftRow] &= ~kShiftMask;
    else
        key_row[kShiftRow] |= kShiftMask;
}

// Records a keyboard key's state; a repeated press or release changes nothing.
void hold_key(int key, bool down, bool shifted) {
    if (shift.held[key] == down) return;
    shift.held[key] = down;
    if (shifted) shift.shifted_held += down ? 1 : -1;
}

void plant(int address, uint8_t value) { mem.mon.bank[0][address - 0xE000] = value; }

void press_direction(int key, int down) {
    joystick& j = sticks[*loc_active_joystick ? 1 : 0];
    stick_axis& a = key == TO7_KEY_JOY_UP || key == TO7_KEY_JOY_DOWN ? j.vertical : j.horizontal;
    const int d = key_to_row_mask[key].mask;
    if (down) {
        if (d != a.current) {
            a.previous = a.current;
            a.current = d;
        }
    } else if (d == a.current) {
        a.current = a.previous;
        a.previous = kNoDirection;
    } else if (d == a.previous) {
        a.previous = kNoDirection;
    }
    pia_ext.porta.idr = stick_lines(sticks[1]) << 4 | stick_lines(sticks[0]);
}

void press_fire(int down) {
    const int bit = *loc_active_joystick ? 0x80 : 0x40;
    if (down) {
        pia_ext.portb.idr &= ~bit;
        pia_ext.porta.cr &= ~0x80;
    } else {
        pia_ext.portb.idr |= bit;
        pia_ext.porta.cr |= 0x80;
    }
}

}  // namespace

void to7_HandleKeyPress(int key, int down) {
    if (key < 0 || key >= TO7_KEY_COUNT) return;
    if (key == TO7_KEY_JOY_FIRE) return press_fire(down);
    if (key >= TO7_KEY_JOY_UP) return press_direction(key, down);
    const row_mask rm = key_to_row_mask[key];
    if (rm.row < 0) return;
    hold_key(key, down != 0, rm.row >= S);
    if (key != kShiftLeft && key != kShiftRight) {
        int& row = key_row[rm.row & 7];
        if (down)
            row &= ~rm.mask;
        else
            row |= rm.mask;
    }
    update_shift();
}

void to7_HandleJoyPress(int key, int down) {
    if (key >= TO7_KEY_JOY_UP && key <= TO7_KEY_JOY_FIRE) to7_HandleKeyPress(key, down);
}

void ResetKeyboard(int mask, int value) {
    for (int& row : key_row) row = 0xFF;
    shift = {};
    shift.locked = (mask & 1) && (value & 1);
    update_shift();
    sticks = {};
    pia_ext.porta.cr |= 0xC0;
    pia_ext.portb.cr |= 0xC0;
    pia_ext.porta.idr = 0xFF;
    pia_ext.portb.idr = 0xCF;
    if (mask & 2) {
        if (value & 2)
            key_row[6] &= ~0x20;
        else
            key_row[6] |= 0x20;
    }
    if (mask & 4) {
        if (value & 4)
            mc6846.prc &= ~0x08;
        else
            mc6846.prc |= 0x08;
    }
}

void InitKeyboard() {
    for (int& row : key_row) row = 0xFF;
    shift = {};
    // Key-code table entries of the ROM, and the shifted-key trap.
    plant(0xFD17, 0x25);
    plant(0xFD19, 0x3A);
    plant(0xFD25, 0x3C);
    plant(0xFD2D, 0x3B);
    plant(0xF1F2, 0x02);
}

void InitMouse() {
    mouse_x = 0;
    mouse_y = 0;
    plant(0xFBD3, 0x02);
    plant(0xFBD4, 0x39);
}

void ResetMouse() { mc6846.prc &= ~0x02; }

void SetNoCapsLed(int state) {
    if (state == last_caps_led) return;
    last_caps_led = state;
    to7_SetNoCapsLed(state);
}

void SetActiveJoystickSource(const int* active) { loc_active_joystick = active ? active : &kFirstJoystick; }

void to7_HandleMouseMotion(int x, int y) {
    mouse_x = x;
    mouse_y = y;
}

void to7_HandleMouseClick(int button, int state) {
    if (button != 1) return;
    if (state)
        mc6846.prc &= ~0x02;
    else
        mc6846.prc |= 0x02;
}

void DoKeyShift(int* b, int* cc) {
    if (!(*cc & kNegative)) return;
    if (*b == 0x25) {
        *b = 0x29;
    } else if (*b >= kShiftFirst && *b < kShiftFirst + static_cast<int>(key_shift.size())) {
        *b = key_shift[*b - kShiftFirst];
    } else {
        return;
    }
    *cc &= ~kNegative;
}

void GetLightpen(int* x, int* y, int* cc) {
    *x = mouse_x;
    *y = mouse_y;
    *cc &= ~kCarry;
}

void KeyboardRowRead() { row_read_this_frame = true; }

void KeyboardEndFrame() {
    if (row_read_this_frame && scan_frames < TO7_SCAN_FRAMES_MAX) ++scan_frames;
    if (frames_since_reset < TO7_SCAN_FRAMES_MAX) ++frames_since_reset;
    row_read_this_frame = false;
}

void KeyboardRestart() {
    scan_frames = 0;
    frames_since_reset = 0;
    row_read_this_frame = false;
}

bool to7_KeyboardReady() {
    return scan_frames >= kReadyScanFrames || frames_since_reset >= kReadyWithoutScanFrames;
}

void GetKeyboardState(keyboard_state* s) {
    std::copy(std::begin(key_row), std::end(key_row), s->rows.begin());
    s->held = shift.held;
    s->shifted_held = shift.shifted_held;
    s->locked = shift.locked;
    for (size_t i = 0; i < sticks.size(); ++i)
        s->sticks[i] = {sticks[i].vertical.current, sticks[i].vertical.previous, sticks[i].horizontal.current,
                        sticks[i].horizontal.previous};
    s->caps_led = last_caps_led;
    s->mouse_x = mouse_x;
    s->mouse_y = mouse_y;
    s->scan_frames = scan_frames;
    s->frames_since_reset = frames_since_reset;
}

void SetKeyboardState(const keyboard_state& s) {
    std::copy(s.rows.begin(), s.rows.end(), std::begin(key_row));
    shift.held = s.held;
    shift.shifted_held = s.shifted_held;
    shift.locked = s.locked;
    for (size_t i = 0; i < sticks.size(); ++i)
        sticks[i] = {{s.sticks[i][0], s.sticks[i][1]}, {s.sticks[i][2], s.sticks[i][3]}};
    mouse_x = s.mouse_x;
    mouse_y = s.mouse_y;
    // States are taken between frames, where no read is counted yet.
    scan_frames = s.scan_frames;
    frames_since_reset = s.frames_since_reset;
    row_read_this_frame = false;
    // The host's light follows the state, whatever it showed before.
    last_caps_led = s.caps_led;
    to7_SetNoCapsLed(s.caps_led);
}
