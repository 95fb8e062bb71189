// The scroll bar: its geometry from its size, the visible range and the thumb, and the requests that
// presses, drags, the wheel and the repeating arrows send through the dispatcher; its drawn thumb.

#include <limits>
#include <vector>

#include "ControlTestHost.h"
#include "system/Timer.h"
#include "window/control/ScrollBarControl.h"

namespace {

using Control::ScrollBarControl;

class ScrollBarControlTest : public ControlTest::Host {
protected:
    // A vertical bar of the given size at (10, 10), range 0..maximum showing [first, last]; its requests
    // are recorded and not applied unless follow is set.
    ScrollBarControl& makeBar(int width, int height, int maximum, int first, int last, bool follow = false) {
        bar.emplace(&container, 10, 10, width, height);
        bar->procMove();
        bar->minimum = 0;
        bar->maximum = maximum;
        bar->setRange(first, last);
        bar->scrollCallback = [this, follow](ScrollBarControl& b, int position) {
            requests.push_back(position);
            if (follow) b.setRange(position, position + (b.last - b.first));
        };
        return *bar;
    }
    std::vector<int> take() {
        std::vector<int> taken;
        taken.swap(requests);
        return taken;
    }
    void TearDown() override {
        bar.reset();
        Host::TearDown();
    }

