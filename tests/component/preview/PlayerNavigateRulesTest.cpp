// The player bar's decisions: which stepping buttons are enabled and what the range buttons select.

#include <gtest/gtest.h>

#include "component/preview/PlayerNavigateRules.h"

namespace {

using namespace Component;

TEST(PlayerNavigateRules, ButtonStates) {
    struct Case {
        std::int32_t cursor, length;
        bool focus;
        std::int32_t start, end;
        NavigateButtons expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 300, false, 0, 0, {false, true, false, false}, "frame 0: no step back; no focus: no sections"},
        {300, 300, false, 0, 0, {true, false, false, false}, "the last frame: no step forward"},
        {50, 300, true, 50, 100, {true, true, false, true}, "on the focus object's start"},
        {100, 300, true, 50, 100, {true, true, true, false}, "on its end"},
        {200, 300, true, 50, 100, {true, true, true, false}, "after it: back to it only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(navigateButtons(c.cursor, c.length, c.focus, c.start, c.end), c.expected) << c.why;
}

TEST(PlayerNavigateRules, RangeButtons) {
    using Range = std::pair<std::int32_t, std::int32_t>;
    // Range start at 50 without a selection on a 300-frame scene; then range end at 20, before the start.
    EXPECT_EQ(rangeStartAt(50, -1, -1, 300), (Range{50, 300}));
    EXPECT_EQ(rangeEndAt(20, 50, 300, 300), (Range{0, 20}));
    EXPECT_EQ(rangeStartAt(40, 0, 120, 300), (Range{40, 120}));    // the selection's end stays
    EXPECT_EQ(rangeEndAt(200, 40, 120, 300), (Range{40, 200}));    // the selection's start stays
    EXPECT_EQ(rangeStartAt(350, -1, -1, 300), (Range{300, 350}));  // past the end: from the end to the cursor
    EXPECT_EQ(rangeStartAt(-3, -1, -1, 300), (Range{-3, -1}));
    EXPECT_EQ(rangeEndAt(-3, 10, 20, 300), (Range{-1, -3}));
}

}  // namespace
