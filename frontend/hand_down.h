// What the front end owns and the layers below it follow: called once as the
// program starts, before the display and the audio device open.
#pragma once

// The key pass's menus, state keys, program mapping and cursor switch; the
// virtual keyboard's skin lister; the audio device's switches and volume;
// the screenshots' folder and count. The machine's active joystick follows
// the settings record by itself.
void thom_hand_down();
