// The loading commands the main menu types, and the one a file given on the
// command line starts with.
#pragma once

#include <string>

enum : int { THOM_COMMAND_LOADM, THOM_COMMAND_LOAD, THOM_COMMAND_RUN };

// The line of the start-up command file naming the program, else the
// built-in command: naming the cassette only with BASIC 128 and no disk.
const char* thom_loading_command(int command);

// What starts the program just loaded from `path` by itself: the command
// file's line; for a cassette, LOADM when its first file is machine code,
// else RUN; for a disk, BOOT on our free ROM, else RUN. Empty for a
// cartridge, which starts on its own.
std::string thom_start_command(const char* path);
