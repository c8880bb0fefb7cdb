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

// The next line of an open file, without its line end, in `line` of `size`
// bytes: the rest of a longer line is read past, `cut` set. False at the
// end of the file.
inline bool to7_read_line(std::FILE* f, char* line, size_t size, bool* cut = nullptr) {
    size_t n = 0;
    bool over = false;
    int c;
    while ((c = std::getc(f)) != EOF && c != '\n') {
        if (n + 1 < size)
            line[n++] = static_cast<char>(c);
        else
            over = true;
    }
    line[n] = '\0';
    if (cut)
        *cut = over;
    return c != EOF || n > 0;
}

// Calls on_line(char* line) for every line of an open file, cut at its
// first carriage return.
template <typename F>
void to7_read_lines(std::FILE* f, F on_line) {
    char line[TO7_LINE_PIECE];
    while (to7_read_line(f, line, sizeof line)) {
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
