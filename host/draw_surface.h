// Shared by the drawing files only: surface locking and the menu
// background's pixels.
#pragma once

#include <SDL.h>

// Holds a surface locked for direct pixel access where SDL requires it.
// False when the pixels cannot be reached (no surface, or the lock failed):
// then nothing may be drawn.
class psp_sdl_surface_lock {
public:
    explicit psp_sdl_surface_lock(SDL_Surface* surface) {
        if (!surface) return;
        if (SDL_MUSTLOCK(surface)) {
            if (SDL_LockSurface(surface) != 0) return;
            locked_ = surface;
        }
        ready_ = surface->pixels != nullptr;
    }
    ~psp_sdl_surface_lock() {
        if (locked_) SDL_UnlockSurface(locked_);
    }
    psp_sdl_surface_lock(const psp_sdl_surface_lock&) = delete;
    psp_sdl_surface_lock& operator=(const psp_sdl_surface_lock&) = delete;

    explicit operator bool() const { return ready_; }

private:
    SDL_Surface* locked_ = nullptr;
    bool ready_ = false;
};

// Display pixel value of the background at (x, y), on the screen; 0 (black)
// without a picture. Loads "./background.jpg" on the first use of any
// background operation.
int psp_sdl_back2_pixel(int x, int y);
