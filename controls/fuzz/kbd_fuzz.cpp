// libFuzzer entry: any bytes as a key-mapping file, then every button slot
// pressed and released through the key pass's decoder, plain and with each
// trigger layer, so whatever values the file gave reach the emulated keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "controls/kbd.h"
#include "controls/mapping.h"
#include "frontend/hand_down.h"
#include "frontend/thom.h"
#include "fuzz/no_display.h"
#include "fuzz/scratch_file.h"

namespace {

fuzz_scratch_file file("to7-kbd-fuzz");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    thom_hand_down();
    return fuzz_without_display();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (psp_kbd_load_mapping(file.write(data, size)) != 0)
        __builtin_trap();
    if (kbd_ltrigger_mapping_active || kbd_rtrigger_mapping_active)
        __builtin_trap();
    // The stick as the cursor keeps each slot its own; Start and Select open
    // the virtual keyboard and the menu, which need a screen.
    THOM.psp_joystick_cursor = 1;
    for (int layer = 0; layer < 3; ++layer) {
        kbd_ltrigger_mapping_active = layer == 1;
        kbd_rtrigger_mapping_active = layer == 2;
        for (int slot = 0; slot < KBD_ALL_BUTTONS; ++slot) {
            if (slot == KBD_SLOT_START || slot == KBD_SLOT_SELECT)
                continue;
            thom_decode_key(slot, 1);
            thom_decode_key(slot, 0);
        }
    }
    return 0;
}
