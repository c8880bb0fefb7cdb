// A program named on the command line: loaded as the file browser loads it,
// then started by the command the main menu would type.
#pragma once

// Kinds beyond the browser's own.
inline constexpr int THOM_START_M7 = 100;

// FMGR_FORMAT_K7, FMGR_FORMAT_ZIP, FMGR_FORMAT_SAP or THOM_START_M7 by the
// name's extension; FMGR_FORMAT_NONE for anything else.
int thom_start_file_kind(const char* path);
// 0 loaded (a cassette from an archive, a disk in drive 0), 1 not.
int thom_load_start_file(const char* path);
