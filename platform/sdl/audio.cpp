// The sound device: OSS, fed from the program's own thread. There is no
// thread to run a callback on, so every poll, flip and sleep gives the
// device what it can take without waiting, taken from the program's
// callback.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/devices.h"
#include "platform/sdl/oss.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Eight fragments of 1024 bytes of the driver's stereo 16-bit stream: 46 ms
// at 44100 Hz, so that more than two frames' sound is queued after a feed,
// and the longest gap between two feeds (most of a 20 ms frame) leaves the
// driver something to play.
constexpr int kFragments = 8;
constexpr int kFragmentLog2 = 10;
constexpr int kChunk = 2048;  // samples asked of the callback at a time

int kernel_ioctl(int fd, unsigned long request, void* argument) { return ioctl(fd, request, argument); }
long kernel_write(int fd, const void* bytes, unsigned long count) { return write(fd, bytes, count); }
int kernel_close(int fd) { return close(fd); }
int kernel_open() { return gp2x_open_device(gp2x_device::sound, O_WRONLY); }
constexpr sdl_sound_calls kKernelCalls{kernel_open, kernel_ioctl, kernel_write, kernel_close, SDL_GetTicks};
const sdl_sound_calls* loc_calls = &kKernelCalls;

struct sound_device {
    int fd = -1;
    bool clocked = false;  // a device with its own playing clock; else a file
    bool wide = false;     // 16-bit signed samples
    int channels = 1;
    bool playing = false;
    SDL_AudioSpec format{};  // as the callback is served
};
sound_device loc_dsp;
oss_feed loc_feed;
int (*loc_backlog)() = nullptr;
bool loc_feeding = false;

std::array<uint8_t, kChunk> loc_samples{};
std::array<uint8_t, kChunk * 4> loc_out{};

bool set(int fd, unsigned long request, int& value) { return loc_calls->ioctl(fd, request, &value) == 0; }

bool write_all(const uint8_t* p, size_t n) {
    while (n > 0) {
        const long done = loc_calls->write(loc_dsp.fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// `count` samples from the callback, in the device's format.
bool play(int count) {
    loc_dsp.format.callback(loc_dsp.format.userdata, loc_samples.data(), count);
    size_t n = 0;
    for (int k = 0; k < count; k++) {
        const uint8_t u = loc_samples[static_cast<size_t>(k)];
        for (int c = 0; c < loc_dsp.channels; c++) {
            if (loc_dsp.wide) {
                const uint16_t s = static_cast<uint16_t>((u - 128) << 8);
                loc_out[n++] = static_cast<uint8_t>(s);
                loc_out[n++] = static_cast<uint8_t>(s >> 8);
            } else {
                loc_out[n++] = u;
            }
        }
    }
    return write_all(loc_out.data(), n);
}

bool ask_space(audio_buf_info* space) { return loc_calls->ioctl(loc_dsp.fd, SNDCTL_DSP_GETOSPACE, space) == 0; }

int samples_to_feed() {
    if (!loc_dsp.clocked) return loc_backlog ? std::max(loc_backlog(), 0) : 0;
    return oss_feed_samples(loc_feed, loc_calls->ticks(), ask_space);
}

// The driver answers 16-bit, and stereo when asked; others may grant 8-bit
// or mono, which the samples are converted to.
bool set_format(int fd, sound_device& d, int rate) {
    int samples = AFMT_S16_LE, channels = 2, speed = rate;
    if (!set(fd, SNDCTL_DSP_SETFMT, samples) || (samples != AFMT_U8 && samples != AFMT_S16_LE)) {
        samples = AFMT_U8;
        if (!set(fd, SNDCTL_DSP_SETFMT, samples) || samples != AFMT_U8) {
            sdl_set_error("The sound device takes neither 8 nor 16-bit samples");
            return false;
        }
    }
    if (!set(fd, SNDCTL_DSP_CHANNELS, channels) || channels < 1 || channels > 2 || !set(fd, SNDCTL_DSP_SPEED, speed)) {
        sdl_set_error("The sound device refuses mono or stereo at this rate");
        return false;
    }
    d.wide = samples == AFMT_S16_LE;
    d.channels = channels;
    d.format.freq = speed;
    return true;
}

}  // namespace

void sdl_set_sound_calls(const sdl_sound_calls* calls) { loc_calls = calls ? calls : &kKernelCalls; }

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    if (loc_dsp.fd >= 0) {
        sdl_set_error("Audio device already open");
        return -1;
    }
    if (!desired || !desired->callback || desired->format != AUDIO_U8 || desired->channels != 1) {
        sdl_set_error("Only 8-bit unsigned mono sound is offered");
        return -1;
    }
    const int fd = loc_calls->open();
    if (fd < 0) {
        sdl_set_error(errno == ENODEV ? "The sound file of the test mode is not a regular file"
                                      : "Cannot open the sound device");
        return -1;
    }
    sound_device d;
    d.fd = fd;
    d.format = *desired;
    d.format.silence = 0x80;
    // The fragments first: the driver fixes its buffer with the format.
    int fragments = kFragments << 16 | kFragmentLog2;
    d.clocked = set(fd, SNDCTL_DSP_SETFRAGMENT, fragments);
    if (d.clocked) {
        if (!set_format(fd, d, desired->freq)) {
            loc_calls->close(fd);
            return -1;
        }
        const int granted_log2 = std::clamp(fragments & 0xFFFF, 4, 15);
        loc_feed = oss_feed_start(fragments >> 16, 1 << granted_log2);
    }
    d.format.size = d.format.samples;
    loc_dsp = d;
    if (obtained) *obtained = loc_dsp.format;
    return 0;
}

void SDL_PauseAudio(int pause_on) { loc_dsp.playing = loc_dsp.fd >= 0 && !pause_on; }

void SDL_CloseAudio() { sdl_close_audio(); }

void SDL_LockAudio() {}
void SDL_UnlockAudio() {}

void SDL_SetAudioBacklog(int (*ready_bytes)()) { loc_backlog = ready_bytes; }

void sdl_feed_audio() {
    // The callback may poll or sleep itself; it is not entered twice.
    if (!loc_dsp.playing || loc_feeding) return;
    loc_feeding = true;
    for (int left = samples_to_feed(); left > 0;) {
        const int count = std::min(left, kChunk);
        if (!play(count)) {
            // A device that fails stays silent rather than stopping the program.
            loc_dsp.playing = false;
            break;
        }
        left -= count;
    }
    loc_feeding = false;
}

void sdl_close_audio() {
    if (loc_dsp.fd >= 0) loc_calls->close(loc_dsp.fd);
    loc_dsp = {};
}
