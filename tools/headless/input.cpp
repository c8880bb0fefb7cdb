#include "tools/headless/input.h"

#include "controls/keys.h"
#include "machine/registers.h"
#include "machine/to7.h"

namespace {

constexpr uint32_t FRAME_US = 20000;
constexpr uint32_t TYPING_STEP_US = 100000;  // each key held, and each gap, longer than this

runner_input* typing_owner = nullptr;

// Typing time is frame time: the next pass runs at the frame the machine
// has reached.
uint32_t next_pass_us() { return static_cast<uint32_t>(mb.target_clock / TO7_CYCLES_PER_FRAME) * FRAME_US; }

}  // namespace

runner_input::runner_input(std::vector<key_press> keys, std::vector<typed_text> texts)
    : keys_(std::move(keys)), texts_(std::move(texts)) {
    typing_owner = this;
    to7_SetTypingHooks(typing, set_typing);
}

runner_input::~runner_input() {
    to7_SetTypingHooks(nullptr, nullptr);
    typing_owner = nullptr;
}

to7_typing runner_input::typing() {
    const runner_input* in = typing_owner;
    if (!in || !in->command_mode_)
        return {};
    return {true, in->command_, static_cast<uint32_t>(in->command_index_), in->command_pending_,
            next_pass_us() - in->last_event_time_};
}

void runner_input::set_typing(const to7_typing& t) {
    runner_input* in = typing_owner;
    if (!in)
        return;
    in->command_mode_ = t.active;
    in->command_ = t.text;
    in->command_index_ = t.next;
    const int key = t.key_down ? thom_get_key_from_ascii(static_cast<signed char>(t.text[t.next - 1])) : -1;
    in->command_pending_ = key >= 0;
    in->command_key_ = key;
    in->last_event_time_ = next_pass_us() - t.since_step_us;
}

void runner_input::before_frame(int frame) {
    for (const key_press& k : keys_) {
        if (frame - k.frame == k.hold)  // both counts may be as high as an int goes
            to7_HandleKeyPress(k.key, 0);
    }
    for (const key_press& k : keys_) {
        if (frame == k.frame)
            to7_HandleKeyPress(k.key, 1);
    }
    const uint32_t now = static_cast<uint32_t>(frame) * FRAME_US;
    for (const typed_text& t : texts_) {
        if (frame != t.frame)
            continue;
        // A new text replaces one being typed; its key comes up first.
        if (command_pending_ && command_key_ >= 0)
            to7_HandleKeyPress(command_key_, 0);
        command_ = t.text;  // typed whole, however long
        command_index_ = 0;
        command_mode_ = true;
        command_pending_ = false;
        command_key_ = -1;
        last_event_time_ = now - TYPING_STEP_US - 1;  // the first key goes down at once
    }
    if (command_mode_)
        type_step(now);
}

void runner_input::type_step(uint32_t now) {
    if (now - last_event_time_ <= TYPING_STEP_US)
        return;
    last_event_time_ = now;
    if (command_pending_) {
        command_pending_ = false;
        if (command_key_ >= 0 && command_key_ < KBD_MAX_ENTRIES)
            to7_HandleKeyPress(command_key_, 0);
        return;
    }
    if (command_index_ >= command_.size()) {
        command_mode_ = false;
        command_key_ = -1;
        return;
    }
    const int key = thom_get_key_from_ascii(static_cast<signed char>(command_[command_index_++]));
    if (key >= 0) {
        command_key_ = key;
        command_pending_ = true;
        to7_HandleKeyPress(key, 1);
    }
}
