// The SDL calls on the handheld's devices, with regular files in their
// place: the screen reaches the framebuffer at each flip, the GPIO lines
// become joystick 0's button events, the sound file collects what the
// program has ready, and pictures load through stb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio_request.h"
#include "platform/window.h"

namespace {

// Makes one temporary directory at the first call and points TO7_GP2X_DEVICES at it, so that the
// files fb0 and dsp inside stand for the devices. The static runs its initialiser once; later
// calls return the same path, so files left by one test are seen by the next in the same process.
std::string devices_dir() {
    static const std::string dir = [] {
        char name[] = "/tmp/to7-devices-XXXXXX";
        const std::string made = mkdtemp(name) ? name : "/tmp";
        setenv("TO7_GP2X_DEVICES", made.c_str(), 1);
        return made;
    }();
    return dir;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A row is 320 pixels of 2 bytes, hence 640, with the low byte first: pixel (4, 239) starts at
// byte 239 * 640 + 8 = 152968.
uint16_t fb_pixel(const std::vector<uint8_t>& fb, int x, int y) {
    const size_t at = static_cast<size_t>(y * 640 + x * 2);
    return static_cast<uint16_t>(fb[at] | fb[at + 1] << 8);
}

// The register window: all lines high, nothing pressed.
std::array<uint16_t, 0x8000> loc_window;

// `reg` is a byte offset while the window is an array of 16-bit registers, so it is halved: 0x1184
// is element 0x8C2. A pressed button pulls its line low, so pressing clears the bit and releasing
// sets it.
void set_line(int reg, int bit, bool pressed) {
    uint16_t& r = loc_window[static_cast<size_t>(reg / 2)];
    r = static_cast<uint16_t>(pressed ? r & ~(1u << bit) : r | 1u << bit);
}

// Gives each test a window with nothing pressed and joystick 0 open. The window is detached only
// after SDL_Quit, so the library is shut down before its registers go away.
class DeviceSdl : public ::testing::Test {
protected:
    void SetUp() override {
        devices_dir();
        // The lines have to be high before the joystick opens, since one that is low at that
        // moment is taken as already held and its press is not reported.
        loc_window.fill(0xFFFF);
        gp2x_attach_reg_window(loc_window.data());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0);
        SDL_JoystickEventState(SDL_ENABLE);
        ASSERT_NE(SDL_JoystickOpen(0), nullptr);
    }
    void TearDown() override {
        SDL_Quit();
        gp2x_attach_reg_window(nullptr);
    }
};

TEST_F(DeviceSdl, FlipCopiesTheScreenToTheFramebufferInRgb565) {
    const std::string fb0 = devices_dir() + "/fb0";
    // Truncates fb0, which another test in this process may have left at its full size.
    std::fclose(std::fopen(fb0.c_str(), "wb"));
    EXPECT_EQ(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << "an empty file is no screen";
    {
        // 320 * 240 pixels of 2 bytes make 153600. The stream is a temporary, so the file is
        // flushed and closed by the end of the statement, before the screen is opened.
        std::ofstream(fb0, std::ios::binary) << std::string(153600, '\0');
    }
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    EXPECT_EQ(screen->pitch, 640);
    EXPECT_EQ(SDL_MapRGB(screen->format, 255, 0, 0), 0xF800u);
    EXPECT_EQ(SDL_MapRGB(screen->format, 0, 255, 0), 0x07E0u);
    // 8, 4 and 8 are the lowest levels that survive the cut to 5, 6 and 5 bits, so each channel
    // shows up as a single bit.
    EXPECT_EQ(SDL_MapRGB(screen->format, 8, 4, 8), 0x0821u);
    SDL_FillRect(screen, nullptr, 0x1234);
    SDL_Rect spot{-5, 230, 10, 20};  // cut to the screen's corner
    SDL_FillRect(screen, &spot, 0xF800);

    std::vector<uint8_t> fb = file_bytes(devices_dir() + "/fb0");
    ASSERT_EQ(fb.size(), 153600u);
    EXPECT_EQ(fb_pixel(fb, 0, 0), 0) << "nothing shows before the flip";
    ASSERT_EQ(SDL_Flip(screen), 0);
    fb = file_bytes(devices_dir() + "/fb0");
    EXPECT_EQ(fb_pixel(fb, 0, 0), 0x1234);
    // After the cut the spot covers x 0 to 4 and y 230 to 239. This pixel is its last corner, and
    // the next two lie just right of it and just above it.
    EXPECT_EQ(fb_pixel(fb, 4, 239), 0xF800);
    EXPECT_EQ(fb_pixel(fb, 5, 239), 0x1234);
    EXPECT_EQ(fb_pixel(fb, 4, 229), 0x1234);
    EXPECT_EQ(SDL_SetVideoMode(640, 480, 16, 0), nullptr);
}

TEST_F(DeviceSdl, EachGpioLineIsItsJoystickButton) {
    struct line {
        int reg, bit, button;
    };
    // Stick positions, then Start to Y, then the volume keys and the stick press.
    const line lines[] = {
        {0x1198, 0, 0},   {0x1198, 1, 1},   {0x1198, 2, 2},   {0x1198, 3, 3},   {0x1198, 4, 4},
        {0x1198, 5, 5},   {0x1198, 6, 6},   {0x1198, 7, 7},   {0x1184, 8, 8},   {0x1184, 9, 9},
        {0x1184, 10, 10}, {0x1184, 11, 11}, {0x1184, 12, 12}, {0x1184, 13, 13}, {0x1184, 14, 14},
        {0x1184, 15, 15}, {0x1186, 7, 16},  {0x1186, 6, 17},  {0x1186, 11, 18},
    };
    SDL_Event e;
    // With every line high there is no change to report, so the events below come from the loop
    // alone.
    EXPECT_EQ(SDL_PollEvent(&e), 0);
    for (const line& l : lines) {
        // One line at a time is pressed and released, so a wrong button number points to a single
        // row of the table.
        set_line(l.reg, l.bit, true);
        ASSERT_EQ(SDL_PollEvent(&e), 1) << "button " << l.button;
        EXPECT_EQ(e.type, SDL_JOYBUTTONDOWN);
        EXPECT_EQ(e.jbutton.button, l.button);
        EXPECT_EQ(e.jbutton.state, SDL_PRESSED);
        EXPECT_EQ(SDL_PollEvent(&e), 0) << "a held button is reported once";
        set_line(l.reg, l.bit, false);
        ASSERT_EQ(SDL_PollEvent(&e), 1);
        EXPECT_EQ(e.type, SDL_JOYBUTTONUP);
        EXPECT_EQ(e.jbutton.button, l.button);
    }
    // Lines of the same registers that are no buttons change nothing.
    set_line(0x1184, 0, true);
    // Both bits are absent from the table above, though their registers hold buttons.
    set_line(0x1186, 0, true);
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

// Button 12 goes up while 0 and 13 go down between two polls. Each poll hands out one event: the
// release, then the presses in rising button number, then nothing.
TEST_F(DeviceSdl, ChangesBetweenPollsComeOneEventAPollReleasesFirst) {
    set_line(0x1184, 12, true);  // A
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    set_line(0x1184, 12, false);
    set_line(0x1198, 0, true);  // up
    set_line(0x1184, 13, true);  // B
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(e.jbutton.button, 12);
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(e.jbutton.button, 0);
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.jbutton.button, 13);
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST_F(DeviceSdl, AButtonHeldAtOpenIsSeenOnlyWhenPressedAgain) {
    // Undoes the fixture's own opening, so that the line is already low when the joystick opens
    // again.
    SDL_Quit();
    set_line(0x1184, 8, true);  // Start
    SDL_Init(SDL_INIT_JOYSTICK);
    SDL_JoystickEventState(SDL_ENABLE);
    ASSERT_NE(SDL_JoystickOpen(0), nullptr);
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
    set_line(0x1184, 8, false);
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    // The release is reported even though its press never was, so code that handles these events
    // must accept an up without a down.
    EXPECT_EQ(e.type, SDL_JOYBUTTONUP);
}

TEST_F(DeviceSdl, NoWindowNoJoystick) {
    // TearDown calls SDL_Quit once more with nothing started in between, so shutting down twice
    // has to work.
    SDL_Quit();
    gp2x_attach_reg_window(nullptr);
    EXPECT_EQ(SDL_JoystickOpen(0), nullptr);
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

// The bytes the pretend program has ready: ready() reports the count to the sound sink and
// callback() takes off what was fetched.
int loc_ready = 0;
int loc_next_level = 0;
int ready() { return loc_ready; }
void callback(void*, Uint8* stream, int length) {
    // A rising count, wrapped at 256 by the cast, makes any lost, repeated or swapped byte show in
    // the file.
    for (int k = 0; k < length; k++) stream[k] = static_cast<Uint8>(loc_next_level++);
    loc_ready -= length;
}

TEST_F(DeviceSdl, ASoundFileCollectsExactlyWhatIsReady) {
    SDL_AudioSpec wanted = audio_request(callback);
    SDL_SetAudioBacklog(ready);
    ASSERT_EQ(SDL_OpenAudio(&wanted, nullptr), 0) << SDL_GetError();
    loc_next_level = 0;
    loc_ready = 3000;
    SDL_Event e;
    SDL_PollEvent(&e);
    EXPECT_TRUE(file_bytes(devices_dir() + "/dsp").empty()) << "nothing is fed before playback starts";
    SDL_PauseAudio(0);
    SDL_PollEvent(&e);
    // This overwrites the count rather than adding to it, so the 3005 bytes expected below require
    // that all 3000 were taken before. Of the two calls that follow, the first to feed takes these
    // 5 and leaves the other none.
    loc_ready = 5;
    SDL_Delay(0);
    SDL_PollEvent(&e);
    SDL_CloseAudio();
    const std::vector<uint8_t> pcm = file_bytes(devices_dir() + "/dsp");
    ASSERT_EQ(pcm.size(), 3005u);
    for (size_t k = 0; k < pcm.size(); k++) ASSERT_EQ(pcm[k], static_cast<uint8_t>(k)) << k;
    // The hook is global and would otherwise still point at ready() in later tests.
    SDL_SetAudioBacklog(nullptr);

    wanted.format = AUDIO_S16LSB;
    EXPECT_NE(SDL_OpenAudio(&wanted, nullptr), 0);
}

TEST_F(DeviceSdl, PicturesLoadAndBlitWithTheirTransparency) {
    // 2 x 1: opaque red, then half-transparent white.
    const uint8_t rgba[] = {255, 0, 0, 255, 255, 255, 255, 128};
    const std::string path = devices_dir() + "/picture.png";
    // The last argument is the length of a row in bytes: 2 pixels of 4.
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 1, 4, rgba, 8), 0);
    SDL_Surface* picture = IMG_Load(path.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format->BitsPerPixel, 32);
    EXPECT_TRUE(picture->flags & SDL_SRCALPHA);

    // The screen needs an fb0 of full size, written here so that the test does not rely on another
    // having run first.
    std::ofstream(devices_dir() + "/fb0", std::ios::binary) << std::string(153600, '\0');
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, 0);
    ASSERT_NE(screen, nullptr);
    SDL_FillRect(screen, nullptr, 0);
    // 318 plus a width of 2 ends exactly at the right edge, so nothing is cut. The zero size is no
    // limit, as the blit takes only the position from here.
    SDL_Rect at{318, 0, 0, 0};
    ASSERT_EQ(SDL_BlitSurface(picture, nullptr, screen, &at), 0);
    EXPECT_EQ(at.w, 2);
    at = {-1, 5, 0, 0};  // the first is cut on the left: only the white one lands
    SDL_BlitSurface(picture, nullptr, screen, &at);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.w, 1);
    const auto* px = static_cast<const uint16_t*>(screen->pixels);
    EXPECT_EQ(px[318], 0xF800);
    // The blend gives 0 + 255 * 128 / 255 = 128 for each channel, which is 0x8410 in RGB565.
    EXPECT_EQ(px[319], SDL_MapRGB(screen->format, 128, 128, 128)) << "white at half strength over black";
    EXPECT_EQ(px[5 * 320], SDL_MapRGB(screen->format, 128, 128, 128));
    SDL_FreeSurface(picture);

