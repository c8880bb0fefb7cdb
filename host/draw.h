// The display and the drawing operations every screen uses. All drawing
// writes the 320 x 240 16-bit surface; what falls off the screen is cut.
#pragma once

#include <cstdint>

struct SDL_Surface;

inline constexpr int PSP_SDL_SCREEN_WIDTH = 320;
inline constexpr int PSP_SDL_SCREEN_HEIGHT = 240;

extern SDL_Surface* back_surface;
extern const uint8_t* psp_font;  // glyph c at c * psp_font_height, one byte a row
extern int psp_font_width;
extern int psp_font_height;

// The display alone, without the virtual keyboard's skins: SDL with video
// and joystick, the font, the video mode cleared black in both buffers, the
// cursor hidden. 1 on success, 0 when SDL or the video mode fails (then
// SDL_GetError() tells why).
int psp_sdl_open_display();
int psp_sdl_rgb(int red, int green, int blue);
uint16_t* psp_sdl_get_vram_addr(int x, int y);
void psp_sdl_clear_screen(int colour);
void psp_sdl_fill_rectangle(int x, int y, int w, int h, int colour, int mode);
void psp_sdl_back2_rectangle(int x, int y, int w, int h);
void psp_sdl_blit_background();
void psp_sdl_fill_print(int x, int y, const char* text, int fg, int bg);
void psp_sdl_back2_put_char(int x, int y, int colour, unsigned char c);
void psp_sdl_back2_print(int x, int y, const char* text, int colour);
void psp_sdl_flip();
void psp_sdl_save_png(const char* path);
void psp_sdl_save_screenshot();
// The number the next screenshot takes: at the first shot of a run (or
// after a reset of the cycle) the first free name, else the one after the
// newest when all ten are taken.
int psp_sdl_next_screenshot_id();
// Frames still to present before the requested screenshot is saved; the
// main menu's Save Screenshot sets it to 10.
extern int psp_screenshot_mode;
// The next screenshot looks again for the first free name of the cycle, as
// the first one of a run does.
void psp_sdl_reset_screenshot_cycle();
// Screenshots go to "<home_dir>/scr/screenshot_<n>.png", n taken from and
// moved on in *next_id: both belong to the front end's settings, handed down
// as the program starts (until then ".", and a count of the toolkit's own).
void psp_sdl_set_screenshot_place(const char* home_dir, int* next_id);
// Replaces the menu background by the picture at `path` (any format the
// image loader reads), drawn from (0, 0) and black where it does not reach.
// 1 loaded; 0 unreadable, and the background is then black.
int psp_sdl_load_background(const char* path);
[[noreturn]] void psp_sdl_exit(int status);
// Desktop only: F11, full screen at the desktop's size with black bars.
void psp_sdl_toggle_fullscreen();

// The window's enlargement on a desktop: 1 to 4, or this for the largest
// whole factor that fits the desktop. Other values mean the largest too.
inline constexpr int PSP_SDL_SCALE_LARGEST = 0;
void psp_sdl_set_window_scale(int scale);

// How the 320 x 240 screen lies in the window: enlarged `scale` times, its
// top-left corner at (left, top) in window pixels.
struct psp_sdl_view {
    int scale;
    int left;
    int top;
};
psp_sdl_view psp_sdl_window_view();
