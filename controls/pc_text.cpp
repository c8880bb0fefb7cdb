#include "controls/pc_text.h"

#include "controls/keys.h"

namespace {

constexpr uint32_t kFirstPrintable = 0x20;
constexpr uint32_t kLastPrintable = 0x7E;

uint32_t upper(uint32_t code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

// RETURN's own code in the table: what a line end of pasted text becomes.
char return_code() { return static_cast<char>(kbd_layout[thom_key("RETURN")].char_code); }

}  // namespace

int pc_text_key(uint32_t code) {
    // Codes past ASCII have no key; as plain ints they could meet the
    // table's markers.
    if (code == 0 || code > kLastPrintable) return -1;
    return thom_get_key_from_ascii(static_cast<int>(upper(code)));
}

std::string pc_text_command(std::string_view text) {
    std::string command;
    command.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            command += return_code();
        } else if (c >= kFirstPrintable && c <= kLastPrintable && pc_text_key(c) >= 0) {
            command += static_cast<char>(upper(c));
        }
    }
    return command;
}
