// The cassette recorder on K7 images: a raw byte stream served to the ROM's
// byte routine at $F07C through a trap.
#pragma once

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
