// The cassette recorder on K7 images: a raw byte stream served to the ROM's
// byte routine at $F07C through a trap.
#pragma once

#include <cstdint>
#include <string>

#include "machine/file.h"

inline constexpr int K7_NAME_LENGTH = 128;  // stored name, without the terminator
inline constexpr int K7_MODE_READ = 2;
inline constexpr int K7_MODE_READ_WRITE = 3;

// Plants the trap at $F07C; no tape, read-only, counter unknown.
void InitK7();

// 0 on success, 1 on failure (message in to7_error_msg).
int to7_LoadK7(const char* filename);
// The mode now in force (2 or 3), or 0 when the image cannot be reopened.
int to7_SetK7Mode(int mode);
// The mode in force: 2 read-only, 3 read-write.
int to7_GetK7Mode();
// The stored name, cut to 128 characters; empty when no tape was loaded.
const char* to7_GetK7Filename();

// One counter unit is 100 bytes of tape.
void to7_SetK7Counter(int counter);
int to7_GetK7Counter();

// The trap service: operation at $6029, status at $602A, data byte in B,
// carry of CC set on failure.
void DoK7Stuff(int* br, int* cc);

// The recorder as a saved state of the machine holds it: the image by name
// and the place on it.
struct k7_state {
    std::string name;  // the full name; empty when no tape is in
    int mode;          // K7_MODE_READ or K7_MODE_READ_WRITE
    int direction;     // 0 last read, 1 last written
    long position;     // bytes from the start of the image
    bool at_end;       // the last read met the end of the tape
};

struct k7_tape {
    to7_file file;  // null for a state without a tape
    int mode;
};
void to7_GetK7State(k7_state* s);
// Opens the tape `s` names in its mode (or read-only) at its place, without
// touching the recorder; false, with the message, when it is not a regular
// file or cannot be opened.
bool to7_OpenK7State(const k7_state& s, k7_tape* tape);
// What identifies a tape: the CRC-32 and length of the whole image, of the
// loaded one or of one opened for a state; false without a tape or on a
// read error.
bool to7_GetK7Identity(uint32_t* crc, uint64_t* length);
bool to7_K7TapeIdentity(const k7_tape& tape, uint32_t* crc, uint64_t* length);
// Puts in the tape to7_OpenK7State opened for the same state.
void to7_SetK7State(const k7_state& s, k7_tape tape);
// Writes the whole loaded tape to `path` (whole or not at all), leaving the
// tape where it stands; it may be a file already removed. False without a
// tape or when the copy could not be written.
bool to7_CopyK7(const char* path);
