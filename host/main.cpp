// The program: platform set-up, the host layer and the machine brought up in
// a fixed order, then one pass of the frame loop per emulated frame for the
// life of the process.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "controls/buttons.h"
#include "controls/kbd.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "host/audio.h"
#include "host/draw.h"
#include "host/machine_start.h"
#include "host/screen.h"
#include "host/sound.h"
#include "host/video.h"
#include "machine/to7.h"
#include "platform/clock.h"

int SDL_main(int argc, char** argv);

namespace {

// Runs after to7_Exit (registered later, run first).
void cleanup_output() {
    // Flushed, not closed: other exit handlers may still write.
    std::fflush(stdout);
    std::fflush(stderr);
    gp2xRmmodMMUhack();
    set_speed_clock(200);
    cpulcd_deinit();
    gp2x_return_to_launcher();
}

// A closed window (and SIGINT or SIGTERM, which SDL turns into the same
// request) reaches the button poll, which ends the program as Exit does.
int HandleEvents() { return psp_update_keys(); }

}  // namespace

int SDL_main(int, char**) {
    THOM = THOM_t{};
    if (!getcwd(THOM.home_dir, sizeof THOM.home_dir)) {
        // Every file of the user's is named from here: a cut path would name
        // other files, and an empty one the root of the file system.
        if (errno == ERANGE) {
            std::fprintf(stderr, "The working directory's path is longer than %zu characters.\n",
                         sizeof THOM.home_dir - 1);
            std::exit(1);
        }
        std::snprintf(THOM.home_dir, sizeof THOM.home_dir, ".");
    }

    if (!psp_sdl_init()) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        std::exit(1);
    }
    thom_default_settings();
    update_save_name("");
    thom_load_settings();
    THOM.thom_media = 0;
    THOM.thom_basic_128 = 1;
    gp2xPowerSetClockFrequency(THOM.psp_cpu_clock);
    psp_run_load_file();

    if (!to7_build_machine())
        std::exit(1);
    // A missing cartridge leaves the port empty.
    to7_LoadMemo7(THOM.thom_basic_128 ? "./memo7/basic128.m7" : "./memo7/basic.m7");
    InitGraphic();
    InitSound();
    to7_ColdReset();

    // The pace comes from the speed limiter in RefreshScreen.
    for (;;) {
        to7_DoFrame();
        RefreshScreen();
        HandleEvents();
        to7_sound_mute(psp_fast_forward());
        PlaySoundBuffer();
    }
}

int main(int argc, char** argv) {
    cpulcd_init();
    std::atexit(cleanup_output);
    gp2xInsmodMMUhack();
    SDL_main(argc, argv);
    return 0;
}
