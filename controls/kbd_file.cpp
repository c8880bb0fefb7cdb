// .kbd files: NAME=VALUE lines, the plain layer under the slot names, the
// trigger layers under the same names with "L_" and "R_" in front.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/mapping.h"
#include "machine/file.h"
#include "machine/text_file.h"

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

}  // namespace

int psp_kbd_parse_value(const char* text) { return to7_parse_int(text); }

void psp_kbd_load_mapping_file(std::FILE* file) {
    kbd_table tables[3] = {loc_default_mapping, loc_default_mapping_L, loc_default_mapping_R};
    to7_read_lines(file, [&](char* piece) {
        char* equals = std::strchr(piece, '=');
        if (piece[0] == '#' || !equals) return;
        *equals = '\0';
        int value = psp_kbd_parse_value(equals + 1);
        for (int l = 0; l < 3; l++)
            for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++)
                if (name_is(piece, kLayers[l].prefix, psp_kbd_slot_names[slot])) tables[l][slot] = value;
    });
    for (int l = 0; l < 3; l++)
        for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++) kLayers[l].live[slot] = tables[l][slot];
    kbd_ltrigger_mapping_active = 0;
    kbd_rtrigger_mapping_active = 0;
}

int psp_kbd_load_mapping(const char* path) {
    to7_file file = to7_open_regular(path, "r");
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
    const bool saved = to7_save_file(path, [](std::FILE* file) {
        bool ok = true;
        for (const layer& l : kLayers)
            for (int slot = 0; slot < KBD_ALL_BUTTONS; slot++) {
                std::string name = std::string(l.prefix) + std::string(psp_kbd_slot_names[slot]);
                ok = std::fprintf(file, "%s=%d\n", name.c_str(), l.live[slot]) > 0 && ok;
            }
        return ok;
    });
    return saved ? 0 : 1;
}