    // A 24-bit canvas of bytes red, green, blue, as the menu background is held.
    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    ASSERT_NE(canvas, nullptr);
    auto* bytes = static_cast<uint8_t*>(canvas->pixels);
    // Just the first pixel is set. Its green of 255 keeps 6 bits, 63, and lands at 63 << 5 =
    // 0x07E0.
    bytes[0] = 0;
    bytes[1] = 255;
    bytes[2] = 0;
    SDL_BlitSurface(canvas, nullptr, screen, nullptr);
    EXPECT_EQ(px[0], 0x07E0);
    SDL_FreeSurface(canvas);
}

TEST_F(DeviceSdl, BadPicturesAreRefused) {
    const std::string path = devices_dir() + "/bad.png";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The eight signature bytes are those of a real PNG, so the refusal has to come from reading
    // what follows them.
    std::fputs("\x89PNG\r\n\x1a\nnot a picture at all", f);
    std::fclose(f);
    EXPECT_EQ(IMG_Load(path.c_str()), nullptr);
    EXPECT_EQ(IMG_Load((devices_dir() + "/missing.png").c_str()), nullptr);
    // Larger than any picture of the program's.
    std::vector<uint8_t> wide(3000 * 3, 0);
    const std::string big = devices_dir() + "/big.png";
    // One row is enough, since the limit of 2048 holds for each side and not for the area; 9000 is
    // 3000 pixels of 3 bytes.
    ASSERT_NE(stbi_write_png(big.c_str(), 3000, 1, 3, wide.data(), 9000), 0);
    EXPECT_EQ(IMG_Load(big.c_str()), nullptr);
}

}  // namespace
