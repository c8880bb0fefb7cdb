// The key pass while the virtual keyboard is shown: it reads the buttons
// every 150 ms and holds a picked key down for 300 ms.
#include "controls/buttons.h"
#include "controls/kbd.h"
#include "controls/keys.h"
#include "controls/vkbd.h"
#include "machine/to7.h"

int vkbd_mode = 0;

namespace {

constexpr uint32_t kReadEvery = 150000;  // microseconds
constexpr uint32_t kKeyHold = 300000;
constexpr uint32_t kStickAndShift = BTN_UP | BTN_RIGHT | BTN_DOWN | BTN_LEFT | BTN_RTRIGGER;

int vkbd_thom_key = 0;
int vkbd_thom_pending = 0;
bool loc_close_after_key = false;  // Start came in the same read as the key: it closes once the key is up

// What the frames between two reads saw, so a tap shorter than 150 ms is
// not lost: the action buttons of every sample, and the stick and shift of
// the sample where the first of them went down.
uint32_t loc_seen_actions = 0;
uint32_t loc_seen_first = 0;

// Every sample counts, also while a picked key is held: a release and a
// press in that time (Start right after RET) are not lost.
void see(uint32_t buttons) {
    const uint32_t fresh = vkbd_see(buttons);
    if (!loc_seen_actions && fresh) loc_seen_first = buttons;
    loc_seen_actions |= fresh;
}

uint32_t seen_since_last_read(uint32_t now) {
    // The stick as it stood when the first action went down: a later
    // button (Start after a tap, queued on a busy machine) must not move it.
    uint32_t stick = loc_seen_actions ? loc_seen_first : now;
    uint32_t mask = (stick & kStickAndShift) | (now & ~kStickAndShift) | loc_seen_actions;
    loc_seen_actions = loc_seen_first = 0;
    return mask;
}

void close_keyboard() {
    vkbd_mode = 0;
    vkbd_thom_key = 0;
    vkbd_thom_pending = 0;
    loc_close_after_key = false;
}

}  // namespace

void psp_kbd_enter_vkbd() {
    bool opening = !vkbd_mode;
    if (opening) {
        to7_InputReset(0, 0);
        kbd_ltrigger_mapping_active = 0;
        kbd_rtrigger_mapping_active = 0;
        vkbd_mode = 1;
        vkbd_first_page();  // a page left open last time would surprise
        loc_seen_actions = loc_seen_first = 0;
        loc_close_after_key = false;
    }
    gp2xCtrlData sample;
    gp2xCtrlPeekBufferPositive(&sample);
    if (opening) vkbd_hold(sample.Buttons);  // the Start that opened it must be let go first
    uint32_t elapsed = sample.TimeStamp - loc_last_event_time;
    see(sample.Buttons);
    if (vkbd_thom_pending) {
        if (elapsed > kKeyHold) {
            loc_last_event_time = sample.TimeStamp;
            vkbd_thom_pending = 0;
            if (vkbd_thom_key >= 0 && vkbd_thom_key < KBD_MAX_ENTRIES)
                to7_HandleKeyPress(psp_thom_key_info[vkbd_thom_key].thom_id, 0);
            if (loc_close_after_key) {
                close_keyboard();
                psp_kbd_wait_no_button();
            }
        }
        return;
    }
    if (elapsed <= kReadEvery) return;
    loc_last_event_time = sample.TimeStamp;
    gp2xCtrlPeekBufferPositive(&sample);
    const uint32_t mask = seen_since_last_read(sample.Buttons);
    int picked = vkbd_readInput(mask);
    if (picked == 2) {
        close_keyboard();
        psp_kbd_wait_no_button();
    } else if (picked == 1) {
        close_keyboard();
        psp_kbd_run_main_menu();
        to7_InputReset(0, 0);
        kbd_ltrigger_mapping_active = 0;
        kbd_rtrigger_mapping_active = 0;
        psp_kbd_wait_no_button();
    } else if (picked != 0) {
        int key = thom_get_key_from_ascii(picked);
        if (key < 0) return;
        vkbd_thom_key = key;
        vkbd_thom_pending = 1;
        loc_close_after_key = (mask & BTN_START) != 0;
        to7_HandleKeyPress(psp_thom_key_info[key].thom_id, 1);
    }
}

int psp_kbd_is_vkbd_mode() { return vkbd_mode; }
