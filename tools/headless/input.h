// Keys pressed and texts typed at given frames, as the key pass would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/headless/options.h"

class runner_input {
public:
    runner_input(std::vector<key_press> keys, std::vector<typed_text> texts);
    // Presses and releases what is due before frame `frame` runs.
    void before_frame(int frame);

private:
    void type_step(uint32_t now);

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
