#include "controls/volume.h"

#include <algorithm>
#include <atomic>

#include "controls/buttons.h"

namespace {

constexpr int kStep = 2;
constexpr uint32_t kFirstRepeat = 300000;  // microseconds before the second step
constexpr uint32_t kRepeat = 100000;       // and between the later ones

// Read by the audio callback on its own thread.
std::atomic<int> loc_Volume{50};
uint32_t loc_VolumeButtons = 0;
uint32_t loc_LastVolumeTimeStamp = 0;
int loc_VolumePress = 0;
// Both keys together are fast-forward: the volume goes back to what it was
// when the first of them went down, and neither steps until both are up.
bool loc_VolumeCombination = false;
int loc_VolumeBeforeHold = 0;

void add_volume(int delta) {
    int v = loc_Volume.load(std::memory_order_relaxed);
    loc_Volume.store(std::clamp(v + delta, 0, 100), std::memory_order_relaxed);
}

// A press steps at once; a hold steps again after 300 ms, then every 100 ms.
void hold_key(uint32_t key, int delta, uint32_t now) {
    if (!(loc_VolumeButtons & key)) {
        loc_VolumeButtons |= key;
        loc_VolumePress = 1;
        loc_LastVolumeTimeStamp = now;
        add_volume(delta);
        return;
    }
    uint32_t held = now - loc_LastVolumeTimeStamp;
    if ((held > kFirstRepeat && loc_VolumePress >= 1) || (held > kRepeat && held <= kFirstRepeat && loc_VolumePress > 1)) {
        add_volume(delta);
        loc_LastVolumeTimeStamp = now;
        loc_VolumePress++;
    }
}

}  // namespace

void gp2x_treat_volume_at(uint32_t buttons, uint32_t now) {
    const uint32_t keys = buttons & GP2X_FAST_FORWARD_BUTTONS;
    if (keys == 0) {
        loc_VolumeButtons = 0;
        loc_VolumeCombination = false;
        return;
    }
    if (loc_VolumeButtons == 0 && !loc_VolumeCombination) loc_VolumeBeforeHold = gp2xGetSoundVolume();
    if (keys == GP2X_FAST_FORWARD_BUTTONS && !loc_VolumeCombination) {
        loc_VolumeCombination = true;
        loc_Volume.store(loc_VolumeBeforeHold, std::memory_order_relaxed);
    }
    if (loc_VolumeCombination) return;
    if (buttons & BTN_VOLDOWN)
        hold_key(BTN_VOLDOWN, -kStep, now);
    else if (buttons & BTN_VOLUP)
        hold_key(BTN_VOLUP, kStep, now);
}

int gp2xGetSoundVolume() { return loc_Volume.load(std::memory_order_relaxed); }
void gp2xIncreaseVolume() { add_volume(kStep); }
void gp2xDecreaseVolume() { add_volume(-kStep); }
