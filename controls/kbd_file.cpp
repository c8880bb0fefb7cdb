// .kbd files: NAME=VALUE lines, the plain layer under the slot names, the
// trigger layers under the same names with "L_" and "R_" in front.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/mapping.h"
#include "machine/file.h"

namespace {

struct layer {
    const char* prefix;
    int* live;
};
const layer kLayers[] = {{"", psp_kbd_mapping}, {"L_", psp_kbd_mapping_L}, {"R_", psp_kbd_mapping_R}};

bool name_is(const char* name, const char* prefix, std::string_view slot) {
    size_t n = std::strlen(prefix);
    if (strncasecmp(name, prefix, n) != 0) return false;
    name += n;
    return std::strlen(name) == slot.size() && strncasecmp(name, slot.data(), slot.size()) == 0;
}

// Room for 511 characters of a line; the rest of a longer line comes as the next piece.
constexpr int kPieceSize = 512;

}  // namespace

int psp_kbd_parse_value(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

void psp_kbd_load_mapping_file(std::FILE* file) {
    kbd_table tables[3] = {loc_default_mapping, loc_default_mapping_L, loc_default_mapping_R};
    char piece[kPieceSize];
    while (std::fgets(piece, sizeof piece, file)) {
        piece[std::strcspn(piece, "\n")] = '\0';
        piece[std::strcspn(piece, "\r")] = '\0';
        if (piece[0] == '#') continue;
        char* equals = std::strchr(piece, '=');
        if (!equals) continue;
        *equals = '\0';
        int value = psp_kbd_parse_value(equals + 1);
        for (int l = 0; l < 3; l++)
            for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++)
                if (name_is(piece, kLayers[l].prefix, psp_kbd_slot_names[slot])) tables[l][slot] = value;
    }
    for (int l = 0; l < 3; l++)
        for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++) kLayers[l].live[slot] = tables[l][slot];
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
}

int psp_kbd_load_mapping(const char* path) {
    to7_file file = to7_open(path, "r");
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
    if (!file) return 1;
    psp_kbd_load_mapping_file(file.get());
    return 0;
}

// The mapping goes to a fresh file beside the old one, which is replaced
// only once everything reached the disk: a full disk never costs the user
// the mapping he had.
int psp_kbd_save_mapping(const char* path) {
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return 1;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // as a plain fopen would have created it
    to7_file file(fdopen(fd, "w"));
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return 1;
    }
    bool ok = true;
    for (const layer& l : kLayers)
        for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++) {
            std::string name = std::string(l.prefix) + std::string(psp_kbd_slot_names[slot]);
            ok = std::fprintf(file.get(), "%s=%d\n", name.c_str(), l.live[slot]) > 0 && ok;
        }
    ok = to7_close(file) && ok;
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return 1;
    }
    return 0;
}
