// to7-headless: the emulated machine run as the program runs it, without a
// display: build, cartridge, cold reset, then frames; results as files.
#include <array>
#include <chrono>
#include <climits>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "cpu/mc6809.h"
#include "debugger/debugger.h"
#include "debugger/prompt.h"
#include "machine/file.h"
#include "machine/registers.h"
#include "machine/sound.h"
#include "machine/text_file.h"
#include "machine/to7.h"
#include "machine/video.h"
#include "media/disk.h"
#include "media/emu_memory.h"
#include "media/k7.h"
#include "media/machine_start.h"
#include "media/state.h"
#include "tools/headless/input.h"
#include "tools/headless/options.h"
#include "tools/headless/picture.h"
#include "tools/headless/trace.h"
#include "tools/headless/wave.h"

namespace {

constexpr const char* DEFAULT_CART = "./memo7/basic128.m7";
constexpr auto FRAME_TIME = std::chrono::microseconds(20000);
// The frame's own samples: 441 at 22050 Hz, handed over doubled.
constexpr size_t FRAME_SAMPLES = TO7_FRAME_SAMPLES;

int fail(const std::string& what, const char* why) {
    // The core's messages are ISO-8859-1; the terminal's are UTF-8.
    std::fprintf(stderr, "to7-headless: %s: %s\n", what.c_str(), to7_latin1_to_utf8(why).c_str());
    return 1;
}

// A command line that asks for what the run cannot do: status 2, as for
// any other bad option.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "to7-headless: %s\n%s\n", what.c_str(), runner_usage);
    return 2;
}

// Names given on the command line stay relative to where the runner started.
bool make_absolute(std::string& path, std::error_code& ec) {
    if (path.empty())
        return true;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return false;
    path = full.string();
    return true;
}

volatile std::sig_atomic_t loc_interrupted = 0;
void on_interrupt(int) { loc_interrupted = 1; }

