// Program loaders: the image first, and only once it is in, the program's
// save name, mapping, settings and a fresh machine with the right BASIC.
#include "frontend/programs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "controls/kbd.h"
#include "frontend/settings.h"
#include "frontend/state_files.h"
#include "frontend/thom.h"
#include "frontend/zip.h"
#include "machine/error.h"
#include "machine/to7.h"
#include "media/disk.h"
#include "media/k7.h"

namespace {

bool loc_k7_in_archive = false;  // the tape is a copy already removed: nothing recorded could be kept
bool loc_k7_kept = false;        // that copy has been written out again for the saved states to name
bool loc_own_cartridge = false;  // a cartridge of the user's is in the port, not the BASIC of the setting
// The kept copy's name: the archive's name and the tape's CRC-32, so that
// two tapes never share one, whatever their members are called.
std::string loc_k7_kept_name;

constexpr const char* BASIC_1_0 = "./memo7/basic.m7";
constexpr const char* BASIC_128 = "./memo7/basic128.m7";

// A loader starts with no reason given, so that a reason left from an
// earlier failure is never shown for this one.
bool fits(const char* path) {
    to7_error_msg[0] = '\0';
    if (std::strlen(path) < THOM_TEXT_SIZE)
        return true;
    ErrorMessage(ERR_TEXT_ONLY, "the file's path is too long");
    return false;
}

int refused(const char* why) {
    ErrorMessage(ERR_TEXT_ONLY, why);
    return 1;
}

// The name without its extension; a dot in a folder name is no extension.
std::string without_extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

// The program's save name, then its own mapping and settings.
void enter_program_files(const std::string& image_path) {
    update_save_name(without_extension(image_path).c_str());
    thom_set_state_name(image_path.c_str());
    // Nothing of the program before: a program without files of its own
    // starts from the defaults.
    thom_kbd_load();
    thom_load_program_settings();
}

void enter_program(const std::string& image_path, int basic) {
    enter_program_files(image_path);
    thom_set_basic_mode(basic);
}

// The loaded tape opened again, in `mode` (a file that refuses updates stays
// read-only) and under `name`, at the place it stands: unlike a mode change,
// which rewinds. Without a tape only the mode for the next one is set.
bool reopen_tape(int mode, const std::string& name) {
    k7_state s;
    to7_GetK7State(&s);
    if (s.name.empty())
        return to7_SetK7Mode(mode) != 0;
    if (s.name == name && s.mode == mode)
        return true;
    s.name = name;
    s.mode = mode;
    k7_tape tape;
    if (!to7_OpenK7State(s, &tape))
        return false;
    to7_SetK7State(s, std::move(tape));
    return true;
}

std::string tape_path() {
    k7_state s;
    to7_GetK7State(&s);
    return s.name;
}

// The copy of an archive's tape that saved states name.
bool kept_tape_path(char (&path)[THOM_TEXT_SIZE]) {
    const int n = std::snprintf(path, sizeof path, "%s/save/%s.k7", THOM.home_dir, loc_k7_kept_name.c_str());
    return !loc_k7_kept_name.empty() && n >= 0 && n < THOM_TEXT_SIZE;
}

// Whether a tape is one of those copies: a .k7 right in the save/ folder.
bool is_kept_tape(const std::string& path) {
    const std::string folder = std::string(THOM.home_dir) + "/save/";
    return path.size() > folder.size() + 3 && path.compare(0, folder.size(), folder) == 0 &&
           path.find('/', folder.size()) == std::string::npos && path.ends_with(".k7");
}

std::string kept_name(const char* archive, uint32_t crc) {
    std::string base = archive;
    if (const size_t slash = base.rfind('/'); slash != std::string::npos)
        base.erase(0, slash + 1);
    base = without_extension(base);
    char tail[16];
    std::snprintf(tail, sizeof tail, "_%08x", static_cast<unsigned>(crc));
    return base + tail;
}

// The cassette image of an archive: its first member named *.k7, extracted
// beside the settings and opened before the copy is removed.
int load_k7_from_archive(const char* archive, std::string& member_name) {
    zip_info.archive = archive;
    zip_info.extensions = {".k7"};
    if (zip_dir(&zip_info) != ZIP_OK)
        return refused("not a zip archive that can be read");
    if (zip_info.members.empty())
        return refused("no .k7 file in the archive");
    const zip_member& m = zip_info.members.front();
    std::string temp;
    if (zip_extract(archive, temp, m, "k7", THOM.home_dir) != ZIP_OK)
        return refused("the archive's .k7 file cannot be extracted");
    // The recorder keeps the open stream: the file can go at once, read-only
    // so that nothing is recorded onto a copy about to vanish.
    int result = to7_LoadK7(temp.c_str());
    if (result == 0 && !reopen_tape(K7_MODE_READ, temp))
        result = 1;
    std::remove(temp.c_str());
    member_name = m.name;
    if (result == 0)
        loc_k7_kept_name = kept_name(archive, m.crc);
    return result;
}

}  // namespace

