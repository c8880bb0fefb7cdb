// Where a window pixel falls on the emulated picture, at any enlargement
// and letterbox.
#include <gtest/gtest.h>

#include "controls/pen.h"

namespace {

struct pen_case {
    psp_pen_view view;
    int x, y;
    int pen_x, pen_y;
};

TEST(PenPosition, WindowPixelToEmulatedPixel) {
    const pen_case cases[] = {
        // The screen as its own window: the picture on rows 20 to 219.
        {{1, 0, 0}, 0, 20, 0, 0},
        {{1, 0, 0}, 319, 219, 319, 199},
        {{1, 0, 0}, 123, 45, 123, 25},
        // Three times enlarged: each emulated pixel is 3 x 3 window pixels.
        {{3, 0, 0}, 0, 60, 0, 0},
        {{3, 0, 0}, 2, 62, 0, 0},
        {{3, 0, 0}, 3, 63, 1, 1},
        {{3, 0, 0}, 959, 659, 319, 199},
        // Full screen, 1280 x 1024 at four times: 32 rows of letterbox above.
        {{4, 0, 32}, 640, 32 + 4 * 120, 160, 100},
        {{4, 0, 32}, 1279, 32 + 4 * 219 + 3, 319, 199},
        // Centred in a wider window: 80 columns of letterbox on the left.
        {{2, 80, 0}, 80, 40, 0, 0},
        {{2, 80, 0}, 80 + 639, 439, 319, 199},
    };
    for (const auto& c : cases) {
        const psp_pen_point p = psp_pen_position(c.x, c.y, c.view);
        EXPECT_EQ(p.x, c.pen_x) << c.x << "," << c.y << " at " << c.view.scale;
        EXPECT_EQ(p.y, c.pen_y) << c.x << "," << c.y << " at " << c.view.scale;
    }
}

TEST(PenPosition, OffThePictureItStaysOnTheNearestEdge) {
    const pen_case cases[] = {
        {{1, 0, 0}, 100, 0, 100, 0},      {{1, 0, 0}, 100, 19, 100, 0},   // top band
        {{1, 0, 0}, 100, 220, 100, 199},  {{1, 0, 0}, 100, 239, 100, 199},  // bottom band
        {{3, 0, 0}, -50, -50, 0, 0},      {{3, 0, 0}, 5000, 5000, 319, 199},  // past the window
        {{4, 0, 32}, 10, 0, 2, 0},        {{2, 80, 0}, 0, 240, 0, 100},        // in a letterbox
    };
    for (const auto& c : cases) {
        const psp_pen_point p = psp_pen_position(c.x, c.y, c.view);
        EXPECT_EQ(p.x, c.pen_x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.pen_y) << c.x << "," << c.y;
    }
}

TEST(PenPosition, ANonsenseScaleCountsAsOne) {
    const psp_pen_point p = psp_pen_position(30, 50, {0, 0, 0});
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 30);
}

}  // namespace
