// Sound written as a WAV file: 8-bit unsigned, mono, 44100 Hz. The file
// is made beside its name and takes it at close(), so that a write that
// fails (a full disk) leaves the previous file whole.
#pragma once

#include <cstdint>
#include <string>

#include "machine/file.h"

class wave_writer {
public:
    // False when the file cannot be created.
    bool open(const std::string& path);
    void append(const uint8_t* samples, size_t count);
    // Writes the final chunk sizes; false on any write error.
    bool close();

private:
    to7_saving save_;
    uint32_t samples_ = 0;
};
