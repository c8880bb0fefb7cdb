// Events: the handheld's buttons as joystick 0, sampled from the GPIO
// registers at each poll, one event per changed button, as the handheld's
// own joystick driver numbers them (0 to 18).
#include <array>
#include <cstddef>

#include "platform/sdl/sdl_internal.h"
#include "platform/window.h"

namespace {

// The GPIO input registers, by byte offset in the register window; a 0 bit
// is a pressed button.
constexpr int kStickReg = 0x1198;    // bits 0-7: the eight stick positions, buttons 0-7
constexpr int kButtonReg = 0x1184;   // bits 8-15: Start, Select, L, R, A, B, X, Y, buttons 8-15
constexpr int kSystemReg = 0x1186;   // bits 7, 6, 11: volume up, volume down, stick press

struct button_line {
    int reg;
    int bit;
};
// Indexed by joystick button number.
constexpr std::array<button_line, 19> kLines = {{
    {kStickReg, 0},   {kStickReg, 1},   {kStickReg, 2},   {kStickReg, 3},   {kStickReg, 4},
    {kStickReg, 5},   {kStickReg, 6},   {kStickReg, 7},   {kButtonReg, 8},  {kButtonReg, 9},
    {kButtonReg, 10}, {kButtonReg, 11}, {kButtonReg, 12}, {kButtonReg, 13}, {kButtonReg, 14},
    {kButtonReg, 15}, {kSystemReg, 7},  {kSystemReg, 6},  {kSystemReg, 11},
}};

constexpr int kQueueSize = 64;
std::array<SDL_Event, kQueueSize> loc_queue{};
int loc_head = 0;
int loc_count = 0;

bool loc_joystick_open = false;
bool loc_joystick_events = false;
uint32_t loc_held = 0;  // one bit per button number, as last sampled

// An opaque handle; the handheld has one joystick.
struct joystick_tag {
    int index;
};
joystick_tag loc_joystick{0};

uint32_t sample_buttons() {
    const volatile uint16_t* window = gp2x_reg_window();
    if (!window) return 0;
    const uint16_t stick = window[kStickReg / 2], buttons = window[kButtonReg / 2], system = window[kSystemReg / 2];
    uint32_t held = 0;
    for (std::size_t n = 0; n < kLines.size(); n++) {
        const uint16_t value = kLines[n].reg == kStickReg ? stick : kLines[n].reg == kButtonReg ? buttons : system;
        if (!(value >> kLines[n].bit & 1)) held |= uint32_t{1} << n;
    }
    return held;
}

bool push(const SDL_Event& event) {
    if (loc_count == kQueueSize) return false;
    loc_queue[static_cast<std::size_t>((loc_head + loc_count) % kQueueSize)] = event;
    loc_count++;
    return true;
}

// Releases go first, so that a full queue never keeps a button held.
void queue_button_changes() {
    const uint32_t now = sample_buttons();
    uint32_t changed = now ^ loc_held;
    for (int pass = 0; pass < 2 && changed; pass++) {
        const bool down = pass == 1;
        for (std::size_t n = 0; n < kLines.size(); n++) {
            const uint32_t bit = uint32_t{1} << n;
            if (!(changed & bit) || ((now & bit) != 0) != down) continue;
            SDL_Event e{};
            e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
            e.jbutton.button = static_cast<Uint8>(n);
            e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
            if (!push(e)) return;
            loc_held ^= bit;
            changed &= ~bit;
        }
    }
}

}  // namespace

int SDL_PollEvent(SDL_Event* event) {
    sdl_feed_audio();
    if (loc_joystick_open && loc_joystick_events) queue_button_changes();
    if (loc_count == 0) return 0;
    if (event) {
        *event = loc_queue[static_cast<std::size_t>(loc_head)];
        loc_head = (loc_head + 1) % kQueueSize;
        loc_count--;
    }
    return 1;
}

int SDL_PushEvent(SDL_Event* event) { return event && push(*event) ? 0 : -1; }

int SDL_EnableUNICODE(int) { return 0; }

int SDL_JoystickEventState(int state) {
    if (state == SDL_ENABLE || state == SDL_DISABLE) loc_joystick_events = state == SDL_ENABLE;
    return loc_joystick_events ? SDL_ENABLE : SDL_DISABLE;
}

// Buttons already down when the joystick opens are not reported until they
// are let go and pressed again, as with a joystick driver.
SDL_Joystick* SDL_JoystickOpen(int index) {
    if (index != 0 || !gp2x_reg_window()) {
        sdl_set_error("No such joystick");
        return nullptr;
    }
    if (!loc_joystick_open) loc_held = sample_buttons();
    loc_joystick_open = true;
    return reinterpret_cast<SDL_Joystick*>(&loc_joystick);
}

void sdl_reset_events() {
    loc_head = loc_count = 0;
    loc_joystick_open = loc_joystick_events = false;
    loc_held = 0;
}
