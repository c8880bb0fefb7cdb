// The debugger's command lines from the terminal: line editing and history
// through libedit where the build has it, plain lines otherwise (and when
// the input is not a terminal).
#pragma once

#include <string>

// Shows the prompt (on a terminal) and waits up to timeout_ms for a line
// (-1: as long as it takes). 1 with a line, 0 when none came in time, -1 at
// the end of the input. The prompt stays up between calls until a line.
int dbg_prompt_poll(const char* prompt, std::string& line, int timeout_ms);
// Takes the prompt down, the terminal as it was.
void dbg_prompt_close();
