// Settings, the per-program save name and its files, sound pause.
#pragma once

void thom_default_settings();
void update_save_name(const char* name);
void reset_save_name();
int thom_load_settings();
void thom_kbd_load();
int thom_kbd_save();  // result of psp_kbd_save_mapping
void thom_audio_pause();
void thom_audio_resume();
