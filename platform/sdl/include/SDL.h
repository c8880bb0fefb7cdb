// The part of SDL 1.2 that the program calls, on the handheld's own devices:
// the framebuffer, the OSS sound device, the buttons in the system-on-chip's
// register window, and the kernel's clock. The names, records and values are
// SDL 1.2's, so that the program's sources build unchanged on either.
#pragma once

#include <cstdint>

using Uint8 = uint8_t;
using Sint8 = int8_t;
using Uint16 = uint16_t;
using Sint16 = int16_t;
using Uint32 = uint32_t;
using Sint32 = int32_t;

#define SDL_LIL_ENDIAN 1234
#define SDL_BIG_ENDIAN 4321
#define SDL_BYTEORDER SDL_LIL_ENDIAN

inline constexpr Uint32 SDL_INIT_TIMER = 0x00000001;
inline constexpr Uint32 SDL_INIT_AUDIO = 0x00000010;
inline constexpr Uint32 SDL_INIT_VIDEO = 0x00000020;
inline constexpr Uint32 SDL_INIT_JOYSTICK = 0x00000200;

int SDL_Init(Uint32 flags);
int SDL_InitSubSystem(Uint32 flags);
Uint32 SDL_WasInit(Uint32 flags);
void SDL_Quit();
const char* SDL_GetError();

Uint32 SDL_GetTicks();
void SDL_Delay(Uint32 ms);

// Video.
inline constexpr Uint32 SDL_SWSURFACE = 0x00000000;
inline constexpr Uint32 SDL_HWSURFACE = 0x00000001;
inline constexpr Uint32 SDL_SRCALPHA = 0x00010000;
inline constexpr Uint32 SDL_DOUBLEBUF = 0x40000000;
inline constexpr int SDL_DISABLE = 0;
inline constexpr int SDL_ENABLE = 1;
inline constexpr int SDL_QUERY = -1;

struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
};

struct SDL_Color {
    Uint8 r, g, b, unused;
};

struct SDL_Palette;

struct SDL_PixelFormat {
    SDL_Palette* palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
};

struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
    int offset;
    void* hwdata;
    SDL_Rect clip_rect;
    Uint32 unused1;
    Uint32 locked;
    void* map;
    unsigned int format_version;
    int refcount;
};

// Pixels are always at hand: nothing needs locking.
#define SDL_MUSTLOCK(surface) (false && (surface))

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
int SDL_Flip(SDL_Surface* screen);
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                  Uint32 Bmask, Uint32 Amask);
void SDL_FreeSurface(SDL_Surface* surface);
int SDL_LockSurface(SDL_Surface* surface);
void SDL_UnlockSurface(SDL_Surface* surface);
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);
// Converts between any two of the 16, 24 and 32-bit formats; a source with
// SDL_SRCALPHA and an alpha mask is blended over the destination.
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
#define SDL_BlitSurface SDL_UpperBlit
int SDL_ShowCursor(int toggle);

// Events.
enum SDL_EventType : Uint8 {
    SDL_NOEVENT = 0,
    SDL_ACTIVEEVENT,
    SDL_KEYDOWN,
    SDL_KEYUP,
    SDL_MOUSEMOTION,
    SDL_MOUSEBUTTONDOWN,
    SDL_MOUSEBUTTONUP,
    SDL_JOYAXISMOTION,
    SDL_JOYBALLMOTION,
    SDL_JOYHATMOTION,
    SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,
    SDL_QUIT,
};

inline constexpr Uint8 SDL_RELEASED = 0;
inline constexpr Uint8 SDL_PRESSED = 1;
inline constexpr Uint8 SDL_APPMOUSEFOCUS = 0x01;
inline constexpr Uint8 SDL_APPINPUTFOCUS = 0x02;
inline constexpr Uint8 SDL_APPACTIVE = 0x04;
inline constexpr Uint8 SDL_BUTTON_LEFT = 1;
inline constexpr Uint8 SDL_BUTTON_MIDDLE = 2;
inline constexpr Uint8 SDL_BUTTON_RIGHT = 3;
inline constexpr Uint8 SDL_BUTTON_WHEELUP = 4;
inline constexpr Uint8 SDL_BUTTON_WHEELDOWN = 5;
inline constexpr Uint8 SDL_HAT_CENTERED = 0x00;
inline constexpr Uint8 SDL_HAT_UP = 0x01;
inline constexpr Uint8 SDL_HAT_RIGHT = 0x02;
inline constexpr Uint8 SDL_HAT_DOWN = 0x04;
inline constexpr Uint8 SDL_HAT_LEFT = 0x08;

#include "SDL_keysym.h"

struct SDL_keysym {
    Uint8 scancode;
    SDLKey sym;
    SDLMod mod;
    Uint16 unicode;
};

struct SDL_ActiveEvent {
    Uint8 type, gain, state;
};
struct SDL_KeyboardEvent {
    Uint8 type, which, state;
    SDL_keysym keysym;
};
struct SDL_MouseMotionEvent {
    Uint8 type, which, state;
    Uint16 x, y;
    Sint16 xrel, yrel;
};
struct SDL_MouseButtonEvent {
    Uint8 type, which, button, state;
    Uint16 x, y;
};
struct SDL_JoyAxisEvent {
    Uint8 type, which, axis;
    Sint16 value;
};
struct SDL_JoyHatEvent {
    Uint8 type, which, hat, value;
};
struct SDL_JoyButtonEvent {
    Uint8 type, which, button, state;
};
struct SDL_QuitEvent {
    Uint8 type;
};

union SDL_Event {
    Uint8 type;
    SDL_ActiveEvent active;
    SDL_KeyboardEvent key;
    SDL_MouseMotionEvent motion;
    SDL_MouseButtonEvent button;
    SDL_JoyAxisEvent jaxis;
    SDL_JoyHatEvent jhat;
    SDL_JoyButtonEvent jbutton;
    SDL_QuitEvent quit;
};

// Also feeds the sound device (there is no thread to do it) and samples the
// buttons: the program polls at least once a frame.
int SDL_PollEvent(SDL_Event* event);
int SDL_PushEvent(SDL_Event* event);
int SDL_EnableUNICODE(int enable);

struct SDL_Joystick;
int SDL_JoystickEventState(int state);
SDL_Joystick* SDL_JoystickOpen(int index);

// Audio.
inline constexpr Uint16 AUDIO_U8 = 0x0008;
inline constexpr Uint16 AUDIO_S16LSB = 0x8010;

struct SDL_AudioSpec {
    int freq;
    Uint16 format;
    Uint8 channels;
    Uint8 silence;
    Uint16 samples;
    Uint16 padding;
    Uint32 size;
    void (*callback)(void* userdata, Uint8* stream, int len);
    void* userdata;
};

// Only the format the program asks for, 8-bit unsigned mono, is served to
// the callback; the device's own format is converted to.
int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained);
void SDL_PauseAudio(int pause_on);
void SDL_CloseAudio();
// One thread: the callback only runs inside the program's own calls.
void SDL_LockAudio();
void SDL_UnlockAudio();

// Not an SDL call. A sink with no playing clock of its own (a regular file,
// in the test mode) is given exactly the bytes this reports ready at each
// feed, so that it collects the program's sound stream as produced.
void SDL_SetAudioBacklog(int (*ready_bytes)());

int SDL_main(int argc, char** argv);
