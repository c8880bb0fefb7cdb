/*
 * Builds error messages in one shared buffer and converts such texts for the terminal.
 * ErrorMessage empties the buffer, then appends the table's text and the extra one, so a new error
 * overwrites the last.
 */
#include "machine/error.h"

#include <algorithm>
#include <cstring>

char to7_error_msg[TO7_ERROR_MSG_SIZE];

namespace {

// ISO-8859-1: \xE9 is e acute.
constexpr const char* default_error_table[TO7_ERROR_COUNT] = {
    "Erreur: initialisation multiple de l'\xE9mulateur.",
    "Erreur: allocation d'espace impossible.",
    "Erreur: impossible de trouver ",
    "Erreur: ouverture impossible.",
    "Erreur: mauvais format de fichier.",
    "Erreur: p\xE9riph\xE9rique non support\xE9.",
};

// Only the pointer is kept: a registered table must stay alive while in use.
const char* const* custom_error_table = nullptr;

// Appends `text` to to7_error_msg, keeping the terminator inside the buffer.
void append(const char* text) {
    const size_t used = std::strlen(to7_error_msg);
    // Once 127 characters are stored, room is 0 and only the terminator is written again.
    const size_t room = TO7_ERROR_MSG_SIZE - 1 - used;
    const size_t n = std::min(std::strlen(text), room);
    std::memcpy(to7_error_msg + used, text, n);
    to7_error_msg[used + n] = '\0';
}

}  // namespace

int ErrorMessage(int code, const char* extra) {
    // Cleared before `extra` is read, so `extra` must not point into this buffer.
    to7_error_msg[0] = '\0';
    if (code >= 0 && code < TO7_ERROR_COUNT) {
        const char* const* table = custom_error_table ? custom_error_table : default_error_table;
        append(table[code]);
    }
    if (extra) append(extra);
    return 0;
}

void to7_RegisterErrorTable(const char* const* table) { custom_error_table = table; }

std::string to7_latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Codes from $80 up take two bytes: $E9 becomes $C3 $A9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}
