// The emulated picture as display pixels, redrawn 8 pixels per video write.
#pragma once

#include <cstdint>

inline constexpr int TO7_SCREEN_WIDTH = 320;
inline constexpr int TO7_SCREEN_HEIGHT = 200;
// The picture's first row on the 320 x 240 screen, between two 20-row bands.
inline constexpr int TO7_PICTURE_TOP = 20;

// Row after row, RGB 5-6-5; aligned on 8 bytes.
extern uint16_t to7_vram[TO7_SCREEN_WIDTH * TO7_SCREEN_HEIGHT];
// Display values of the 16 machine colours, filled by InitGraphic.
extern uint16_t xcolor[16];

// Packs 8-bit levels as RGB 5-6-5.
constexpr uint16_t to7_rgb565(int red, int green, int blue) {
    return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | ((blue & 0xF8) >> 3));
}

// Fills xcolor from to7_QueryColor and the drawing tables that follow it;
// call once before running frames.
void InitGraphic();

// Hooks the machine calls.
void to7_DrawGPL(int offset, int form, int colour);  // offset 0 to 7999
void to7_SetBorderColor(int index);
void to7_SetDiskLed(int state);
void to7_SetNoCapsLed(int state);
