/*
 * Keeps one line and a deadline set by the first read, so psp_notice_show needs no clock; the
 * signed difference stays right when the tick wraps.
 */
#include "host/notice.h"

namespace {

std::string loc_text;
bool loc_started = false;
uint32_t loc_until = 0;

}  // namespace

void psp_notice_show(const std::string& text) {
    loc_text = text;
    loc_started = false;
}

const std::string& psp_notice_text(uint32_t now_ms) {
    if (loc_text.empty()) return loc_text;
    if (!loc_started) {
        loc_started = true;
        loc_until = now_ms + PSP_NOTICE_MS;
    } else if (static_cast<int32_t>(loc_until - now_ms) <= 0) {
        loc_text.clear();
    }
    return loc_text;
}
