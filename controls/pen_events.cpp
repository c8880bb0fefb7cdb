#include <SDL.h>

#include "controls/pen.h"
#include "host/draw.h"
#include "machine/to7.h"

namespace {
// Pointer positions count window pixels: the display enlarges the screen
// itself, in full screen between black bars.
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
        to7_HandleMouseClick(1, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    default:
        return false;
    }
}
