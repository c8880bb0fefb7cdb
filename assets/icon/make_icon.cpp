// Draws the launcher's icon, 32 x 32: a little computer in the machine's
// colours with its name on the screen.
#include <cstdio>

#include "assets/skins/skin_canvas.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: to7_make_icon OUTPUT.png\n");
        return 2;
    }
    skin_canvas c(32, 32);
    const rgba case_grey{200, 200, 190, 255}, edge{60, 60, 60, 255}, screen{0, 0, 160, 255};
    const rgba keys{90, 90, 90, 255}, white{255, 255, 255, 255};
    // The monitor, then the keyboard below it.
    c.box(2, 1, 29, 21, 2, case_grey);
    c.frame(2, 1, 29, 21, 2, edge);
    c.box(5, 4, 26, 18, 0, screen);
    c.box(1, 23, 30, 30, 1, case_grey);
    c.frame(1, 23, 30, 30, 1, edge);
    for (int x = 4; x <= 26; x += 3) c.box(x, 25, x + 1, 26, 0, keys);
    c.box(8, 28, 23, 28, 0, keys);
    // The machine's colour band along the top of the screen.
    const rgba band[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}, {255, 0, 255, 255},
                         {0, 255, 255, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}};
    for (int i = 0; i < 7; i++) c.box(5 + i * 3, 4, 7 + i * 3, 5, 0, band[i]);
    c.text(7, 8, "TO7", white);
    return c.save_png(argv[1]) ? 0 : 1;
}
