/*
 * Sorts a path by its extension and hands it to the matching loader, whose result is returned as
 * it is. Nothing is opened to decide the kind.
 */
#include "frontend/start_file.h"

#include <strings.h>

#include <cstring>

#include "frontend/fmgr.h"
#include "frontend/programs.h"

int thom_start_file_kind(const char* path) {
    const size_t length = std::strlen(path);
    if (length > 3 && strcasecmp(path + length - 3, ".m7") == 0)
        return THOM_START_M7;
    const int kind = psp_fmgr_getExtId(path);
    // The browser knows other kinds too, such as key mappings; they can't be started and become
    // FMGR_FORMAT_NONE, which the loader below answers with 1.
    return kind == FMGR_FORMAT_K7 || kind == FMGR_FORMAT_ZIP || kind == FMGR_FORMAT_SAP ? kind : FMGR_FORMAT_NONE;
}

int thom_load_start_file(const char* path) {
    switch (thom_start_file_kind(path)) {
    case FMGR_FORMAT_K7:
        return thom_load_k7(path, 0);
    case FMGR_FORMAT_ZIP:
        return thom_load_k7(path, 1);
    case FMGR_FORMAT_SAP:
        return thom_load_sap(path, 0);
    case THOM_START_M7:
        return thom_load_m7(path);
    default:
        return 1;
    }
}
