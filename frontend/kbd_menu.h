// The key-mapping menu: skin, the three layers slot by slot, .kbd files.
#pragma once

void psp_keyboard_menu();
void psp_display_screen_kbd_menu();
