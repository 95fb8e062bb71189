// The player bar's time counter: as wide as "00:00:00.00" and two pixels, and the time centred in it.

#include <gtest/gtest.h>

#include "component/preview/PlayerStatusControls.h"
#include "system/TextUtil.h"
#include "window/control/ControlFixture.h"
#include "window/control/ControlText.h"

namespace {

using namespace ControlTest;

// The counter's fonts, to measure what it lays out.
struct Counter : Component::TimeCounterControl {
    using TimeCounterControl::textFormats;
    using TimeCounterControl::TimeCounterControl;
};

class TimeCounterTest : public Fixture {};

// Hours, minutes, seconds and hundredths, each part cut (not rounded), with a sign for negative times.
TEST_F(TimeCounterTest, TheTimeCounterFitsItsWidestTextAndCentresTheTime) {
    Counter counter(&*container, 30);
    counter.procMove();
    ASSERT_TRUE(counter.textFormats);
    const auto format = (*counter.textFormats)[4].get();
    ASSERT_TRUE(format);
    EXPECT_EQ(counter.controlRect.width, Control::textSize(*Control::makeTextLayout(format, L"00:00:00.00")).width + 2);
    EXPECT_EQ(counter.controlRect.height, 200);  // the parent's full height

    // Widened, so that the centring shows.
    counter.w = 160;
    counter.updateLayout();
    const Window::ControlRect& r = counter.controlRect;
    ASSERT_EQ(r.width, 160);
    for (const double seconds : {3725.678, -1.5}) {
        counter.valueCallback = [seconds] { return seconds; };
        counter.procPaint();
        // The text's ink lies within the box of its layout, centred (integer halves) in the control.
        const Control::TextSize size =
            Control::textSize(*Control::makeTextLayout(format, System::formatTimeCentiseconds(seconds)));
        const int left = r.left + (r.width - size.width) / 2, top = r.top + (r.height - size.height) / 2;
        EXPECT_TRUE(anyPixel(left, top, left + size.width, top + size.height, kText)) << seconds;
        EXPECT_FALSE(anyPixel(r.left, r.top, r.left + r.width, top - 1, kText)) << seconds;
        EXPECT_FALSE(anyPixel(r.left, top + size.height + 1, r.left + r.width, r.top + r.height, kText)) << seconds;
        EXPECT_FALSE(anyPixel(r.left, top, left - 1, top + size.height, kText)) << seconds;
        EXPECT_FALSE(anyPixel(left + size.width + 1, top, r.left + r.width, top + size.height, kText)) << seconds;
    }
    // Outside the control nothing is drawn.
    EXPECT_FALSE(anyPixel(0, 0, r.left, 200, kText));
}

}  // namespace
