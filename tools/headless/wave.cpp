/*
 * Streams samples to disk behind a 44-byte header whose sizes are known only at the end: open()
 * writes it with a zero count, append() adds up the bytes, close() rewinds and overwrites it.
 */
#include "tools/headless/wave.h"

#include <array>
#include <cstdio>

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t HEADER_SIZE = 44;

// Stores the lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::array<uint8_t, HEADER_SIZE> header(uint32_t samples) {
    std::array<uint8_t, HEADER_SIZE> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                          'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,  // PCM, mono
                                          0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 8, 0,           // 1 byte a frame, 8 bits
                                          'd', 'a', 't', 'a', 0, 0, 0, 0};
    // The RIFF size excludes its own first 8 bytes: 100 samples give 136.
    put32(&h[4], HEADER_SIZE - 8 + samples);
    put32(&h[24], RATE);
    put32(&h[28], RATE);
    put32(&h[40], samples);
    return h;
}

}  // namespace

bool wave_writer::open(const std::string& path) {
    samples_ = 0;
    if (!save_.begin(path.c_str()))
        return false;
    const auto h = header(0);
    return std::fwrite(h.data(), 1, h.size(), save_.get()) == h.size();
}

void wave_writer::append(const uint8_t* samples, size_t count) {
    // Counts what fwrite accepted, which may be less than count.
    if (save_.get())
        samples_ += static_cast<uint32_t>(std::fwrite(samples, 1, count, save_.get()));
}

bool wave_writer::close() {
    std::FILE* f = save_.get();
    if (!f)
        return false;
    const auto h = header(samples_);
    return save_.commit(std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), f) == h.size());
}
