// Saved states: the whole running machine in one versioned file, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// "TO7STATE", a format version, the length of the contents, the contents,
// their CRC-32; every field little-endian.
inline constexpr char TO7_STATE_MAGIC[8] = {'T', 'O', '7', 'S', 'T', 'A', 'T', 'E'};
// 2: the tape's CRC-32 and length, which identify it.
inline constexpr uint32_t TO7_STATE_VERSION = 2;

// The state of the built machine as a file's bytes; empty (message in
// to7_error_msg) when no machine is built.
std::vector<uint8_t> to7_EncodeState();
// Replaces the machine by the state in `data`: 1 on success; 0 with the
// reason in to7_error_msg and the machine exactly as it was.
int to7_DecodeState(const uint8_t* data, size_t size);

// The same through a file; a save replaces the old file only once the new
// one is whole. 1 on success, 0 with the reason in to7_error_msg.
int to7_SaveState(const char* path);
int to7_LoadState(const char* path);
