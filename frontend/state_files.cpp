#include "frontend/state_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "machine/error.h"
#include "media/state.h"

int thom_state_slot = 0;

namespace {

bool state_path(char (&path)[THOM_TEXT_SIZE]) {
    char extension[16];
    std::snprintf(extension, sizeof extension, "_%d.sta", thom_state_slot);
    if (thom_program_path(path, "save", extension))
        return true;
    ErrorMessage(ERR_OPEN, nullptr);
    return false;
}

}  // namespace

int thom_save_state() {
    char folder[THOM_TEXT_SIZE];
    const int n = std::snprintf(folder, sizeof folder, "%s/save", THOM.home_dir);
    if (n < 0 || n >= THOM_TEXT_SIZE || (mkdir(folder, 0777) != 0 && errno != EEXIST)) {
        ErrorMessage(ERR_OPEN, nullptr);
        return 1;
    }
    if (!thom_keep_archive_tape()) {
        ErrorMessage(ERR_OPEN, nullptr);
        return 1;
    }
    char path[THOM_TEXT_SIZE];
    return state_path(path) && to7_SaveState(path) ? 0 : 1;
}

int thom_load_state() {
    char path[THOM_TEXT_SIZE];
    if (!state_path(path) || !to7_LoadState(path))
        return 1;
    thom_state_loaded();
    return 0;
}
