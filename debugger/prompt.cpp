/*
 * Reads command lines from standard input, waiting with poll so that the caller gets control back
 * at its timeout. On a terminal with libedit, characters go to the library, which hands a finished
 * line to on_line, and dbg_prompt_poll picks it up. Otherwise plain_poll gathers raw bytes in
 * loc_pending through take_input and take_line cuts lines from them. Both keep their state between
 * calls, so a half-typed line survives a timeout.
 */
#include "debugger/prompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "debugger/debugger.h"

#ifdef TO7_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {

std::string loc_pending;  // plain input read but not yet a whole line
// Set at the end of input or on a read error; text still pending is handed out before the end is
// reported.
bool loc_input_ended = false;

bool input_ready(int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n;
    while ((n = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
        // A signal ends a timed wait early, so the caller can act on it; an endless wait simply
        // starts again.
        if (timeout_ms >= 0)
            return false;
    }
    return n > 0;
}

// One line from what has been read, without its line end.
std::optional<std::string> take_line() {
    const size_t end = loc_pending.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = loc_pending.substr(0, end);
    loc_pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// What is read, a line at most DBG_LINE_MAX characters long: the rest of a
// longer one is dropped as it comes, so that endless input without a line
// end (/dev/zero) never grows the memory.
bool loc_skipping = false;
void take_input(std::string_view chunk) {
    if (loc_skipping) {
        const size_t end = chunk.find('\n');
        if (end == std::string_view::npos)
            return;
        loc_skipping = false;
        std::printf("a line longer than %d characters, skipped\n", DBG_LINE_MAX);
        chunk.remove_prefix(end + 1);
    }
    loc_pending.append(chunk);
    // Only the unfinished piece after the last line end is measured. When it is too long it alone
    // is dropped, and whole lines before it stay for take_line.
    const size_t last = loc_pending.rfind('\n');
    const size_t tail = last == std::string::npos ? 0 : last + 1;
    if (loc_pending.size() - tail > static_cast<size_t>(DBG_LINE_MAX)) {
        loc_pending.resize(tail);
        loc_skipping = true;
    }
}

int plain_poll(const char* prompt, std::string& line, int timeout_ms, bool& prompted) {
    if (!prompted && isatty(STDIN_FILENO)) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    prompted = true;
    for (;;) {
        // Buffered lines come first: one read can bring several, and poll knows nothing of bytes
        // already taken from the descriptor.
        if (auto l = take_line()) {
            line = *l;
            prompted = false;
            return 1;
        }
        // A last line without a line end is still delivered; the call after it returns -1.
        if (loc_input_ended) {
            if (loc_pending.empty())
                return -1;
            line = loc_pending;
            loc_pending.clear();
            prompted = false;
            return 1;
        }
        // The timeout applies to each wait, not the whole call, so a line arriving in pieces can
        // take longer.
        if (!input_ready(timeout_ms))
            return 0;
        char chunk[512];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            loc_input_ended = true;
        else
            take_input(std::string_view(chunk, static_cast<size_t>(n)));
    }
}

bool loc_plain_prompted = false;

#ifdef TO7_HAVE_LIBEDIT
bool loc_installed = false;
std::optional<std::string> loc_line;
bool loc_eof = false;

// Called by libedit from rl_callback_read_char, with null at the end of input. The result is left
// in loc_line or loc_eof for the loop that made the call, and the text is ours to free.
void on_line(char* text) {
    if (!text) {
        loc_eof = true;
        return;
    }
    loc_line = text;
    if (*text)
        add_history(text);
    std::free(text);
}
#endif

}  // namespace

int dbg_prompt_poll(const char* prompt, std::string& line, int timeout_ms) {
#ifdef TO7_HAVE_LIBEDIT
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        if (!loc_installed) {
            // Shows the prompt; a different prompt passed while this one is up has no effect until
            // the next line.
            rl_callback_handler_install(prompt, on_line);
            loc_installed = true;
        }
        for (;;) {
            if (loc_line || loc_eof) {
                // Down until the next prompt: what the machine prints while
                // it runs must not land in the edited line.
                rl_callback_handler_remove();
                loc_installed = false;
                if (loc_eof) {
                    loc_eof = false;
                    std::fputc('\n', stdout);
                    return -1;
                }
                line = *loc_line;
                loc_line.reset();
                return 1;
            }
            if (!input_ready(timeout_ms))
                return 0;
            rl_callback_read_char();
        }
    }
#endif
    return plain_poll(prompt, line, timeout_ms, loc_plain_prompted);
}

void dbg_prompt_close() {
#ifdef TO7_HAVE_LIBEDIT
    if (loc_installed) {
        rl_callback_handler_remove();
        loc_installed = false;
    }
#endif
    // The next poll shows the plain prompt again.
    loc_plain_prompted = false;
}
