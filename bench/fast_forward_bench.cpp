// How fast fast-forward runs the machine: the busy frame workload through
// the program's own frame loop (frame, presentation, sound hand-over) on
// SDL's dummy drivers, once with fast-forward held and once unpaced with
// every frame shown, in frames per second of wall time.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/screen.h"
#include "controls/buttons.h"
#include "frontend/hand_down.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "machine/sound.h"
#include "machine/to7.h"
#include "machine/video.h"

namespace {

void hold_fast_forward(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_F9;
    SDL_PushEvent(&e);
    gp2xCtrlData data;
    gp2xCtrlPeekBufferPositive(&data);
}

double frames_per_second(int frames, bool fast) {
    hold_fast_forward(fast);
    to7_sound_mute(psp_fast_forward());
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < frames; n++) {
        to7_DoFrame();
        RefreshScreen();
        PlaySoundBuffer();
        to7_sound_queue_clear();  // no device drains it here
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return frames / took.count();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    thom_hand_down();
    if (chdir(BENCH_FF_DIR) != 0 || !psp_sdl_open_display()) {
        std::fprintf(stderr, "fast_forward_bench: no display or no folder %s\n", BENCH_FF_DIR);
        return 1;
    }
    if (!to7_Init(DISK_CTRL_NONE)) {
        std::fprintf(stderr, "%s\n", to7_error_msg);
        return 1;
    }
    InitGraphic();
    to7_ColdReset();
    THOM.thom_speed_limiter = 0;
    THOM.psp_skip_max_frame = 0;
    const double plain = frames_per_second(frames, false);
    const double fast = frames_per_second(frames, true);
    std::printf("unpaced, every frame shown: %.0f frames per second\n", plain);
    std::printf("fast-forward held: %.0f frames per second (%.1f times the machine's 50)\n", fast, fast / 50);
    return 0;
}