// The debugger's commands: the script's lines first, then the prompt's
// under --debug. False when there are no more.
class command_source {
public:
    explicit command_source(const runner_options& o) : prompt_(o.debug), path_(o.debug_script) {
        // A FIFO would block the run and a folder reads as nothing: only a
        // regular file is a script.
        if (!path_.empty())
            script_ = to7_open_regular(path_.c_str(), "r", &failure_);
    }
    // Why the script does not open, or null.
    const char* script_error() const {
        if (path_.empty() || script_)
            return nullptr;
        return failure_ == to7_open_failure::not_regular ? "not a regular file" : "cannot be read";
    }
    bool next(std::string& line) {
        std::array<char, DBG_LINE_MAX + 1> text;
        bool cut = false;
        while (script_ && to7_read_line(script_.get(), text.data(), text.size(), &cut)) {
            ++number_;
            if (cut) {
                std::printf("%s:%d: a line longer than %d characters, skipped\n", path_.c_str(), number_, DBG_LINE_MAX);
                continue;
            }
            line = text.data();
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        script_.reset();
        return prompt_ && dbg_prompt_poll("(to7) ", line, -1) == 1;
    }
    bool prompting() const { return prompt_; }

private:
    bool prompt_;
    std::string path_;
    to7_file script_;
    to7_open_failure failure_ = to7_open_failure::none;
    int number_ = 0;
};

// A drive asked for by two options, or filled by a two-face image as well
// as named: the run would silently drop one of the images.
std::string drive_clash(const runner_options& o) {
    if (o.sap[0].empty() || o.sap[1].empty())
        return "";
    for (int drive = 0; drive < 2; ++drive)
        if (to7_DiskFaces(o.sap[drive].c_str()) == 2)
            return std::string(drive == 0 ? "--sap " : "--sap1 ") + o.sap[drive] +
                   " holds both faces and fills both drives: give it alone";
    return "";
}

// The frame a state stands at, when a run may go on from it: no later than
// the last frame and the state to save, nor past what an int counts.
int loc_last_frame = 0;
int loc_save_state_frame = -1;
std::string state_frame_error(uint64_t state_frame) {
    if (state_frame > static_cast<uint64_t>(INT_MAX))
        return "the state's frame lies past the frames a run can count";
    const int f = static_cast<int>(state_frame);
    if (loc_last_frame < f)
        return "--frames " + std::to_string(loc_last_frame) + " lies before the loaded state's frame " +
               std::to_string(f);
    if (loc_save_state_frame >= 0 && loc_save_state_frame < f)
        return "--save-state frame " + std::to_string(loc_save_state_frame) + " lies before the loaded state's frame " +
               std::to_string(f);
    return "";
}

void print_dump(const memory_dump& d) {
    for (int offset = 0; offset < d.length; offset += 16) {
        std::printf("%04X:", (d.address + offset) & 0xFFFF);
        for (int i = offset; i < d.length && i < offset + 16; ++i)
            std::printf(" %02X", media_peek((d.address + i) & 0xFFFF));
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    auto parsed = parse_options(argc, argv);
    if (!parsed)
        return 2;
    runner_options o = std::move(*parsed);
    std::string start_folder;
    {
        std::error_code ec;
        start_folder = std::filesystem::current_path(ec).string();
        if (ec)
            return fail("the working directory cannot be found", ec.message().c_str());
    }
    for (std::string* path : {&o.cart, &o.k7, &o.sap[0], &o.sap[1], &o.png, &o.wav, &o.trace, &o.save_state,
                              &o.load_state, &o.debug_script, &o.symbols}) {
        std::error_code ec;
        if (!make_absolute(*path, ec))
            return fail("the working directory cannot be found", ec.message().c_str());
    }
    // An output that is a FIFO or a device is refused before the run, not
    // found at its end (or blocking it).
    for (const std::string* path : {&o.png, &o.wav, &o.trace, &o.save_state})
        if (!path->empty() && to7_is_special(path->c_str()))
            return fail(*path, "not a regular file");
    if (const std::string clash = drive_clash(o); !clash.empty())
        return usage_error(clash);
    if (!o.dir.empty()) {
        std::error_code ec;
        std::filesystem::current_path(o.dir, ec);
        if (ec)
            return fail(o.dir, ec.message().c_str());
    }

    if (!to7_build_machine())
        return 1;
    if (!o.trace.empty() && !trace_start(o.trace))
        return fail(o.trace, "cannot create the trace file");

    if (!o.cart.empty()) {
        if (!to7_LoadMemo7(o.cart.c_str()))
            return fail(o.cart, to7_error_msg);
    } else if (std::error_code ec; std::filesystem::exists(DEFAULT_CART, ec)) {
        to7_LoadMemo7(DEFAULT_CART);  // as at start-up, a bad default leaves the port empty
    }
    // Read-only unless asked: a loaded state's tape follows the same setting.
    if (o.k7_writable)
        to7_SetK7Mode(K7_MODE_READ_WRITE);
    if (!o.k7.empty() && to7_LoadK7(o.k7.c_str()) != 0)
        return fail(o.k7, to7_error_msg);
    if (!o.k7.empty() && o.k7_writable && to7_GetK7Mode() != K7_MODE_READ_WRITE)
        return fail(o.k7, "--k7-writable: the tape cannot be recorded onto (not a .k7, or a file you may not write)");
    for (int drive = 0; drive < 2; ++drive) {
        if (!o.sap[drive].empty() && to7_InsertDisk(drive, o.sap[drive].c_str()) != 0)
            return fail(o.sap[drive], to7_error_msg);
    }
    InitGraphic();
    to7_ColdReset();
    // Built first: a loaded state hands it the typing it was saved with.
    runner_input input(o.keys, o.texts);
    bool debugging = o.debug || !o.debug_script.empty();
    // Under the prompt the run lasts until `quit`, unless --frames says; a
    // script alone leaves the run to its options, 50 frames by default.
    const int last_frame = o.debug && !o.frames_given ? std::numeric_limits<int>::max() : o.frames;
    loc_last_frame = last_frame;
    loc_save_state_frame = o.save_state_frame;
    // Frame numbers go on from the state's, so that --key and --type mean
    // the same frames as in the run that saved it.
    int first_frame = 0;
    if (!o.load_state.empty()) {
        if (!to7_LoadState(o.load_state.c_str()))
            return fail(o.load_state, to7_error_msg);
        const uint64_t state_frame = mb.target_clock / TO7_CYCLES_PER_FRAME;
        // Frames before the state's never run: asking for them is a mistake.
        if (const std::string why = state_frame_error(state_frame); !why.empty())
            return state_frame > static_cast<uint64_t>(INT_MAX) ? fail(o.load_state, why.c_str()) : usage_error(why);
        first_frame = static_cast<int>(state_frame);
    }
    const auto save_state_at = [&](int frame) {
        return frame != o.save_state_frame || to7_SaveState(o.save_state.c_str());
    };

    wave_writer wav;
    if (!o.wav.empty() && !wav.open(o.wav))
        return fail(o.wav, "cannot create the sound file");

    const uint64_t first_cycle = mc6809_clock();
    const auto start = std::chrono::steady_clock::now();
    int frame = first_frame;

    command_source commands(o);
    if (const char* why = commands.script_error())
        return fail(o.debug_script, why);
    if (debugging) {
        dbg_init(stdout);
        // Names in commands mean what they mean on the command line.
        dbg_set_folder(start_folder);
        dbg_set_state_check(state_frame_error);
        if (!o.symbols.empty() && !dbg_load_symbols(o.symbols))
            return 1;
        std::signal(SIGINT, on_interrupt);
        dbg_stop_now("the machine stands before its first instruction");
    }
    // The pace restarts after each stop, so that a run resumed does not
    // race to make up the time spent at the prompt.
    auto pace_start = start;
    int pace_first = frame;
    bool mid_frame = false;
    bool trace_failed = false;  // the debugger's trace did not reach its file whole
    for (;;) {
        if (debugging && dbg_stopped()) {
            std::string line;
            if (!commands.next(line)) {
                if (commands.prompting())
                    break;
                // The script is over: the run goes on as the options say.
                debugging = false;
                if (!dbg_detach())
                    trace_failed = true;
            } else {
                const int action = dbg_command(line);
                if (action == DBG_QUIT)
                    break;
                if (dbg_take_state_loaded()) {
                    frame = static_cast<int>(mb.target_clock / TO7_CYCLES_PER_FRAME);
                    mid_frame = false;
                }
                pace_start = std::chrono::steady_clock::now();
                pace_first = frame;
            }
            continue;
        }
        if (frame >= last_frame && !mid_frame) {
            if (debugging)
                std::printf("the run ends after frame %d\n", frame - 1);
            break;
        }
        if (!mid_frame) {
            if (!save_state_at(frame))
                return fail(o.save_state, to7_error_msg);
            input.before_frame(frame);
        }
        int complete = 1;
        if (debugging)
            complete = to7_RunFrame();
        else
            to7_DoFrame();
        mid_frame = !complete;
        if (complete) {
            PlaySoundBuffer();
            // The frame as the audio device takes it, off the queue.
            std::array<uint8_t, FRAME_SAMPLES> frame_sound;
            to7_sound_queue_read(frame_sound.data(), static_cast<int>(frame_sound.size()));
            if (!o.wav.empty())
                wav.append(frame_sound.data(), frame_sound.size());
            ++frame;
            if (!o.bench)
                std::this_thread::sleep_until(pace_start + (frame - pace_first) * FRAME_TIME);
        }
        if (debugging) {
            if (complete && loc_interrupted) {
                loc_interrupted = 0;
                dbg_stop_now("interrupted");
            }
            dbg_after_run(complete);
        }
    }
    dbg_prompt_close();
    if (debugging && !dbg_detach())
        trace_failed = true;
    if (trace_failed)
        return 1;
    if (!save_state_at(frame))
        return fail(o.save_state, to7_error_msg);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    if (!trace_stop())
        return fail(o.trace, "write error");
    if (!o.wav.empty() && !wav.close())
        return fail(o.wav, "write error");
    if (!o.png.empty() && !write_png(o.png))
        return fail(o.png, "cannot write the picture");
    for (const memory_dump& d : o.dumps)
        print_dump(d);
    if (o.bench) {
        const uint64_t cycles = mc6809_clock() - first_cycle;
        const double seconds = elapsed.count() > 0 ? elapsed.count() : 1e-9;
        const int run = frame - first_frame;
        // The machine's real pace is 50 frames a second.
        std::printf("%d frames in %.3f s: %.1f frames/s, %.1f times real speed, %" PRIu64 " emulated cycles\n", run,
                    seconds, run / seconds, run / seconds / 50.0, cycles);
    }
    return 0;
}
