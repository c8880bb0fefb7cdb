// The sound device: OSS, fed from the program's own thread. There is no
// thread to run a callback on, so every poll, flip and sleep gives the
// device as much as it has room for, taken from the program's callback.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/devices.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// <sys/soundcard.h>'s requests: _IOWR('P', n, int) and _IOR('P', 12, audio_buf_info).
constexpr unsigned long SNDCTL_DSP_SPEED = 0xC0045002;
constexpr unsigned long SNDCTL_DSP_SETFMT = 0xC0045005;
constexpr unsigned long SNDCTL_DSP_CHANNELS = 0xC0045006;
constexpr unsigned long SNDCTL_DSP_SETFRAGMENT = 0xC004500A;
constexpr unsigned long SNDCTL_DSP_GETOSPACE = 0x8010500C;
constexpr int AFMT_U8 = 0x08;
constexpr int AFMT_S16_LE = 0x10;
struct audio_buf_info {
    int fragments, fragstotal, fragsize, bytes;
};

// Four fragments of 512 bytes: 46 ms at 44100 Hz of 8-bit mono, more than
// two frames, so that a poll a frame keeps the device fed.
constexpr int kFragments = 4;
constexpr int kFragmentLog2 = 9;
constexpr int kChunk = 2048;  // samples asked of the callback at a time

struct sound_device {
    int fd = -1;
    bool clocked = false;  // a device with its own playing clock; else a file
    bool wide = false;     // 16-bit signed samples
    int channels = 1;
    bool playing = false;
    SDL_AudioSpec format{};  // as the callback is served
};
sound_device loc_dsp;
int (*loc_backlog)() = nullptr;
bool loc_feeding = false;

std::array<uint8_t, kChunk> loc_samples{};
std::array<uint8_t, kChunk * 4> loc_out{};

bool set(int fd, unsigned long request, int& value) { return ioctl(fd, request, &value) == 0; }

bool write_all(const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t done = write(loc_dsp.fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

int frame_bytes() { return (loc_dsp.wide ? 2 : 1) * loc_dsp.channels; }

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

int room_in_samples() {
    if (!loc_dsp.clocked) return loc_backlog ? std::max(loc_backlog(), 0) : 0;
    audio_buf_info info{};
    if (ioctl(loc_dsp.fd, SNDCTL_DSP_GETOSPACE, &info) != 0) return 0;
    return std::max(info.bytes, 0) / frame_bytes();
}

}  // namespace

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    if (loc_dsp.fd >= 0) {
        sdl_set_error("Audio device already open");
        return -1;
    }
    if (!desired || !desired->callback || desired->format != AUDIO_U8 || desired->channels != 1) {
        sdl_set_error("Only 8-bit unsigned mono sound is offered");
        return -1;
    }
    const int fd = open(gp2x_device_path(gp2x_device::sound), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        sdl_set_error("Cannot open the sound device");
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
        int samples = AFMT_U8, channels = 1, speed = desired->freq;
        if (!set(fd, SNDCTL_DSP_SETFMT, samples) || (samples != AFMT_U8 && samples != AFMT_S16_LE)) {
            samples = AFMT_S16_LE;
            if (!set(fd, SNDCTL_DSP_SETFMT, samples) || samples != AFMT_S16_LE) {
                close(fd);
                sdl_set_error("The sound device takes neither 8 nor 16-bit samples");
                return -1;
            }
        }
        if (!set(fd, SNDCTL_DSP_CHANNELS, channels) || channels < 1 || channels > 2 ||
            !set(fd, SNDCTL_DSP_SPEED, speed)) {
            close(fd);
            sdl_set_error("The sound device refuses mono or stereo at this rate");
            return -1;
        }
        d.wide = samples == AFMT_S16_LE;
        d.channels = channels;
        d.format.freq = speed;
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
    for (int room = room_in_samples(); room > 0;) {
        const int count = std::min(room, kChunk);
        if (!play(count)) {
            // A device that fails stays silent rather than stopping the program.
            loc_dsp.playing = false;
            break;
        }
        room -= count;
        if (room == 0 && loc_dsp.clocked) room = std::min(room_in_samples(), kChunk);
    }
    loc_feeding = false;
}

void sdl_close_audio() {
    if (loc_dsp.fd >= 0) close(loc_dsp.fd);
    loc_dsp = {};
}
