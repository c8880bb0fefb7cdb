// When a held menu key acts again: the handheld's gap, a desktop's repeat.
#include "controls/menu_repeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct sample {
    uint32_t held;
    uint32_t ms;
};

// The samples that act, fed in order to a fresh rule.
std::vector<uint32_t> acting_times(psp_menu_pace pace, const std::vector<sample>& samples) {
    psp_menu_repeat r;
    r.pace = pace;
    std::vector<uint32_t> acted;
    for (const sample& s : samples)
        if (r.passes(s.held, s.ms * 1000)) acted.push_back(s.ms);
    return acted;
}

// A key held from 0 to `until` ms, sampled every 5 ms, then let go.
std::vector<sample> held_for(uint32_t until, uint32_t key = 1) {
    std::vector<sample> s;
    for (uint32_t t = 0; t < until; t += 5) s.push_back({key, t});
    s.push_back({0, until});
    return s;
}

TEST(MenuRepeat, DesktopActsOncePerShortTap) {
    // Held for so long, it acts so many times.
    const struct {
        uint32_t hold;
        size_t actions;
    } cases[] = {{60, 1}, {200, 1}, {395, 1}, {420, 2}, {600, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(acting_times(psp_menu_pace::desktop, held_for(c.hold)).size(), c.actions) << c.hold << " ms";
}

TEST(MenuRepeat, DesktopRepeatsAfter400MsThenAbout15ASecond) {
    const std::vector<uint32_t> acted = acting_times(psp_menu_pace::desktop, held_for(1400));
    ASSERT_GE(acted.size(), 3u);
    EXPECT_EQ(acted[0], 0u);
    EXPECT_EQ(acted[1], 400u);
    EXPECT_NEAR(static_cast<double>(acted.size() - 2), (1400.0 - 400.0) / 66.667, 1.0);
    for (size_t i = 2; i < acted.size(); ++i) EXPECT_NEAR(acted[i] - acted[i - 1], 67, 5);
}

TEST(MenuRepeat, DesktopTwoQuickTapsAreTwoSteps) {
    // Down 40 ms, up 20 ms, down again: each press acts, however close.
    EXPECT_EQ(acting_times(psp_menu_pace::desktop, {{1, 0}, {1, 40}, {0, 45}, {1, 65}, {0, 100}}).size(), 2u);
}

TEST(MenuRepeat, DesktopAnotherKeyActsAtOnce) {
    EXPECT_EQ(acting_times(psp_menu_pace::desktop, {{1, 0}, {1 | 2, 30}, {2, 60}}).size(), 3u);
}

TEST(MenuRepeat, HandheldIgnoresTheSameButtonsFor150Ms) {
    // The handheld's rule repeats a held button every 150 ms from the start.
    const std::vector<uint32_t> acted = acting_times(psp_menu_pace::handheld, held_for(400));
    EXPECT_EQ(acted, (std::vector<uint32_t>{0, 155, 310}));
    // A release does not reset it: a second tap within 150 ms is ignored.
    EXPECT_EQ(acting_times(psp_menu_pace::handheld, {{1, 0}, {0, 40}, {1, 80}, {1, 160}}).size(), 2u);
}

TEST(MenuRepeat, ClearLetsTheNextHeldSampleAct) {
    for (psp_menu_pace pace : {psp_menu_pace::desktop, psp_menu_pace::handheld}) {
        psp_menu_repeat r;
        r.pace = pace;
        EXPECT_TRUE(r.passes(1, 0));
        EXPECT_FALSE(r.passes(1, 10000));
        r.clear();
        EXPECT_TRUE(r.passes(1, 20000));
    }
}

}  // namespace
