// The program: platform set-up, the host layer and the machine brought up in
// a fixed order, then one pass of the frame loop per emulated frame for the
// life of the process.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/screen.h"
#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/vkbd.h"
#include "debugger/debugger.h"
#include "debugger/prompt.h"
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
#include "machine/error.h"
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
    cpulcd_deinit();  // the firmware's clocks given back
    gp2x_flush_card();
}

constexpr const char* kUsage = "usage: to7 [--debug [--symbols FILE]] [FILE]\n"
                               "  FILE: a cassette (.k7, or a .zip holding one), a disk (.sap or .fd) or a\n"
                               "  cartridge (.m7) to load and start at once\n"
                               "  --debug: the debugger's prompt in this terminal, the machine stopped at\n"
                               "  its start; Pause in the window breaks in\n"
                               "  --symbols FILE: names for it, as to7-asm --symbols writes them\n";

struct command_line {
    const char* file = nullptr;  // as the user named it
    std::string file_path;       // the same file, still found once the data folder is entered
    bool debug = false;
    const char* symbols = nullptr;
};

// What was wrong first, then the usage.
[[noreturn]] void usage_error(const char* what, std::string_view option) {
    std::fprintf(stderr, "to7: %s%.*s\n", what, static_cast<int>(option.size()), option.data());
    std::fputs(kUsage, stderr);
    std::exit(2);
}

// The options and the file named on the command line, checked before any
// window opens.
command_line parse_command_line(int argc, char** argv) {
    command_line c;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string_view a = argv[first];
        if (a == "--") {
            ++first;  // a file whose name starts with "-" follows
            break;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (a == "--debug")
            c.debug = true;
        else if (a == "--symbols" && first + 1 < argc)
            c.symbols = argv[++first];
        else if (a == "--symbols")
            usage_error("--symbols needs a file", "");
        else
            usage_error("unknown option ", a);
    }
    if (c.symbols && !c.debug)
        usage_error("--symbols is for --debug", "");
    if (first >= argc)
        return c;
    if (argc - first > 1)
        usage_error("one file at most, not also ", argv[first + 1]);
    const char* path = argv[first];
    if (thom_start_file_kind(path) == FMGR_FORMAT_NONE) {
        // A file the program cannot take is 1, as one that is missing; 2 is a
        // wrong command line.
        std::fprintf(stderr, "to7: %s: not a .k7, .zip, .sap, .fd or .m7 file\n", path);
        std::exit(1);
    }
    to7_open_failure why{};
    if (!to7_open_regular(path, "rb", &why)) {
        const char* reason = why == to7_open_failure::not_regular ? "not a regular file" : std::strerror(errno);
        std::fprintf(stderr, "to7: %s: %s\n", path, reason);
        std::exit(1);
    }
    c.file = path;
    c.file_path = path;
    return c;
}

bool has_skins(const std::string& folder) {
    struct stat st {};
    return stat((folder + "/graphics").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool has_system_rom(const std::string& folder) {
    struct stat st {};
    return stat((folder + "/to770.rom").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program reads its ROMs, skins and the user's files by names relative to
// its data folder. Started elsewhere (build/to7 from the repository), it
// finds the folder by itself: the prepared run/ folder beside the
// executable, or the executable's own, whichever holds the skins and the
// system ROM; the file named on the command line is still the one the user
// meant.
void enter_data_folder(command_line& c) {
    if (has_skins(".") || has_system_rom("."))
        return;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return;
    const std::string self(exe, static_cast<size_t>(n));
    const std::string beside = self.substr(0, self.rfind('/'));
    for (const std::string& folder : {beside + "/run", beside}) {
        if (!has_skins(folder) || !has_system_rom(folder))
            continue;
        if (c.file) {
            char* whole = realpath(c.file, nullptr);
            if (!whole)
                return;
            c.file_path = whole;
            std::free(whole);
        }
        [[maybe_unused]] const int entered = chdir(folder.c_str());
        return;
    }
}

// Loaded as the file browser loads it; started as the main menu would
// start it, once the machine has had the start-up wait to come up.
void open_start_file(const char* name, const char* path) {
    if (thom_load_start_file(path) != 0) {
        const std::string why = to7_error_msg[0] ? to7_latin1_to_utf8(to7_error_msg) : "cannot be loaded";
        std::fprintf(stderr, "to7: %s: %s\n", name, why.c_str());
        psp_sdl_exit(1);  // the audio device stops before the machine goes
    }
    psp_kbd_set_start_command(thom_start_command(path));
}

// A closed window (and SIGINT or SIGTERM, which SDL turns into the same
// request) reaches the button poll, which ends the program as Exit does.
int HandleEvents() { return psp_update_keys(); }

void run_frame_output() {
    RefreshScreen();
    HandleEvents();
    to7_sound_mute(psp_fast_forward());
    PlaySoundBuffer();
}

volatile std::sig_atomic_t loc_interrupted = 0;
void on_interrupt(int) { loc_interrupted = 1; }

// While the debugger holds the machine: the window shows it as it stands and
// closing it ends the program; the sound is held.
void stopped_machine_pass() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            psp_sdl_exit(0);
    }
    RefreshScreen();
}

// The frame loop under the debugger: its prompt in the terminal while the
// machine is stopped, the frames run as always otherwise. Ctrl+C in the
// terminal or Pause in the window stops it at the end of a frame.
[[noreturn]] void debug_loop(const char* symbols) {
    dbg_init(stdout);
    if (symbols)
        dbg_load_symbols(symbols);
    std::signal(SIGINT, on_interrupt);
    dbg_stop_now("the machine stands before its first instruction");
    for (;;) {
        if (dbg_stopped()) {
            THOM.audio_paused = 1;
            std::string line;
            const int got = dbg_prompt_poll("(to7) ", line, 1000 / 50);
            if (got < 0 || (got == 1 && dbg_command(line) == DBG_QUIT)) {
                dbg_prompt_close();
                psp_sdl_exit(0);
            }
            if (dbg_stopped())
                stopped_machine_pass();
            continue;
        }
        THOM.audio_paused = 0;
        const int complete = to7_RunFrame();
        if (complete) {
            run_frame_output();
            if (gp2x_take_break_key() || loc_interrupted) {
                loc_interrupted = 0;
                dbg_stop_now("interrupted");
            }
        }
        dbg_after_run(complete);
    }
}

}  // namespace

int SDL_main(int argc, char** argv) {
    command_line options = parse_command_line(argc, argv);
    enter_data_folder(options);
    const char* file = options.file;
    THOM = THOM_t{};
    if (!getcwd(THOM.home_dir, sizeof THOM.home_dir)) {
        // Every file of the user's is named from here: a cut path would name
        // other files, and an empty one the root of the file system.
        if (errno == ERANGE) {
            std::fprintf(stderr, "The working directory's path is longer than %lu characters.\n",
                         static_cast<unsigned long>(sizeof THOM.home_dir - 1));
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
        open_start_file(file, options.file_path.c_str());

    if (options.debug)
        debug_loop(options.symbols);
    // The pace comes from the speed limiter in RefreshScreen.
    for (;;) {
        to7_DoFrame();
        run_frame_output();
    }
}

int main(int argc, char** argv) {
    gp2x_enter_program_folder(argc > 0 ? argv[0] : nullptr);
    // Past a file-size limit a write fails and the save says so, its
    // temporary file removed, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const char* why = cpulcd_init()) {
        std::fprintf(stderr, "to7: %s\n", why);
        return 1;
    }
    std::atexit(cleanup_output);
    gp2xInsmodMMUhack();
    SDL_main(argc, argv);
    return 0;
}
