// The reading rules shared by the front end's text files: pieces of at most
// 511 characters, each cut at its first line feed and carriage return, and
// decimal values that never overflow.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/file.h"

inline constexpr int THOM_LINE_PIECE = 512;  // with the terminator

// Calls on_line(char* line) for every piece; false when the file does not open.
template <typename F>
bool thom_read_lines(const char* path, F on_line) {
    to7_file f = to7_open(path, "r");
    if (!f)
        return false;
    char line[THOM_LINE_PIECE];
    while (std::fgets(line, sizeof line, f.get())) {
        line[std::strcspn(line, "\n")] = '\0';
        line[std::strcspn(line, "\r")] = '\0';
        on_line(line);
    }
    return true;
}

// Leading blanks, a sign, digits up to the first other character; no digits
// give 0, values beyond an int are held at its ends.
inline int thom_parse_int(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > 2147483647LL)
        return 2147483647;
    if (v < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(v);
}
