// The file browser and the directory listing the skins use.
#pragma once

#include <string>
#include <vector>

inline constexpr int FMGR_FORMAT_NONE = 0;
inline constexpr int FMGR_FORMAT_K7 = 1;
inline constexpr int FMGR_FORMAT_SAP = 2;
inline constexpr int FMGR_FORMAT_KBD = 4;
inline constexpr int FMGR_FORMAT_ZIP = 5;
inline constexpr int FMGR_FORMAT_SET = 6;

// 1 loaded, -1 the load failed, 0 cancelled.
int psp_fmgr_menu(int format, int drive);
// 1 picked (`out` the path, `dir` the folder it is in), 0 cancelled.
int psp_file_request(std::string& out, std::string& dir);
int psp_fmgr_getExtId(const char* name);
// Sub-directories of `dir`, each ending in "/", hidden ones left out, in the
// browser's order; at most `max` (and 2048). Returns the count.
int psp_fmgr_get_dir_list(const char* dir, int max, std::vector<std::string>& names);

struct fmgr_entry {
    std::string name;  // directories end in "/"; the parent is ".."
    bool directory;
};
// The browser's list of `dir` for the kind `format`, in display order.
std::vector<fmgr_entry> fmgr_list(const std::string& dir, int format);
