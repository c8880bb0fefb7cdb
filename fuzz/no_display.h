// For fuzz targets that link the SDL libraries: nothing may open a window.
#pragma once

#include <cstdlib>

inline int fuzz_without_display() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}
