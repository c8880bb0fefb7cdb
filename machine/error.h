// Error codes of the emulator core and the message buffer the host prints.
#pragma once

#include <string>
#include <string_view>

enum : int {
    ERR_MULTIPLE_INIT = 0,
    ERR_ALLOC = 1,
    ERR_FILE_NOT_FOUND = 2,  // the file name is appended
    ERR_OPEN = 3,
    ERR_BAD_FORMAT = 4,
    ERR_UNSUPPORTED_DEVICE = 5,
};
inline constexpr int TO7_ERROR_COUNT = 6;
// For ErrorMessage: no text of the table, only the extra one.
inline constexpr int ERR_TEXT_ONLY = -1;
inline constexpr int TO7_ERROR_MSG_SIZE = 128;
// For an input that is a folder, a FIFO or a device.
inline constexpr const char* TO7_MSG_NOT_A_FILE = "Erreur: ce n'est pas un fichier ordinaire.";

// The last error, ISO-8859-1, always terminated.
extern char to7_error_msg[TO7_ERROR_MSG_SIZE];

// Stores the message of `code` (plus `extra` when not null), cut to fit;
// always returns 0 so a failing call can return its result directly.
int ErrorMessage(int code, const char* extra);

// An ISO-8859-1 text as UTF-8, for the terminal: the core's messages are
// kept in the one and written to the other.
std::string to7_latin1_to_utf8(std::string_view text);

// Replaces the default French texts by six others (nullptr restores them).
void to7_RegisterErrorTable(const char* const* table);
