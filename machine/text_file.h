// The reading rules of the program's own text files (key mappings,
// settings, start-up commands, help): lines of at most 511 characters, each
// cut at its first carriage return, the rest of a longer line skipped (its
// tail is no line of its own, so a long comment never ends in a setting or
// a command), and decimal values that never overflow.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/file.h"

inline constexpr int TO7_LINE_PIECE = 512;  // with the terminator

// Calls on_line(char* line) for every line of an open file.
template <typename F>
void to7_read_lines(std::FILE* f, F on_line) {
    char line[TO7_LINE_PIECE];
    for (;;) {
        size_t n = 0;
        int c;
        while ((c = std::getc(f)) != EOF && c != '\n') {
            if (n < sizeof line - 1)
                line[n++] = static_cast<char>(c);
        }
        if (c == EOF && n == 0)
            return;
        line[n] = '\0';
        line[std::strcspn(line, "\r")] = '\0';
        on_line(line);
        if (c == EOF)
            return;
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
