// The reading rules of the program's own text files (key mappings,
// settings, start-up commands, help): pieces of at most 511 characters, each
// cut at its first line feed and carriage return, and decimal values that
// never overflow.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/file.h"

inline constexpr int TO7_LINE_PIECE = 512;  // with the terminator

// Calls on_line(char* line) for every piece of an open file.
template <typename F>
void to7_read_lines(std::FILE* f, F on_line) {
    char line[TO7_LINE_PIECE];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\n")] = '\0';
        line[std::strcspn(line, "\r")] = '\0';
        on_line(line);
    }
}

// The same by name; false when the file does not open.
template <typename F>
bool to7_read_lines(const char* path, F on_line) {
    to7_file f = to7_open_regular(path, "r");
    if (!f)
        return false;
    to7_read_lines(f.get(), on_line);
    return true;
}

// Leading blanks, a sign, digits up to the first other character; no digits
// give 0, values beyond an int are held at its ends.
inline int to7_parse_int(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}
