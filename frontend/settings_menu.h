// The settings menu: working copies of the settings, applied on leaving.
#pragma once

int psp_settings_menu();  // 1
void psp_settings_menu_reset();
void psp_display_screen_settings_menu();
// The lines of a desktop or of the handheld, in place of the build's own;
// for tests.
void psp_settings_menu_use_lines(bool desktop);
