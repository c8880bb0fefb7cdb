// One line per executed instruction, written from the instruction fetch.
#pragma once

#include <string>

// Re-registers the machine's callbacks with a logging fetch; call right after
// to7_Init. False when the file cannot be created.
bool trace_start(const std::string& path);
// Flushes and closes the file; false on a write error.
bool trace_stop();
