// Until the controls library is built: the calls the presenter makes, doing
// nothing.
#include "controls/kbd.h"
#include "controls/vkbd.h"

int vkbd_mode = 0;
int psp_kbd_is_vkbd_mode() { return vkbd_mode; }
void vkbd_moveTo(int, int) {}
void vkbd_render() {}
int vkbd_load() { return 1; }
void vkbd_set_screen(SDL_Surface*) {}
void psp_kbd_display_active_mapping() {}
