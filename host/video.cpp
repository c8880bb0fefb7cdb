/*
 * Turns eight-pixel groups of the machine's screen into RGB565 pixels, through a 16-colour palette
 * that InitGraphic must fill before the first draw.
 */
#include "host/video.h"

#include "machine/to7.h"

uint16_t to7_vram[TO7_SCREEN_WIDTH * TO7_SCREEN_HEIGHT];
uint16_t xcolor[16];

void InitGraphic() {
    for (int i = 0; i < 16; i++) {
        int red = 0, green = 0, blue = 0;
        to7_QueryColor(i, &red, &green, &blue);
        xcolor[i] = to7_rgb565(red, green, blue);
    }
}

void to7_DrawGPL(int offset, int form, int colour) {
    // Bits 6 and 7 clear select the half-tone variants.
    const int fg = ((colour >> 3) & 7) | ((colour & 0x40) ? 0 : 8);
    const int bg = (colour & 7) | ((colour & 0x80) ? 0 : 8);
    const uint16_t fg_pixel = xcolor[fg];
    const uint16_t bg_pixel = xcolor[bg];
    // `offset` counts groups of eight pixels, 40 to a row: 85 gives row 2, x = 40.
    uint16_t* p = &to7_vram[(offset / 40) * TO7_SCREEN_WIDTH + (offset % 40) * 8];
    for (int k = 0; k < 8; k++) p[k] = (form & (0x80 >> k)) ? fg_pixel : bg_pixel;
}

// The handheld shows no border and no lights.
void to7_SetBorderColor(int) {}
void to7_SetDiskLed(int) {}
void to7_SetNoCapsLed(int) {}