int thom_load_k7(const char* path, int archive) {
    if (!fits(path))
        return 1;
    std::string name = path;
    const int result = archive ? load_k7_from_archive(path, name) : to7_LoadK7(path);
    if (result != 0)
        return result;
    loc_k7_in_archive = archive != 0;
    loc_k7_kept = false;
    THOM.thom_media = 0;
    enter_program(name, 0);
    thom_apply_k7_mode();
    return 0;
}

bool thom_apply_k7_mode() {
    const bool wanted = THOM.thom_k7_writable && !loc_k7_in_archive;
    const int mode = wanted ? K7_MODE_READ_WRITE : K7_MODE_READ;
    if (to7_alive && to7_GetK7Mode() != mode)
        reopen_tape(mode, tape_path());
    return to7_GetK7Mode() == (THOM.thom_k7_writable ? K7_MODE_READ_WRITE : K7_MODE_READ);
}

void thom_state_loaded() {
    // The state brings its own tape back: the kept copy of an archive's
    // tape, or an image of its own, which the setting may let record.
    loc_k7_in_archive = loc_k7_kept = is_kept_tape(tape_path());
    thom_apply_k7_mode();
}

int thom_load_sap(const char* path, int drive) {
    if (!fits(path) || to7_InsertDisk(drive, path) != 0)
        return 1;
    // A second disk for the program already running: nothing else changes.
    if (drive != 0)
        return 0;
    THOM.thom_media = 1;
    enter_program(path, 1);
    return 0;
}

int thom_load_m7(const char* path) {
    if (!fits(path) || to7_LoadMemo7(path) == 0)
        return 1;
    // The cartridge is the program: the BASIC settings do not replace it.
    loc_own_cartridge = true;
    enter_program_files(path);
    to7_ColdReset();
    to7_SetK7Counter(0);
    return 0;
}

void thom_set_basic_mode(int mode) {
    if (mode == THOM.thom_basic_128 && !loc_own_cartridge) {
        to7_Reset();
        to7_SetK7Counter(0);
        return;
    }
    THOM.thom_basic_128 = mode;
    loc_own_cartridge = false;
    to7_LoadMemo7(mode ? BASIC_128 : BASIC_1_0);
    to7_ColdReset();
    to7_SetK7Counter(0);
}

bool thom_keep_archive_tape() {
    if (!loc_k7_in_archive || loc_k7_kept || !to7_GetK7Filename()[0])
        return true;
    char path[THOM_TEXT_SIZE];
    if (!kept_tape_path(path) || !to7_CopyK7(path))
        return false;
    // The tape goes on from the copy, at the same place, still read-only.
    if (!reopen_tape(K7_MODE_READ, path))
        return false;
    loc_k7_kept = true;
    return true;
}

int thom_rewind_k7() {
    to7_SetK7Counter(0);
    return 0;
}

void emulator_soft_reset() {
    to7_Reset();
    to7_SetK7Counter(0);
}

void emulator_cold_reset() {
    to7_ColdReset();
    to7_SetK7Counter(0);
}

int thom_eject_k7() {
    to7_Reset();
    return 0;
}
