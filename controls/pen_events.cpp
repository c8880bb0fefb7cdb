#include <SDL.h>

#include "controls/pen.h"
#include "machine/to7.h"

namespace {
// The SDL 1.2 layer over SDL 2 reports pointer positions in the video
// surface's own pixels, whatever the window's enlargement or the full
// screen's letterbox.
constexpr psp_pen_view kView{1, 0, 0};

void move_pen(int x, int y) {
    const psp_pen_point p = psp_pen_position(x, y, kView);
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
