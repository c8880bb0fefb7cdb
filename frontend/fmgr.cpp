// The file browser: one folder per kind of file, sub-directories first, then
// the files of that kind, in name order.
#include "frontend/fmgr.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "controls/button_events.h"
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "frontend/menu.h"
#include "frontend/menu_common.h"
#include "frontend/programs.h"
#include "frontend/settings.h"
#include "frontend/thom.h"
#include "host/draw.h"
#include "machine/error.h"

namespace {

constexpr size_t kMaxEntries = 2048;
constexpr int kPageLines = 20;
constexpr int kNameColumns = 30;

struct browsing_dirs {
    bool set = false;
    std::string kbd, set_files, k7, disk;
};
browsing_dirs user_filedir;
int user_file_format = FMGR_FORMAT_K7;
int selection = -1;  // kept from one use of the browser to the next; -1 before the first

// The names' order: letters without case, the lead byte of a two-byte
// character with its follower as they are, bytes compared as signed.
std::string sort_key(const std::string& name) {
    std::string key;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) {
            key += name[i];
            if (i + 1 < name.size())
                key += name[++i];
        } else {
            key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : name[i];
        }
    }
    return key;
}

bool signed_less(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<signed char>(x) < static_cast<signed char>(y);
    });
}

// Whether an entry is a directory, asking the file system when the listing
// does not say, and following links to what they name.
bool is_directory(const dirent* e, const std::string& path) {
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
        return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A FIFO would block the loader that opens it, and a device or a socket is
// nobody's image: only regular files are offered.
bool is_regular_file(const dirent* e, const std::string& path) {
    if (e->d_type == DT_REG)
        return true;
    if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
        return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool listed_file(int id, int format) {
    // Archives hold cassettes only: no other browser offers them.
    return id == format || (id == FMGR_FORMAT_ZIP && format == FMGR_FORMAT_K7);
}

std::string parent_of(const std::string& dir, std::string& left) {
    // "./k7/games/" -> "./k7/", leaving "games/".
    const size_t end = dir.size() - 1;
    const size_t slash = dir.rfind('/', end - 1);
    left = dir.substr(slash + 1);
    return dir.substr(0, slash + 1);
}

constexpr int kListX = 10;  // a margin left of the names
constexpr int kKeysX = 200;
constexpr int kTitleColumns = 50;    // the folder's name, above the list and the keys
constexpr int kConfirmColumns = 18;  // a name beside the list, left of the colour band

void redraw_list(const std::vector<fmgr_entry>& list, int first, const std::string& dir) {
    psp_sdl_blit_background();
    const std::string folder = "Folder: " + dir.substr(dir.compare(0, 2, "./") == 0 ? 2 : 0);
    psp_sdl_back2_print(kListX, 3, psp_menu_fit(folder, kTitleColumns).c_str(), psp_sdl_rgb(255, 255, 255));
    psp_sdl_back2_rectangle(kListX - 4, 15, 190, 200);
    for (int i = 0; i < kPageLines && first + i < static_cast<int>(list.size()); ++i) {
        char text[kNameColumns + 1];
        std::snprintf(text, sizeof text, "%s",
                      psp_menu_fit(list[static_cast<size_t>(first + i)].name, kNameColumns).c_str());
        string_fill_with_space(text, kNameColumns);
        const int colour = first + i == selection ? psp_sdl_rgb(255, 255, 255) : psp_sdl_rgb(0, 176, 176);
        psp_sdl_back2_print(kListX, 15 + 10 * i, text, colour);
    }
    // The keys that act, beside the list.
    psp_menu_show_keys(kKeysX, 25, {"{B}: open, load", "{Y}: go up", "{R}: delete", "{A}: cancel"});
}

// The drawing callback of the menu read takes no arguments.
const std::vector<fmgr_entry>* shown_list = nullptr;
const std::string* shown_dir = nullptr;
int shown_first = 0;
void redraw() { redraw_list(*shown_list, shown_first, *shown_dir); }

// Asked right of the list, under the keys, naming the file.
bool confirm_delete(const std::string& name) {
    const int red = psp_sdl_rgb(255, 0, 0);
    psp_sdl_back2_print(kKeysX, 80, "Delete", red);
    psp_sdl_back2_print(kKeysX, 90, psp_menu_fit(name, kConfirmColumns).c_str(), red);
    psp_sdl_back2_print(kKeysX, 100, psp_button_text("press {X} to").c_str(), red);
    psp_sdl_back2_print(kKeysX, 110, "confirm !", red);
    psp_sdl_flip();
    psp_kbd_wait_no_button();
    const uint32_t b = psp_menu_wait_button();
    psp_kbd_wait_no_button();
    return (b & BTN_X) != 0;
}

bool fits(const std::string& path) { return path.size() < THOM_TEXT_SIZE; }

// A folder opens on its first entry past "..": what the user came for.
int first_pick(const std::vector<fmgr_entry>& list) { return list.size() > 1 && list[0].name == ".." ? 1 : 0; }

}  // namespace

int psp_fmgr_getExtId(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return FMGR_FORMAT_NONE;
    struct {
        const char* ext;
        int id;
    } constexpr ids[] = {{".k7", FMGR_FORMAT_K7},   {".sap", FMGR_FORMAT_SAP}, {".fd", FMGR_FORMAT_SAP},
                         {".kbd", FMGR_FORMAT_KBD}, {".zip", FMGR_FORMAT_ZIP}, {".set", FMGR_FORMAT_SET}};
    for (const auto& e : ids) {
        if (strcasecmp(dot, e.ext) == 0)
            return e.id;
    }
    return FMGR_FORMAT_NONE;
}

std::vector<fmgr_entry> fmgr_list(const std::string& dir, int format) {
    std::vector<fmgr_entry> list;
    const bool top = dir == "./";
    if (!top)
        list.push_back({"..", true});
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (list.size() >= kMaxEntries)
                break;
            const std::string name = e->d_name;
            const std::string path = dir + name;
            // A name whose path would not fit is left out, never cut.
            if (name.empty() || name[0] == '.' || !fits(path + "/"))
                continue;
            if (is_directory(e, path))
                list.push_back({name + "/", true});
            else if (format >= 0 && listed_file(psp_fmgr_getExtId(name.c_str()), format) && is_regular_file(e, path))
                list.push_back({name, false});
        }
        closedir(d);
    }
    const auto first = list.begin() + (top ? 0 : 1);
    std::stable_sort(first, list.end(), [](const fmgr_entry& a, const fmgr_entry& b) {
        if (a.directory != b.directory)
            return a.directory;
        return signed_less(sort_key(a.name), sort_key(b.name));
    });
    return list;
}

