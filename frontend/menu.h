// The main menu and the helpers the other screens share with it.
#pragma once

void psp_main_menu();
// Pads `text` with blanks to `n` characters, or cuts it there; holds n + 1 bytes.
void string_fill_with_space(char* text, int n);
void psp_menu_display_save_name();
