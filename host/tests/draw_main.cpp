// Every drawing test runs on SDL's dummy drivers, with the display open and
// the working folder a fresh empty one (the toolkit reads ./background.jpg).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/hand_down.h"
#include "host/draw.h"
#include "host/tests/draw_support.h"

namespace {

std::filesystem::path loc_dir;

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "to7-draw-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        loc_dir = templ;
        std::filesystem::current_path(loc_dir);
        thom_hand_down();
        ASSERT_EQ(psp_sdl_open_display(), 1) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(loc_dir, ec);
    }
};

}  // namespace

const std::filesystem::path& draw_test::work_dir() { return loc_dir; }

void draw_test::exit_child(bool passed) {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(loc_dir, ec);
    std::exit(passed ? 0 : 1);
}

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);  // gtest owns it
    return RUN_ALL_TESTS();
}
