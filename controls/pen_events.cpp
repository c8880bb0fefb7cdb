#include <SDL.h>

#include "controls/pen.h"
#include "host/draw.h"
#include "machine/to7.h"

namespace {
// Pointer positions count window pixels: the display enlarges the screen
// itself, in full screen between black bars.
bool loc_pressed_this_poll = false;
bool loc_release_held_back = false;

void move_pen(int x, int y) {
    const psp_sdl_view view = psp_sdl_window_view();
    const psp_pen_point p = psp_pen_position(x, y, {view.scale, view.left, view.top});
    to7_HandleMouseMotion(p.x, p.y);
}
}  // namespace

bool psp_pen_apply_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        move_pen(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The pen is pressed where the pointer is: the press comes with its place.
        if (event.button.button != SDL_BUTTON_LEFT) return true;
        move_pen(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            loc_pressed_this_poll = true;
            loc_release_held_back = false;
            to7_HandleMouseClick(1, 1);
        } else if (loc_pressed_this_poll) {
            loc_release_held_back = true;
        } else {
            to7_HandleMouseClick(1, 0);
        }
        return true;
    default:
        return false;
    }
}

void psp_pen_next_poll() {
    if (loc_release_held_back) to7_HandleMouseClick(1, 0);
    loc_release_held_back = loc_pressed_this_poll = false;
}
