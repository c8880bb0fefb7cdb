// Keys pressed and texts typed at given frames, as the key pass would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/state.h"
#include "tools/headless/options.h"

// One at a time: it takes part in the saved states.
class runner_input {
public:
    runner_input(std::vector<key_press> keys, std::vector<typed_text> texts);
    ~runner_input();
    runner_input(const runner_input&) = delete;
    runner_input& operator=(const runner_input&) = delete;
    // Presses and releases what is due before frame `frame` runs.
    void before_frame(int frame);

private:
    void type_step(uint32_t now);
    static to7_typing typing();
    static void set_typing(const to7_typing& t);

    std::vector<key_press> keys_;
    std::vector<typed_text> texts_;
    // Typing state of the key pass; time in microseconds, 20 ms a frame.
    std::string command_;
    size_t command_index_ = 0;
    bool command_mode_ = false;
    bool command_pending_ = false;
    int command_key_ = -1;
    uint32_t last_event_time_ = 0;
};
