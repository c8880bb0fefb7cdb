// The light pen on a pointer: where on the emulated picture a window
// position falls.
#pragma once

// How the 320 x 240 screen lies in the window whose pixels the pointer
// positions count: enlarged `scale` times, its top-left corner at (left, top).
struct psp_pen_view {
    int scale;
    int left;
    int top;
};

// An emulated pixel, x 0 to 319, y 0 to 199.
struct psp_pen_point {
    int x;
    int y;
};

// The emulated pixel under window pixel (x, y). Off the picture (the bands
// above and below it, a letterbox, past the window's edges) the pen stays on
// the nearest pixel of the picture's edge, as a pen slid off the tube's edge.
psp_pen_point psp_pen_position(int x, int y, const psp_pen_view& view);

union SDL_Event;

// Pointer motion and the left button drive the light pen; true when the
// event was the pointer's, which is then used up without a button change.
// The handheld has no pointer: there it never fires.
bool psp_pen_apply_event(const SDL_Event& event);

// At the start of each poll of the buttons (one a frame while the machine
// runs): a pen let go in the same poll it was pressed in is let go now, so
// that an instant click is still a press the machine sees for a frame.
void psp_pen_next_poll();
