// The desktop's clipboard, read through `xclip` or `wl-paste` (SDL 1.2 has
// no clipboard of its own).
#pragma once

#include <cstddef>
#include <string>

enum class clipboard_status {
    read,     // `text` holds the clipboard (perhaps empty)
    cut,      // `text` holds its first kClipboardLimit bytes
    no_tool,  // neither program is on PATH
    failed,   // the program failed, or did not answer in time
};

struct clipboard_text {
    clipboard_status status;
    std::string text;
};

inline constexpr size_t kClipboardLimit = 64 * 1024;

// Runs the first of `xclip -selection clipboard -o` and
// `wl-paste --no-newline` found on PATH, without a shell, and takes what it
// writes within a second or two; a helper that hangs is killed.
clipboard_text clipboard_read();
