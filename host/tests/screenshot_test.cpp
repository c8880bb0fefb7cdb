// Screenshots read back with libpng: format, colours, names and failures.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/thom.h"
#include "host/draw.h"
#include "host/notice.h"
#include "host/tests/draw_support.h"

namespace {

namespace fs = std::filesystem;
using namespace draw_test;

constexpr int W = PSP_SDL_SCREEN_WIDTH;
constexpr int H = PSP_SDL_SCREEN_HEIGHT;

struct png_file {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    std::vector<uint8_t> rgb;
    std::array<uint8_t, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The header as stored, then the pixels through libpng's simple reader.
png_file read_png(const fs::path& path) {
    png_file png;
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 29> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return png;
    auto be32 = [&](int i) { return uint32_t{head[i]} << 24 | uint32_t{head[i + 1]} << 16 | head[i + 2] << 8 | head[i + 3]; };
    png.width = be32(16);
    png.height = be32(20);
    png.bit_depth = head[24];
    png.colour_type = head[25];
    png.interlace = head[28];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    png.ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
    return png;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        home = work_dir() / ("home-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(home);
        fs::create_directories(home / "scr");
        std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", home.c_str());
        THOM.psp_screenshot_id = 0;
        psp_sdl_reset_screenshot_cycle();
    }
    fs::path shot(int id) const { return home / "scr" / ("screenshot_" + std::to_string(id) + ".png"); }
    std::vector<std::string> scr_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home / "scr")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each shot gets its own colour in pixel (0, 0), to tell them apart.
    void take(int n) {
        psp_sdl_clear_screen(0);
        set_pixel(0, 0, static_cast<uint16_t>(psp_sdl_rgb(n * 8, 0, 0)));
        psp_sdl_save_screenshot();
    }
    int shot_number(int id) const {
        const png_file png = read_png(shot(id));
        return png.ok ? png.at(0, 0)[0] / 8 : -1;
    }
    fs::path home;
};

// The picture's notice line names the file written, or says it was not.
TEST_F(Screenshot, TheNoticeNamesTheFileWritten) {
    take(0);
    EXPECT_EQ(psp_notice_text(0), "Saved scr/screenshot_0.png");
    take(1);
    EXPECT_EQ(psp_notice_text(0), "Saved scr/screenshot_1.png");
    EXPECT_EQ(psp_notice_text(PSP_NOTICE_MS + 1), "") << "gone after its two seconds";
    fs::remove_all(home / "scr");
    take(2);
    EXPECT_EQ(psp_notice_text(0), "Could not write scr/screenshot_2.png");
}

TEST_F(Screenshot, PngIsTheScreenAsEightBitRgb) {
    psp_sdl_clear_screen(psp_sdl_rgb(0, 0, 255));
    set_pixel(0, 0, static_cast<uint16_t>(psp_sdl_rgb(255, 255, 255)));
    set_pixel(319, 0, static_cast<uint16_t>(psp_sdl_rgb(255, 0, 0)));
    set_pixel(0, 239, static_cast<uint16_t>(psp_sdl_rgb(0, 255, 0)));
    set_pixel(319, 239, static_cast<uint16_t>(psp_sdl_rgb(0x48, 0x24, 0x10)));
    const fs::path path = home / "picture.png";
    psp_sdl_save_png(path.c_str());

    const png_file png = read_png(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 240u);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    using rgb = std::array<uint8_t, 3>;
    EXPECT_EQ(png.at(0, 0), (rgb{248, 252, 248}));  // the low bits of each level stay 0
    EXPECT_EQ(png.at(319, 0), (rgb{248, 0, 0}));
    EXPECT_EQ(png.at(0, 239), (rgb{0, 252, 0}));
    EXPECT_EQ(png.at(319, 239), (rgb{0x48, 0x24, 0x10}));
    EXPECT_EQ(png.at(160, 120), (rgb{0, 0, 248}));
    EXPECT_FALSE(fs::exists(home / "picture.png.tmp"));
}

TEST_F(Screenshot, NamesCycleThroughTenAndTheTwelfthIsOne) {
    take(1);
    EXPECT_EQ(scr_files(), std::vector<std::string>{"screenshot_0.png"});
    for (int n = 2; n <= 12; n++) take(n);
    EXPECT_EQ(scr_files().size(), 10u);  // no temporary file left
    EXPECT_EQ(shot_number(0), 11);
    EXPECT_EQ(shot_number(1), 12);
    EXPECT_EQ(shot_number(2), 3);
    EXPECT_EQ(shot_number(9), 10);
    EXPECT_EQ(THOM.psp_screenshot_id, 2);
}

TEST_F(Screenshot, FirstShotOfARunTakesTheFirstFreeName) {
    for (int id : {0, 1, 2, 4}) std::ofstream(shot(id)) << "older run";
    take(1);
    EXPECT_EQ(shot_number(3), 1);
    take(2);
    EXPECT_EQ(shot_number(4), 2);  // then the cycle goes on, over the older files
    EXPECT_EQ(THOM.psp_screenshot_id, 5);
}

TEST_F(Screenshot, WhenAllNamesAreTakenTheShotFollowsTheNewest) {
    const auto now = fs::file_time_type::clock::now();
    for (int id = 0; id < 10; id++) {
        std::ofstream(shot(id)) << "older run";
        // Shot 6 is the newest, as if the last run stopped there.
        fs::last_write_time(shot(id), now - std::chrono::hours(id <= 6 ? 100 - id : 200 - id));
    }
    take(1);
    EXPECT_EQ(shot_number(7), 1);
    for (int id : {0, 6, 8}) EXPECT_EQ(shot_number(id), -1) << id;  // untouched

    // All ten taken with screenshot_9 newest: round again from 0.
    for (int id = 0; id < 10; id++) fs::last_write_time(shot(id), now - std::chrono::hours(100 - id));
    psp_sdl_reset_screenshot_cycle();
    take(2);
    EXPECT_EQ(shot_number(0), 2);
}

TEST_F(Screenshot, MissingFolderSavesNothingSilently) {
    fs::remove(home / "scr");
    take(1);
    EXPECT_FALSE(fs::exists(home / "scr"));
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 0);
    EXPECT_EQ(THOM.psp_screenshot_id, 1);
}