int psp_fmgr_get_dir_list(const char* dir, int max, std::vector<std::string>& names) {
    names.clear();
    std::string d = dir;
    if (d.empty() || d.back() != '/')
        d += '/';
    const size_t limit = static_cast<size_t>(std::clamp(max, 0, static_cast<int>(kMaxEntries)));
    for (const fmgr_entry& e : fmgr_list(d, -1)) {
        if (e.directory && e.name != ".." && names.size() < limit)
            names.push_back(e.name);
    }
    return static_cast<int>(names.size());
}

int psp_file_request(std::string& out, std::string& dir) {
    std::string current = dir;
    std::vector<fmgr_entry> list = fmgr_list(current, user_file_format);
    // A selection kept from a longer list starts again at the top.
    if (selection < 0 || selection >= static_cast<int>(list.size()))
        selection = first_pick(list);
    int first = 0;
    psp_menu_filter filter;
    shown_list = &list;
    shown_dir = &current;
    for (;;) {
        const int n = static_cast<int>(list.size());
        // Clamped before anything acts on it: the list may have shrunk.
        selection = n == 0 ? 0 : std::clamp(selection, 0, n - 1);
        first = std::clamp(first, std::max(0, selection - (kPageLines - 1)), selection);
        first = std::clamp(first, 0, std::max(0, n - kPageLines));
        shown_first = first;
        const uint32_t b = psp_menu_read(filter, redraw);
        const fmgr_entry* e = n > 0 ? &list[static_cast<size_t>(selection)] : nullptr;
        const bool up = (b & BTN_Y) || (e && e->name == ".." && (b & (BTN_B | BTN_X)));
        if (!up && e && (b & (BTN_B | BTN_X))) {
            if (e->directory) {
                if (fits(current + e->name)) {
                    current += e->name;
                    list = fmgr_list(current, user_file_format);
                    selection = first_pick(list);
                    first = 0;
                }
            } else if (fits(current + e->name)) {
                out = current + e->name;
                dir = current;
                return 1;
            }
        } else if (up) {
            if (current != "./") {
                std::string left;
                current = parent_of(current, left);
                list = fmgr_list(current, user_file_format);
                selection = first = 0;
                for (size_t i = 0; i < list.size(); ++i) {
                    if (list[i].name == left) {
                        selection = static_cast<int>(i);
                        first = std::max(0, selection - 3);
                    }
                }
            }
        } else if (b & (BTN_A | BTN_SELECT)) {
            return 0;
        } else if (b & BTN_UP) {
            --selection;
        } else if (b & BTN_DOWN) {
            ++selection;
        } else if (b & BTN_LEFT) {
            selection -= 10;
        } else if (b & BTN_RIGHT) {
            selection += 10;
        } else if ((b & BTN_RTRIGGER) && e && !e->directory && fits(current + e->name)) {
            const std::string path = current + e->name;
            dir = current;
            const bool confirmed = confirm_delete(e->name);
            const bool deleted = confirmed && std::remove(path.c_str()) == 0;
            if (deleted) {
                list.erase(list.begin() + selection);
                selection = std::min(selection, static_cast<int>(list.size()) - 1);
            }
            psp_menu_message(redraw, kKeysX, 80, deleted ? "Deleted !" : confirmed ? "Can't delete !" : "Not deleted",
                             psp_sdl_rgb(255, 255, 0));
            filter.clear();
        }
    }
}

