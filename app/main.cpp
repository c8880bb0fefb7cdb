// The program: platform set-up, the host layer and the machine brought up in
// a fixed order, then one pass of the frame loop per emulated frame for the
// life of the process.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/screen.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "frontend/commands.h"
#include "frontend/fmgr.h"
#include "frontend/hand_down.h"
#include "frontend/programs.h"
#include "frontend/run.h"
#include "frontend/settings.h"
#include "frontend/start_file.h"
#include "frontend/thom.h"
#include "host/audio.h"
#include "host/draw.h"
#include "machine/file.h"
#include "machine/sound.h"
#include "machine/to7.h"
#include "machine/video.h"
#include "media/machine_start.h"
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

constexpr const char* kUsage = "usage: to7 [FILE]\n"
                               "  FILE: a cassette (.k7, or a .zip holding one), a disk (.sap) or a cartridge\n"
                               "  (.m7) to load and start at once\n";

// The file named on the command line, checked before any window opens.
const char* start_file(int argc, char** argv) {
    int first = 1;
    if (first < argc && std::string_view(argv[first]) == "--")
        ++first;  // a file whose name starts with "-" follows
    else if (first < argc && (std::string_view(argv[first]) == "--help" || std::string_view(argv[first]) == "-h")) {
        std::fputs(kUsage, stdout);
        std::exit(0);
    } else if (first < argc && argv[first][0] == '-') {
        std::fputs(kUsage, stderr);
        std::exit(2);
    }
    if (first >= argc)
        return nullptr;
    if (argc - first > 1) {
        std::fputs(kUsage, stderr);
        std::exit(2);
    }
    const char* path = argv[first];
    if (thom_start_file_kind(path) == FMGR_FORMAT_NONE) {
        std::fprintf(stderr, "to7: %s: not a .k7, .zip, .sap or .m7 file\n", path);
        std::exit(2);
    }
    to7_open_failure why{};
    if (!to7_open_regular(path, "rb", &why)) {
        const char* reason = why == to7_open_failure::not_regular ? "not a regular file" : std::strerror(errno);
        std::fprintf(stderr, "to7: %s: %s\n", path, reason);
        std::exit(1);
    }
    return path;
}

// Loaded as the file browser loads it; started as the main menu would
// start it, once the machine has had the start-up wait to come up.
void open_start_file(const char* path) {
    if (thom_load_start_file(path) != 0) {
        std::fprintf(stderr, "to7: %s: cannot be loaded\n", path);
        psp_sdl_exit(1);  // the audio device stops before the machine goes
    }
    psp_kbd_set_start_command(thom_start_command(path));
}

// A closed window (and SIGINT or SIGTERM, which SDL turns into the same
// request) reaches the button poll, which ends the program as Exit does.
int HandleEvents() { return psp_update_keys(); }

}  // namespace

int SDL_main(int argc, char** argv) {
    const char* file = start_file(argc, argv);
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
    thom_hand_down();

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
    to7_SetTypingHooks(psp_kbd_typing, psp_kbd_set_typing);
    thom_apply_k7_mode();  // the stored cassette setting, for the tapes to come
    // A missing cartridge leaves the port empty.
    to7_LoadMemo7(THOM.thom_basic_128 ? "./memo7/basic128.m7" : "./memo7/basic.m7");
    InitGraphic();
    InitSound();
    to7_ColdReset();
    if (file)
        open_start_file(file);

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
    gp2x_enter_program_folder(argc > 0 ? argv[0] : nullptr);
    // Past a file-size limit a write fails and the save says so, its
    // temporary file removed, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    cpulcd_init();
    std::atexit(cleanup_output);
    gp2xInsmodMMUhack();
    SDL_main(argc, argv);
    return 0;
}
