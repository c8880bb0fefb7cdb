// The settings menu: working copies of the settings, applied on leaving.
#pragma once

int psp_settings_menu();  // 1
void psp_settings_menu_reset();
void psp_display_screen_settings_menu();
