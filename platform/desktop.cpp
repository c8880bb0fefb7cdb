// Off the handheld there is no register window, no kernel module and no
// launcher: the steps keep their places in the start and exit sequences and
// do nothing.
#include "platform/clock.h"

void gp2x_enter_program_folder(const char*) {}
const char* cpulcd_init() { return nullptr; }
void cpulcd_deinit() {}
int gp2xInsmodMMUhack() { return 0; }
int gp2xRmmodMMUhack() { return 0; }
void gp2x_flush_card() {}