int psp_fmgr_menu(int format, int drive) {
    if (!user_filedir.set) {
        user_filedir = {true, "./kbd/", "./set/", "./k7/", "./disk/"};
    }
    user_file_format = format;
    std::string& dir = format == FMGR_FORMAT_KBD   ? user_filedir.kbd
                       : format == FMGR_FORMAT_SET ? user_filedir.set_files
                       : format == FMGR_FORMAT_SAP ? user_filedir.disk
                                                   : user_filedir.k7;
    psp_kbd_wait_no_button();
    std::string path;
    int result = 0;
    if (psp_file_request(path, dir)) {
        struct stat st {};
        int loaded = 1;  // a loader's own result: 0 success
        to7_error_msg[0] = '\0';
        if (stat(path.c_str(), &st) != 0) {
            ErrorMessage(ERR_TEXT_ONLY, std::strerror(errno));
        } else {
            switch (psp_fmgr_getExtId(path.c_str())) {
            case FMGR_FORMAT_K7:
                loaded = thom_load_k7(path.c_str(), 0);
                break;
            case FMGR_FORMAT_SAP:
                loaded = thom_load_sap(path.c_str(), drive);
                break;
            case FMGR_FORMAT_KBD:
                loaded = psp_kbd_load_mapping(path.c_str());
                break;
            case FMGR_FORMAT_SET:
                loaded = thom_load_file_settings(path.c_str());
                break;
            case FMGR_FORMAT_ZIP:
                loaded = format == FMGR_FORMAT_K7 ? thom_load_k7(path.c_str(), 1) : 1;
                break;
            default:
                loaded = 1;
                break;
            }
        }
        result = loaded == 0 ? 1 : -1;
    }
    psp_kbd_wait_no_button();
    return result;
}
