#include "frontend/thom.h"

#include "machine/keyboard.h"

THOM_t THOM;

namespace {

// The machine follows the active-joystick setting from here on: whatever uses
// the record has the machine's sticks follow it.
const bool loc_handed_down = (SetActiveJoystickSource(&THOM.psp_active_joystick), true);

}  // namespace
