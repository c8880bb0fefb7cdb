// Saved states: the whole running machine in one versioned file, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "TO7STATE", a format version, the length of the contents, the contents,
// their CRC-32; every field little-endian.
inline constexpr char TO7_STATE_MAGIC[8] = {'T', 'O', '7', 'S', 'T', 'A', 'T', 'E'};
// 2: the tape's CRC-32 and length, which identify it. 3: the keyboard's
// reads since the reset, the two axes of each stick, the typing in progress.
inline constexpr uint32_t TO7_STATE_VERSION = 3;

// The state of the built machine as a file's bytes; empty (message in
// to7_error_msg) when no machine is built.
std::vector<uint8_t> to7_EncodeState();
// Replaces the machine by the state in `data`: 1 on success; 0 with the
// reason in to7_error_msg and the machine exactly as it was.
int to7_DecodeState(const uint8_t* data, size_t size);

// What the host was typing into the machine, kept in a state so that a
// state saved in the middle of a typed command goes on typing it. Time is
// counted from the host's last press or release of a typed key.
struct to7_typing {
    bool active = false;
    std::string text;    // all of it
    uint32_t next = 0;   // the place of the next character
    bool key_down = false;  // the key of the character before `next` is held
    uint32_t since_step_us = 0;
};
// The host that types hands in its typing for a save and takes a loaded
// state's back; without them a state types nothing.
void to7_SetTypingHooks(to7_typing (*get)(), void (*set)(const to7_typing&));

// The same through a file; a save replaces the old file only once the new
// one is whole. 1 on success, 0 with the reason in to7_error_msg.
int to7_SaveState(const char* path);
int to7_LoadState(const char* path);
// As to7_LoadState, and `accept` (null for none) is asked about the state's
// frame count before anything changes: empty to take the state, else the
// reason it is refused, which becomes the message.
int to7_LoadStateIf(const char* path, std::string (*accept)(uint64_t frame));
