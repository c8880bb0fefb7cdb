// The display and the drawing operations every screen uses. All drawing
// writes the 320 x 240 16-bit surface; there is no clipping.
#pragma once

#include <cstdint>

struct SDL_Surface;

inline constexpr int PSP_SDL_SCREEN_WIDTH = 320;
inline constexpr int PSP_SDL_SCREEN_HEIGHT = 240;

extern SDL_Surface* back_surface;
extern int psp_font_width;
extern int psp_font_height;

int psp_sdl_init();  // 1 on success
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
[[noreturn]] void psp_sdl_exit(int status);
// Desktop only: F11.
void psp_sdl_toggle_fullscreen();