    std::optional<ScrollBarControl> bar;
    std::vector<int> requests;
};

TEST_F(ScrollBarControlTest, ArrowsAndTrackFollowTheBarsSize) {
    struct Case {
        int width, height;
        bool vertical;
        int arrowSize, trackLength;
    };
    const Case cases[] = {
        {16, 100, true, 16, 68},
        {16, 30, true, 12, 6},  // arrows shrink to half the length less 3
        {16, -4, true, 0, 4},   // a vertical bar squeezed to 4 pixels: no room for arrows
        {100, 16, false, 16, 68},
        {16, 0, true, 16, kHeight - 10 - 32},  // full parent height: vertical, with icons
        {0, 16, false, 16, kWidth - 10 - 32},  // full parent width: horizontal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ScrollBarControl& b = makeBar(c.width, c.height < 0 ? 100 : c.height, 99, 0, 9);
        if (c.height < 0) {
            b.h = -c.height;
            b.updateLayout();
            b.procMove();
        }
        EXPECT_EQ(b.vertical, c.vertical);
        EXPECT_EQ(b.arrowSize, c.arrowSize);
        EXPECT_EQ(b.trackLength, c.trackLength);
        EXPECT_EQ(b.decrementArrow.visible, c.arrowSize > 0);
        if (c.arrowSize == 0) continue;
        const Window::ControlRect& dec = b.decrementArrow.controlRect;
        const Window::ControlRect& inc = b.incrementArrow.controlRect;
        EXPECT_EQ(dec.left, b.controlRect.left);
        EXPECT_EQ(dec.top, b.controlRect.top);
        if (c.vertical) {
            EXPECT_EQ(dec, (Window::ControlRect{dec.left, dec.top, b.controlRect.width, c.arrowSize}));
            EXPECT_EQ(inc.top + inc.height, b.controlRect.top + b.controlRect.height);
            EXPECT_EQ(inc.height, c.arrowSize);
        } else {
            EXPECT_EQ(dec, (Window::ControlRect{dec.left, dec.top, c.arrowSize, b.controlRect.height}));
            EXPECT_EQ(inc.left + inc.width, b.controlRect.left + b.controlRect.width);
        }
        // The arrows lie above the bar, the thumb above both.
        EXPECT_GT(b.decrementArrow.order(), b.order());
        EXPECT_EQ(b.thumb.order(), 300);
    }
    EXPECT_EQ(makeBar(16, 0, 9, 0, 0).decrementArrow.icon, &Control::IconShape::TriangleUp);
    EXPECT_EQ(makeBar(0, 16, 9, 0, 0).incrementArrow.icon, &Control::IconShape::Play);
    EXPECT_EQ(makeBar(16, 100, 9, 0, 0).decrementArrow.icon, nullptr);
}

TEST_F(ScrollBarControlTest, VisibleRangeSetsFractionsAndThumbAndIsClamped) {
    ScrollBarControl& b = makeBar(16, 132, 99, 0, 9);  // track 100
    EXPECT_FLOAT_EQ(b.firstFraction, 0.0f);
    EXPECT_FLOAT_EQ(b.lastFraction, 0.1f);
    EXPECT_FLOAT_EQ(b.thumbStart, -3.0f);
    EXPECT_FLOAT_EQ(b.thumbEnd, 13.0f);
    EXPECT_EQ(b.thumb.rect[1], 10 + 16 - 3);
    EXPECT_EQ(b.thumb.rect[3], 17);
    EXPECT_EQ(b.thumb.rect[2], 16);
    b.setRange(-5, 500);
    EXPECT_EQ(b.first, 0);
    EXPECT_EQ(b.last, 99);
    b.setRange(50, 20);  // last below first
    EXPECT_EQ(b.first, 50);
    EXPECT_EQ(b.last, 50);
    EXPECT_TRUE(take().empty());  // showing a range requests nothing
}

TEST_F(ScrollBarControlTest, GesturesRequestPositionsThroughTheCallback) {
    struct Case {
        const char* what;
        int first, last, maximum;
        std::function<void(ScrollBarControlTest&)> gesture;
        std::vector<int> expected;
    };
    // The bar: 16 x 132 at (10, 10), track from y 26 to 126; step 3.
    const Case cases[] = {
        {"wheel toward the user at the start", 0, 9, 99, [](auto& t) { t.wheel(18, 100, -120); }, {3}},
        {"wheel away at the start asks nothing", 0, 9, 99, [](auto& t) { t.wheel(18, 100, 120); }, {}},
        {"wheel away in the middle", 30, 39, 99, [](auto& t) { t.wheel(18, 100, 240); }, {27}},
        {"wheel toward the user at the end stays", 90, 99, 99, [](auto& t) { t.wheel(18, 100, -120); }, {}},
        {"track below the thumb: a page on", 10, 19, 99, [](auto& t) { t.click(18, 110); }, {19}},
        {"track above the thumb: a page back", 10, 19, 99, [](auto& t) { t.click(18, 28); }, {1}},
        {"page back past the start", 5, 14, 99, [](auto& t) { t.click(18, 27); }, {0}},
        {"decrement arrow", 10, 19, 99, [](auto& t) { t.click(18, 12); }, {7}},
        {"increment arrow", 10, 19, 99, [](auto& t) { t.click(18, 138); }, {13}},
        {"thumb drag of 50 pixels on range 0..200",
         0,
         9,
         200,
         [](auto& t) {
             t.press(18, 28);
             t.move(18, 78);
             t.release(18, 78);
         },
         {100}},
        // 284361 × 59 / 100 = 167772.99 exactly, 167773 in single precision: the offset is a float's.
        {"thumb drag of 59 pixels on a long range",
         0,
         9,
         284361,
         [](auto& t) {
             t.press(18, 28);
             t.move(18, 87);
             t.release(18, 87);
         },
         {167773}},
        {"thumb drag below the drag threshold asks nothing",
         0,
         9,
         200,
         [](auto& t) {
             t.press(18, 28);
             t.move(18, 31);
             t.release(18, 31);
         },
         {}},
        // A range that ends before it begins (a negative row height in the style gives one) has nowhere to
        // scroll to: no gesture asks for a position before its start.
        {"wheel over a reversed range", 0, 9, -32, [](auto& t) { t.wheel(18, 100, -120); }, {}},
        {"increment arrow of a reversed range", 0, 9, -32, [](auto& t) { t.click(18, 138); }, {}},
        {"thumb drag on a reversed range",
         0,
         9,
         -32,
         [](auto& t) {
             t.press(18, 28);
             t.move(18, 78);
             t.release(18, 78);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollBarControl& b = makeBar(16, 132, c.maximum, c.first, c.last);
        b.step = 3;
        c.gesture(*this);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(b.first, c.first);  // the bar moves only when the owner shows a new range
        EXPECT_EQ(b.decrementArrow.repeatTimer.id(), 0u);
    }
}

// A horizontal bar driven by the window system's own events: its gestures run along x, and a thumb drag
// follows the pointer both ways, whatever it does across the bar.
TEST_F(ScrollBarControlTest, HorizontalBarTakesItsGesturesAlongItsLength) {
    namespace T = Platform::Ui::Testing;
    using Kind = T::MouseEventKind;
    const auto qtClick = [this](int x, int y) {
        now += 1000;
        T::sendMouseEvent(window, Kind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(window, Kind::Release, x, y, T::LeftButton, 0);
    };
    const auto qtWheel = [this](int delta) {
        now += 1000;
        T::sendWheelEvent(window, 60, 18, delta, 0);
    };
    struct Case {
        const char* what;
        int first, last, maximum;
        std::function<void()> gesture;
        std::vector<int> expected;
    };
    // The bar: 132 x 16 at (10, 10), track from x 26 to 126; step 3.
    const Case cases[] = {
        {"wheel toward the user", 0, 9, 99, [&] { qtWheel(-120); }, {3}},
        {"wheel away at the start", 0, 9, 99, [&] { qtWheel(120); }, {}},
        {"track right of the thumb: a page on", 10, 19, 99, [&] { qtClick(100, 18); }, {19}},
        {"track left of the thumb: a page back", 10, 19, 99, [&] { qtClick(28, 18); }, {1}},
        {"left arrow", 10, 19, 99, [&] { qtClick(15, 18); }, {7}},
        {"right arrow", 10, 19, 99, [&] { qtClick(138, 18); }, {13}},
        {"thumb dragged right, back left across the bar, and past the start",
         0,
         9,
         200,
         [&] {
             now += 1000;
             T::sendMouseEvent(window, Kind::Move, 30, 18, T::NoButton, 0);
             T::sendMouseEvent(window, Kind::Press, 30, 18, T::LeftButton, 0);
             T::sendMouseEvent(window, Kind::Move, 80, 18, T::LeftButton, 0);
             T::sendMouseEvent(window, Kind::Move, 55, 200, T::LeftButton, 0);
             T::sendMouseEvent(window, Kind::Move, -20, 18, T::LeftButton, 0);
             T::sendMouseEvent(window, Kind::Release, -20, 18, T::LeftButton, 0);
         },
         {100, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollBarControl& b = makeBar(132, 16, c.maximum, c.first, c.last, true);
        ASSERT_FALSE(b.vertical);
        ASSERT_EQ(b.trackLength, 100);
        b.step = 3;
        c.gesture();
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(dispatcher->pressed(), nullptr);
    }
}

TEST_F(ScrollBarControlTest, ThumbDragFollowedByTheOwnerCountsFromWhereItWasGrabbed) {
    ScrollBarControl& b = makeBar(16, 132, 200, 0, 9, true);
    press(18, 28);
    EXPECT_EQ(dispatcher->pressed(), &b.thumb);
    move(18, 53);   // 25 pixels: 50
    move(18, 78);   // 50 pixels from the press, not from the last step: 100
    move(18, 500);  // far past the end: limited to the last page
    release(18, 500);
    EXPECT_EQ(take(), (std::vector<int>{50, 100, 191}));
    EXPECT_EQ(b.first, 191);
    EXPECT_EQ(b.last, 200);
}

TEST_F(ScrollBarControlTest, ZeroLengthTrackIgnoresThumbDrags) {
    ScrollBarControl& b = makeBar(16, 132, 200, 0, 9);
    b.trackLength = 0;
    b.dragStartFirst = 0;
    b.thumb.procMouseDrag(0, 50);
    EXPECT_TRUE(take().empty());
}

TEST_F(ScrollBarControlTest, ScrollToRatioCentresTheVisibleSpanWithoutACallback) {
    struct Case {
        float ratio;
        int first, last;
    };
    const Case cases[] = {{0.5f, 46, 55}, {0.0f, 0, 9}, {1.0f, 90, 99}, {0.1f, 6, 15}};
    for (const Case& c : cases) {
        ScrollBarControl& b = makeBar(16, 132, 99, 0, 9);
        b.scrollToRatio(c.ratio);
        EXPECT_EQ(b.first, c.first) << c.ratio;
        EXPECT_EQ(b.last, c.last) << c.ratio;
    }
    // A ratio that is no number (an owner's division by zero) is no place to jump to: the bar stays.
    ScrollBarControl& shifted = makeBar(16, 132, 49, 20, 29);
    shifted.minimum = -50;
    shifted.setRange(20, 29);
    shifted.scrollToRatio(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(shifted.first, 20);
    EXPECT_EQ(shifted.last, 29);
    ScrollBarControl& all = makeBar(16, 132, 9, 0, 9);  // everything visible: nothing to move
    all.scrollToRatio(0.7f);
    EXPECT_EQ(all.first, 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(ScrollBarControlTest, HeldArrowRepeatsUntilReleased) {
    ScrollBarControl& b = makeBar(16, 132, 99, 50, 59, true);
    press(18, 12);
    EXPECT_EQ(take(), (std::vector<int>{49}));
    const std::uintptr_t id = b.decrementArrow.repeatTimer.id();
    ASSERT_NE(id, 0u);
    System::Timer::timerProc(id);                                 // the key-repeat delay
    System::Timer::timerProc(b.decrementArrow.repeatTimer.id());  // then every interval
    System::Timer::timerProc(b.decrementArrow.repeatTimer.id());
    EXPECT_EQ(take(), (std::vector<int>{48, 47, 46}));
    release(18, 12);
    EXPECT_EQ(b.decrementArrow.repeatTimer.id(), 0u);
    System::Timer::timerProc(id);
    EXPECT_TRUE(take().empty());
    // A capture lost while held stops the repeat as a release does.
    press(18, 138);
    EXPECT_NE(b.incrementArrow.repeatTimer.id(), 0u);
    Platform::Ui::releaseCapture();
    EXPECT_EQ(b.incrementArrow.repeatTimer.id(), 0u);
}

TEST_F(ScrollBarControlTest, ThumbIsDrawnInItsStateColourOnTheBackground) {
    using namespace ControlTest;
    ScrollBarControl& b = makeBar(16, 132, 99, 40, 59);  // thumb 37..63 of the track (y 63..89)
    b.procPaint();
    EXPECT_EQ(pixel(18, 76), kButtonBody);
    EXPECT_EQ(pixel(11, 76), kBackground);  // outside the thumb's inset across the bar
    EXPECT_EQ(pixel(18, 40), kBackground);  // the track above the thumb
    EXPECT_EQ(pixel(18, 17), kBackground);  // an arrow without an icon shows the bar
    move(18, 76);
    EXPECT_EQ(pixel(18, 76), kButtonHover);
    press(18, 76);
    EXPECT_EQ(pixel(18, 76), kButtonPress);
    release(18, 76);
    EXPECT_EQ(pixel(18, 76), kButtonHover);
    b.thumb.enabled = false;
    b.procPaint();
    EXPECT_EQ(pixel(18, 76), kButtonDisable);
    // A full-height bar has icons: the arrow's triangle in the state colour, the hover at once.
    makeBar(16, 0, 99, 0, 9).procPaint();
    EXPECT_EQ(pixel(18, 19), kButtonBody);
    EXPECT_EQ(pixel(11, 12), kBackground);
    move(18, 19);
    EXPECT_EQ(pixel(18, 19), kButtonHover);
}

}  // namespace
