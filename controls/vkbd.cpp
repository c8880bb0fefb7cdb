// The virtual keyboard's cells: the stick selects one, a face button picks
// one of its four characters, the triggers shift and turn the page.
#include "controls/vkbd.h"

#include <SDL.h>

#include "controls/buttons.h"
#include "controls/vkbd_layout.h"
#include "controls/vkbd_skin.h"
#include "host/draw.h"

namespace {

constexpr int kPictureSize = 150;
constexpr int kTileSize = 64;
// Two pitches and one tile, 2 * 43 + 64, make 150, so the last tile ends exactly at the picture's
// edge.
constexpr int kCellPitch = 43;  // on screen; neighbouring tiles overlap by 21 pixels
constexpr uint32_t kNotActions = BTN_UP | BTN_RIGHT | BTN_DOWN | BTN_LEFT | BTN_RTRIGGER;

int selected_x = 1, selected_y = 1;
int shifted = 0;
int mode = 0;
uint32_t holding = 0;
int moved_x = 0, moved_y = 0;
SDL_Surface* vkbd_screen = nullptr;

int held(uint32_t mask, uint32_t bit) { return (mask & bit) ? 1 : 0; }

}  // namespace

int vkbd_readInput(uint32_t mask) {
    // Opposite directions cancel, 1 - 1 + 1 = 1, so column and row stay within 0 to 2 and can
    // index the table unchecked.
    int column = 1 - held(mask, BTN_LEFT) + held(mask, BTN_RIGHT);
    int row = 1 - held(mask, BTN_UP) + held(mask, BTN_DOWN);
    selected_x = column;
    selected_y = row;
    shifted = held(mask, BTN_RTRIGGER);
    uint32_t before = holding;
    // Stored before the early return, so a read with all action buttons up lets the next one act,
    // though it picks nothing itself.
    holding = mask & ~kNotActions;
    // Every action needs all action buttons seen released in between.
    if (before) return 0;
    int position = -1;
    if (mask & BTN_Y) position = 0;
    else if (mask & BTN_A) position = 1;
    else if (mask & BTN_X) position = 2;
    else if (mask & BTN_B) position = 3;
    // Stick down and right with X on the unshifted letters page: cell 2 * 3 + 2 = 8, position 2,
    // 'Y'. An empty position gives 0, the same as no button.
    if (position >= 0) return modeChar[mode][shifted][row * 3 + column][position];
    if (mask & BTN_LTRIGGER) {
        mode = 1 - mode;
        return 0;
    }
    if (mask & BTN_SELECT) return 1;
    if (mask & BTN_START) return 2;
    return 0;
}

void vkbd_hold(uint32_t mask) { holding |= mask & ~kNotActions; }

void vkbd_first_page() {
    mode = 0;
    shifted = 0;
}

uint32_t vkbd_see(uint32_t mask) {
    // A partial release ends nothing: with A and B held, letting go of A alone leaves both counted
    // as held.
    if ((mask & ~kNotActions) == 0) holding = 0;
    return mask & ~kNotActions & ~holding;
}

void vkbd_render() {
    if (!vkbd_screen) return;
    // Three pictures per shift state, six per page: the shifted numbers page starts at 1 * 6 + 1 *
    // 3 = 9.
    int set = mode * 6 + shifted * 3;
    bool rest = selected_x == 1 && selected_y == 1;
    SDL_Surface* whole = vkbd_skin_picture(set + (rest ? 0 : 1));
    SDL_Surface* sheet = vkbd_skin_picture(set + 2);
    if (!whole || !sheet) return;
    SDL_Rect at{static_cast<Sint16>(moved_x), static_cast<Sint16>(moved_y), 0, 0};
    SDL_BlitSurface(whole, nullptr, vkbd_screen, &at);
    SDL_Rect tile{static_cast<Sint16>(selected_x * kTileSize), static_cast<Sint16>(selected_y * kTileSize), kTileSize,
                  kTileSize};
    SDL_Rect cell{static_cast<Sint16>(moved_x + selected_x * kCellPitch),
                  static_cast<Sint16>(moved_y + selected_y * kCellPitch), 0, 0};
    SDL_BlitSurface(sheet, &tile, vkbd_screen, &cell);
}

void vkbd_set_screen(SDL_Surface* screen) {
    vkbd_screen = screen;
    vkbd_moveTo(0, 0);
}

void vkbd_moveTo(int dx, int dy) {
    if (!vkbd_screen) return;
    // Offsets count from the bottom right corner: on a 320 x 240 screen, (-10, -65) puts the
    // picture at (160, 25).
    moved_x = vkbd_screen->w - kPictureSize + dx;
    moved_y = vkbd_screen->h - kPictureSize + dy;
}

int psp_sdl_init() {
    if (!psp_sdl_open_display()) return 0;
    // The result needs no check: vkbd_load returns 1 or ends the program.
    vkbd_load();
    vkbd_set_screen(back_surface);
    return 1;
}
