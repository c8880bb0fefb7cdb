/*
 * Puts time, input and the machine under a test's control. The clock is a counter that moves only
 * when a test or a delay moves it, and scheduled actions run inside the delays. Input is pushed as
 * SDL events and does nothing until a button poll or key pass reads it. What came of it is read
 * back from the key matrix, the joystick port and the screen's pixels. The fixtures reset this
 * shared state before each test, the machine being built on top of the base.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "assets/font_6x10.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "frontend/hand_down.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "host/ticks.h"
#include "machine/keyboard.h"
#include "machine/registers.h"
#include "machine/to7.h"

namespace controls_test {

namespace {
uint32_t loc_now = 0;
int loc_delays = 0;
// Ordered by due time; actions for the same time run in the order they were added.
std::multimap<uint32_t, std::function<void()>> loc_schedule;
std::function<void()> loc_tick;
int loc_menus = 0;

uint32_t fake_ticks() { return loc_now; }
void fake_delay(uint32_t ms) {
    // A wait that never ends would hang the test run instead of failing it.
    if (++loc_delays > 1000000) {
        std::fprintf(stderr, "a wait for buttons never ended\n");
        std::abort();
    }
    // Time jumps to the end of the delay before any action runs: one due at 10040 in a 100 ms
    // delay from 10000 sees 10100.
    loc_now += ms;
    while (!loc_schedule.empty() && loc_schedule.begin()->first <= loc_now) {
        // Taken out of the schedule before it runs, because an action may itself add to the
        // schedule or clear it. One it adds for a time already reached runs in this same delay.
        auto action = std::move(loc_schedule.begin()->second);
        loc_schedule.erase(loc_schedule.begin());
        action();
    }
    if (loc_tick) loc_tick();
}
void count_menu() { loc_menus++; }
}  // namespace

uint32_t now_ms() { return loc_now; }
void set_now_ms(uint32_t ms) { loc_now = ms; }
// Runs no scheduled action, even one now overdue; that waits for the next delay.
void advance_ms(uint32_t ms) { loc_now += ms; }
int delay_calls() { return loc_delays; }
void at(uint32_t at_ms, std::function<void()> action) { loc_schedule.emplace(at_ms, std::move(action)); }
void clear_schedule() {
    loc_schedule.clear();
    loc_tick = nullptr;
}
void every_delay(std::function<void()> tick) { loc_tick = std::move(tick); }

void push(const SDL_Event& event) {
    // SDL_PushEvent takes a non-const pointer, hence the copy.
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 0);
}

void joy_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

void key(SDLKey sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    push(e);
}

void hat(int value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = static_cast<Uint8>(value);
    push(e);
}

void axis(int number, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<Uint8>(number);
    e.jaxis.value = static_cast<Sint16>(value);
    push(e);
}

void mouse_motion() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    push(e);
}

void quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

void drain_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

bool shows_text(int x, int y, std::string_view text, int colour) {
    for (unsigned char c : text) {
        for (int row = 0; row < PSP_FONT_6X10_HEIGHT; row++)
            for (int col = 0; col < PSP_FONT_6X10_WIDTH; col++) {
                // Each glyph is one byte per row with the leftmost pixel at 0x20, so column 5
                // tests 0x01. The unsigned char keeps the index from going negative for codes
                // above 127.
                bool ink = psp_font_6x10[c * PSP_FONT_6X10_HEIGHT + row] & (0x20 >> col);
                bool coloured = *psp_sdl_get_vram_addr(x + col, y + row) == colour;
                if (ink != coloured) return false;
            }
        x += PSP_FONT_6X10_WIDTH;
    }
    return true;
}

scratch_dir::scratch_dir() : old_(std::filesystem::current_path().string()) {
    // mkdtemp writes the final name over the X's, so it needs a buffer it can change.
    std::string pattern = (std::filesystem::temp_directory_path() / "to7controls.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

scratch_dir::~scratch_dir() {
    std::error_code ec;
    // Steps out of the folder before deleting it. The error_code forms keep a failure from
    // throwing out of the destructor.
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
}

void install_built_skins() {
    std::filesystem::copy(BUILT_SKINS, "graphics", std::filesystem::copy_options::recursive);
}

void controls::SetUp() {
    thom_hand_down();
    psp_set_time_source(fake_ticks, fake_delay);
    clear_schedule();
    loc_now = 10000;
    loc_delays = 0;
    loc_menus = 0;
    drain_events();
    gp2xCtrlReset();
#ifdef TO7_HANDHELD
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::handheld);
#else
    gp2xSetJoystickNumbering(gp2x_joystick_numbering::gamepad);
#endif
    gp2xSetQuitAction(nullptr);
    psp_kbd_reset_pass();
    psp_kbd_reset_mapping();
    psp_kbd_set_main_menu(count_menu);
    THOM = {};
    std::snprintf(THOM.home_dir, sizeof THOM.home_dir, "%s", dir.path().c_str());
    std::snprintf(THOM.save_name, sizeof THOM.save_name, "default");
    psp_sdl_clear_screen(0);
}

void controls::TearDown() {
    clear_schedule();
    drain_events();
    gp2xCtrlReset();
    psp_kbd_set_main_menu(nullptr);
    psp_set_time_source(nullptr, nullptr);
}

int controls::menus_run() { return loc_menus; }

void with_machine::SetUp() {
    controls::SetUp();
    // ORCC #$50 ; LDA $E7C8 ; BRA *-3: it reads the keyboard, and once it
    // has in a few frames typing may begin.
    std::vector<char> rom(6144, static_cast<char>(0xFF));
    const char code[] = {0x1A, 0x50, static_cast<char>(0xB6), static_cast<char>(0xE7), static_cast<char>(0xC8),
                         0x20, static_cast<char>(0xFB)};
    std::copy(std::begin(code), std::end(code), rom.begin());
    // The 6809 reads its start address, high byte first, from 0xFFFE. A 6144-byte ROM ending at
    // 0xFFFF begins at 0xE800, so these are its last two bytes and point to its first.
    rom[6142] = static_cast<char>(0xE8);
    rom[6143] = 0x00;
    // Lands in the scratch folder, which the dir member made current before SetUp runs.
    std::ofstream("to770.rom", std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    ASSERT_EQ(to7_Init(DISK_CTRL_NONE), 1) << to7_error_msg;
    to7_ColdReset();
    to7_InputReset(0, 0);
    while (!to7_KeyboardReady()) to7_DoFrame();
}

void with_machine::TearDown() {
    to7_Exit();
    controls::TearDown();
}

// A pressed key clears its bit: with only A (row 5, mask 0x20) down, the row reads 0xDF.
bool with_machine::key_down(int row, int mask) { return (key_row[row] & mask) == 0; }

void with_machine::frame() {
    // The clock moves first, so the pass already sees the new time.
    advance_ms(kFrameMs);
    psp_update_keys();
}

void with_machine::frames(int n) {
    for (int i = 0; i < n; i++) frame();
}

bool with_machine::all_keys_up() {
    for (int r : key_row)
        if (r != 0xFF) return false;
    // The stick's lines count too, so a key that acts as a direction is also caught.
    return pia_ext.porta.idr == 0xFF;
}

}  // namespace controls_test