TEST_F(Screenshot, FailedShotLeavesNothingBehindAndKeepsTheOldFile) {
    // Folders in the way: the picture is written but cannot take its name.
    std::vector<std::string> names;
    for (int id = 0; id < 10; id++) {
        fs::create_directory(shot(id));
        names.push_back(shot(id).filename().string());
    }
    take(1);
    EXPECT_EQ(scr_files(), names);

    // A link planted where a fixed temporary name would be is not written
    // through: the file it names keeps its contents.
    const fs::path other = home / "other.txt", named = home / "named.png";
    std::ofstream(other) << "keep";
    fs::create_symlink(other, named.string() + ".tmp");
    psp_sdl_save_png(named.c_str());
    EXPECT_TRUE(read_png(named).ok);
    std::ifstream in(other);
    std::string contents;
    in >> contents;
    EXPECT_EQ(contents, "keep");
}

TEST_F(Screenshot, WriteErrorsEndTheShotWithoutAFile) {
    const fs::path path = home / "full.png";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    full.rlim_cur = 100;  // no space left after the header
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    fill_pattern();  // more than a stream buffer of compressed data, so writes fail midway
    psp_sdl_save_png(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1) << "only scr/";
    psp_sdl_save_png(path.c_str());  // and the next one is whole
    EXPECT_TRUE(read_png(path).ok);
}

// Onto a device a shot is refused: the device stays what it is.
TEST_F(Screenshot, AShotOntoWhatIsNoRegularFileIsRefused) {
    const fs::path fifo = home / "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    psp_sdl_save_png(fifo.c_str());
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
}

// The eleventh shot replaces the first: on a full disk the first stays whole.
TEST_F(Screenshot, ShotOntoAFullDiskKeepsTheShotItWouldReplace) {
    for (int n = 0; n < 10; n++) take(n + 1);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit full = saved;
    full.rlim_cur = 100;  // the header fits, the picture does not
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    fill_pattern();
    psp_sdl_save_screenshot();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(shot_number(0), 1);
    EXPECT_EQ(scr_files().size(), 10u) << "no temporary file left";
    EXPECT_EQ(THOM.psp_screenshot_id, 1) << "the failed shot still takes its turn";
}

TEST_F(Screenshot, NameLongerThanTheTextIsNotUsed) {
    // A real folder whose screenshot names need more than 256 bytes.
    fs::path deep = home;
    while (deep.string().size() < 240) deep /= "d123456789";
    fs::create_directories(deep / "scr");
    ASSERT_LT(deep.string().size(), sizeof THOM.home_dir);
    std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", deep.c_str());
    take(1);
    EXPECT_EQ(std::distance(fs::directory_iterator(deep / "scr"), fs::directory_iterator()), 0);
}

}  // namespace
