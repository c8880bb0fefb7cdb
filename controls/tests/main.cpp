// The controls tests run on SDL's dummy drivers with the display open.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/draw.h"

namespace {
class Display : public ::testing::Environment {
public:
    // A window of the screen's own size: pointer positions are screen pixels.
    void SetUp() override {
        ASSERT_EQ(psp_sdl_open_display(), 1) << SDL_GetError();
        psp_sdl_set_window_scale(1);
    }
    void TearDown() override { SDL_Quit(); }
};
}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Display);  // gtest owns it
    return RUN_ALL_TESTS();
}
