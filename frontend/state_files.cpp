/*
 * Saves and loads the machine's state in a file whose path is put together at each call from the
 * home folder, the state name and the current slot. Changing the slot or the name therefore
 * redirects the next save or load and touches no file. The plain functions do the work and leave
 * any failure's reason in to7_error_msg; the noticed ones wrap them and show the outcome.
 */
#include "frontend/state_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "host/notice.h"
#include "machine/error.h"
#include "media/state.h"

int thom_state_slot = 0;

namespace {

std::string loc_state_name = "default";

std::string slot_extension() { return "_" + std::to_string(thom_state_slot) + ".sta"; }

bool state_path(char (&path)[THOM_TEXT_SIZE]) {
    const int n = std::snprintf(path, sizeof path, "%s/save/%s%s", THOM.home_dir, loc_state_name.c_str(),
                                slot_extension().c_str());
    // A path that was cut to fit would name another file, so it is refused.
    if (n >= 0 && n < THOM_TEXT_SIZE)
        return true;
    ErrorMessage(ERR_OPEN, nullptr);
    return false;
}

// The state to load: under its own name, else under the old one.
bool existing_state_path(char (&path)[THOM_TEXT_SIZE]) {
    if (!state_path(path))
        return false;
    if (thom_file_exists(path))
        return true;
    char old[THOM_TEXT_SIZE];
    if (thom_program_path(old, "save", slot_extension().c_str()) && thom_file_exists(old)) {
        std::snprintf(path, sizeof path, "%s", old);
        return true;
    }
    return true;  // missing: the loader says so
}

void notice(const char* what) { psp_notice_show("State " + std::to_string(thom_state_slot) + " " + what); }

}  // namespace

void thom_set_state_name(const char* image_path) {
    const std::string path = image_path ? image_path : "";
    const size_t slash = path.rfind('/');
    // "k7/tape.k7" gives "tape.k7". An empty path, or one ending in a slash, leaves nothing and
    // becomes "default".
    loc_state_name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (loc_state_name.empty())
        loc_state_name = "default";
}

const std::string& thom_state_name() { return loc_state_name; }

int thom_save_state() {
    char folder[THOM_TEXT_SIZE];
    const int n = std::snprintf(folder, sizeof folder, "%s/save", THOM.home_dir);
    // A folder that is already there is no failure.
    if (n < 0 || n >= THOM_TEXT_SIZE || (mkdir(folder, 0777) != 0 && errno != EEXIST)) {
        ErrorMessage(ERR_OPEN, nullptr);
        return 1;
    }
    // The state names its tape by file, so a tape out of an archive must be on the disk before the
    // state is written.
    if (!thom_keep_archive_tape()) {
        ErrorMessage(ERR_OPEN, nullptr);
        return 1;
    }
    char path[THOM_TEXT_SIZE];
    return state_path(path) && to7_SaveState(path) ? 0 : 1;
}

int thom_load_state() {
    char path[THOM_TEXT_SIZE];
    if (!existing_state_path(path) || !to7_LoadState(path))
        return 1;
    thom_state_loaded();
    return 0;
}

int thom_save_state_noticed() {
    const int result = thom_save_state();
    if (result == 0)
        notice("saved");
    else
        psp_notice_show(to7_error_msg);
    return result;
}

int thom_load_state_noticed() {
    char path[THOM_TEXT_SIZE];
    // Looked up first only to give an empty slot its own notice. If no path can be built, the load
    // below fails the same way and its reason is shown.
    if (existing_state_path(path) && !thom_file_exists(path)) {
        psp_notice_show("No state in slot " + std::to_string(thom_state_slot));
        return 1;
    }
    const int result = thom_load_state();
    if (result == 0)
        notice("loaded");
    else
        psp_notice_show(to7_error_msg);
    return result;
}
