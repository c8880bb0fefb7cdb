// The on-screen keyboard: a 3 x 3 grid of cells of four characters each,
// drawn from a skin's pictures and read from the button mask.
#pragma once

#include <cstdint>

struct SDL_Surface;

extern int vkbd_mode;  // 1 while the keyboard is shown and owns the buttons
extern int psp_kbd_skin;
extern int psp_kbd_last_skin;

// 0 nothing, 1 Select, 2 Start, else the picked character code.
int vkbd_readInput(uint32_t mask);
void vkbd_render();
void vkbd_set_screen(SDL_Surface* screen);
void vkbd_moveTo(int dx, int dy);
int vkbd_load();
void vkbd_change_skin();

// Counts the action buttons of `mask` as already held: a button still down
// from the press that opened the keyboard acts only once released.
void vkbd_hold(uint32_t mask);
// One sample of the buttons between two reads: with every action button up
// it ends the hold of those the last read saw, so a press that follows is
// new even if no read came in between. The sample's action buttons that are
// not held from the last read, which the next read is to take.
uint32_t vkbd_see(uint32_t mask);
// The letters page, unshifted, as the keyboard shows when it opens.
void vkbd_first_page();
// The current skin's directory name ("default/"), or "" before the first load.
const char* vkbd_skin_name();

// The display (psp_sdl_open_display) with the keyboard's skins loaded onto
// it; 1 on success.
int psp_sdl_init();

void psp_kbd_enter_vkbd();
int psp_kbd_is_vkbd_mode();
