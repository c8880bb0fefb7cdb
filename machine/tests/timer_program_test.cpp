// The timer interrupt period as a program sees it: the handler's entry
// times, recorded by a fetch hook, as the frame loop runs.
#include "fixture.h"

namespace machine_test {
namespace {

constexpr int kHandler = 0xF800;

std::vector<uint64_t> handler_entries;

void recording_fetch(int address, uint8_t* buffer) {
    if (address == kHandler) handler_entries.push_back(mc6809_clock());
    to7_mc6809_interface.FetchInstr(address, buffer);
}

class TimerProgram : public machine_test, public ::testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    std::vector<uint8_t> rom() override { return fixture(GetParam().first); }
    void prepare() override {
        hooked_ = to7_mc6809_interface;
        hooked_.FetchInstr = recording_fetch;
        mc6809_Init(&hooked_);
        handler_entries.clear();
    }

private:
    MC6809_INTERFACE hooked_{};
};

TEST_P(TimerProgram, InterruptsComeOncePerPeriodPlusTheOverrun) {
    const int period = GetParam().second;
    run_frames(period * 5 / TO7_CYCLES_PER_FRAME + 2);
    ASSERT_GE(handler_entries.size(), 5u);
    for (size_t i = 1; i < handler_entries.size(); i++) {
        const uint64_t interval = handler_entries[i] - handler_entries[i - 1];
        // The time-out is noticed at the end of the idle loop's 3-cycle branch.
        EXPECT_GE(interval, static_cast<uint64_t>(period)) << i;
        EXPECT_LE(interval, static_cast<uint64_t>(period) + 2) << i;
    }
    EXPECT_EQ(peek(0x6100), static_cast<int>(handler_entries.size()));
}

INSTANTIATE_TEST_SUITE_P(Modes, TimerProgram,
                         ::testing::Values(std::make_pair("machine_timer.rom", 19999),
                                           std::make_pair("machine_timer_prescaled.rom", 159992)));

}  // namespace
}  // namespace machine_test
