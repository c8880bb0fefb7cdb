/*
 * Removes the window's offset and scale, then clamps: with scale 2 and left 10, x 110 gives 50.
 */
#include "controls/pen.h"

#include <algorithm>

#include "machine/video.h"

psp_pen_point psp_pen_position(int x, int y, const psp_pen_view& view) {
    const int scale = std::max(view.scale, 1);
    const int sx = (x - view.left) / scale;
    const int sy = (y - view.top) / scale - TO7_PICTURE_TOP;
    return {std::clamp(sx, 0, TO7_SCREEN_WIDTH - 1), std::clamp(sy, 0, TO7_SCREEN_HEIGHT - 1)};
}
