// The track bar: its geometry, position requests from presses and thumb drags through the dispatcher
// (the press handed on to the thumb), the range setters, and what it draws.

#include <cstdint>
#include <limits>
#include <vector>

#include "ControlTestHost.h"
#include "window/control/TrackBarControl.h"

namespace {

using Control::TrackBarControl;

class TrackBarControlTest : public ControlTest::Host {
protected:
    // A bar at (10, 10), 206 x 16 (track length 200), range 0..99 at position 50; requests recorded, and
    // applied when follow is set.
    TrackBarControl& makeBar(bool follow, int width = 206, int height = 16) {
        bar.emplace(&container, 10, 10, width, height);
        bar->setMaximum(99);
        bar->setPosition(50);
        bar->positionCallback = [this, follow](TrackBarControl& b, std::int32_t value) {
            requests.push_back(value);
            if (follow) b.setPosition(value);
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

    std::optional<TrackBarControl> bar;
    std::vector<int> requests;
};

TEST_F(TrackBarControlTest, GeometryFromHeightAndPosition) {
    struct Case {
        int width, height;
        float inset, halfWidth;
        int thumbWidth, trackLength, thumbLeft;
        bool thumbShown;
    };
    const Case cases[] = {
        {206, 16, 2.0f, 3.0f, 6, 200, 10 + 100, true},   // 0.15 × 16 is below the 3-pixel minimum
        {212, 40, 5.0f, 6.0f, 12, 200, 10 + 100, true},  // (40 - 10) × 0.2
        {6, 16, 2.0f, 3.0f, 6, 0, 10, true},             // just the thumb: no room to move
        {4, 16, 2.0f, 3.0f, 6, 0, 10, false},            // narrower than the thumb: no track, no thumb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TrackBarControl& b = makeBar(false, c.width, c.height);
        EXPECT_FLOAT_EQ(b.inset, c.inset);
        EXPECT_FLOAT_EQ(b.thumbHalfWidth, c.halfWidth);
        EXPECT_EQ(b.trackLength, c.trackLength);
        EXPECT_EQ(b.thumb.rect[0], c.thumbLeft);
        EXPECT_EQ(b.thumb.rect[2], c.thumbWidth);
        EXPECT_EQ(b.thumb.rect[3], c.height);
        EXPECT_EQ(b.thumb.order(), 300);
        EXPECT_EQ(b.thumb.visible, c.thumbShown);
    }
    TrackBarControl& b = makeBar(false);
    b.setSelectRange(25, 75);
    EXPECT_FLOAT_EQ(b.markStartX, 53.0f);  // at the centre of the thumb for 25
    EXPECT_FLOAT_EQ(b.markEndX, 153.0f);
}

TEST_F(TrackBarControlTest, PressesRequestTheValueUnderThePointerAndHandTheDragToTheThumb) {
    struct Case {
        const char* what;
        int x;  // client
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"far left, below the half width", 11, {0}},
        {"past the right end of the track", 215, {99}},
        {"on the track", 53, {19}},              // 99 × 40 / 200 truncated
        {"on the thumb asks nothing", 113, {}},  // the thumb at 50 covers 110 .. 116
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackBarControl& b = makeBar(false);
        const int thumbLeft = b.thumb.rect[0];
        press(c.x, 15);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(dispatcher->pressed(), &b.thumb);
        EXPECT_TRUE(b.thumb.captured);
        // Without an owner that applies it, the drag requests but the thumb stays.
        move(c.x + 50, 15);
        EXPECT_EQ(take(), std::vector<int>{std::min(99, 50 + 99 * 50 / 200)});
        release(c.x + 50, 15);
        EXPECT_EQ(b.thumb.rect[0], thumbLeft);
        EXPECT_EQ(b.position, 50);
        EXPECT_FALSE(b.thumb.captured);
    }
}

TEST_F(TrackBarControlTest, OwnerThatAppliesTheRequestsMovesTheThumbUnderThePointer) {
    TrackBarControl& b = makeBar(true);
    press(53, 15);
    EXPECT_EQ(b.position, 19);
    EXPECT_EQ(b.thumb.rect[0], 10 + 38);  // now under the pointer, which holds it
    EXPECT_EQ(dispatcher->pressed(), &b.thumb);
    move(103, 15);  // 50 pixels from the press: 19 + 24
    move(400, 15);  // past the end
    move(0, 15);    // before the start
    release(0, 15);
    move(300, 15);  // released: nothing more
    EXPECT_EQ(take(), (std::vector<int>{19, 43, 99, 0}));
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.thumb.rect[0], 10);
}

// A scene can be as long as an int holds: the pointer still maps onto the whole range, and a press or a
// drag past either end asks for that end instead of wrapping round to the other.
TEST_F(TrackBarControlTest, RangesAsLongAsAnIntHoldsStillMapThePointer) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t n;
        int thumbLeft;  // position 0: the left end for [0, n], the right end for [n, 0]
        int pressX, dragToX;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {kMax, 10, 215, 215, {kMax}},  // the press past the track's right end
        // 2^31 × 98 / 200 in f32, then a drag of 250 pixels asks for 1.25 ranges.
        {kMax, 10, 111, 361, {1052267008, kMax}},
        {kMin, 210, 11, 11, {kMin}},  // the press before the track's left end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        TrackBarControl& b = makeBar(false);
        b.setMaximum(c.n);
        b.setPosition(0);
        EXPECT_EQ(b.thumb.rect[0], c.thumbLeft);
        press(c.pressX, 15);
        move(c.dragToX, 15);
        release(c.dragToX, 15);
        EXPECT_EQ(take(), c.expected);
    }
}

// An owner may clear the callback (a player going away): presses and drags then ask nobody.
TEST_F(TrackBarControlTest, AnEmptyCallbackIgnoresPressesAndDrags) {
    TrackBarControl& b = makeBar(false);
    b.positionCallback = nullptr;
    press(53, 15);
    EXPECT_EQ(dispatcher->pressed(), &b.thumb);
    move(153, 15);
    release(153, 15);
    EXPECT_EQ(b.position, 50);
    EXPECT_FALSE(b.thumb.captured);
}

TEST_F(TrackBarControlTest, RangeSettersLimitToTheRange) {
    TrackBarControl& b = makeBar(false);
    b.setMaximum(-50);
    EXPECT_EQ(b.minimum, -50);
    EXPECT_EQ(b.maximum, 0);
    EXPECT_EQ(b.position, 0);
    b.setMaximum(99);
    b.setPosition(80);
    b.setSelectRange(10, 90);
    b.setSelectionRange(95, 20);  // end before start: empty at the start
    EXPECT_EQ(b.bandStart, 95);
    EXPECT_EQ(b.bandEnd, 95);
    b.setMaximum(40);
    EXPECT_EQ(b.position, 40);
    EXPECT_EQ(b.markStart, 10);
    EXPECT_EQ(b.markEnd, 40);
    EXPECT_EQ(b.bandStart, 40);
    b.setSelectRange(-5, 500);
    EXPECT_EQ(b.markStart, 0);
    EXPECT_EQ(b.markEnd, 40);
    b.requestPosition(1000);
    b.requestPosition(40);  // the current position, once limited
    EXPECT_TRUE(take().empty());
}

TEST_F(TrackBarControlTest, PaintShowsRangeMarksBandTrackAndThumbInItsState) {
    using namespace ControlTest;
    TrackBarControl& b = makeBar(false);
    b.setSelectRange(25, 75);     // x 53 .. 153 of the bar
    b.setSelectionRange(40, 60);  // x 83 .. 123
    b.setPosition(0);
    EXPECT_EQ(pixel(13, 13), kButtonBody);         // the thumb
    EXPECT_EQ(pixel(30, 10), kBackground);         // above the track, outside the range
    EXPECT_EQ(pixel(40, 18), kButtonDisable);      // the track
    EXPECT_EQ(pixel(90, 12), kTrackBarRange);      // the marked range
    EXPECT_EQ(pixel(63, 22), kButtonDisable);      // its start mark, through the full height
    EXPECT_EQ(pixel(63, 10), kButtonDisable);      // with its triangle at the top
    EXPECT_EQ(pixel(110, 18), kFrameRangeSelect);  // the band on the track
    move(13, 13);
    EXPECT_EQ(pixel(13, 13), kButtonHover);
    press(13, 13);
    EXPECT_EQ(pixel(13, 13), kButtonPress);
    release(13, 13);
    // Empty ranges draw nothing.
    b.setSelectRange(30, 30);
    b.setSelectionRange(30, 30);
    b.thumb.enabled = false;
    b.procPaint();
    EXPECT_EQ(pixel(90, 12), kBackground);
    EXPECT_EQ(pixel(110, 18), kButtonDisable);
    EXPECT_EQ(pixel(13, 13), kButtonDisable);
}

// The thumb shows each change of its state at once: entering, leaving, a press on it or handed to it from
// the track, and the release (which ends the capture without a move of the pointer).
TEST_F(TrackBarControlTest, ThumbRepaintsAsItIsHoveredHeldAndReleased) {
    using namespace ControlTest;
    makeBar(false).setPosition(0);  // the thumb at x 10 .. 16
    move(13, 13);
    EXPECT_EQ(pixel(13, 13), kButtonHover);
    move(100, 13);
    EXPECT_EQ(pixel(13, 13), kButtonBody);
    press(13, 13);
    EXPECT_EQ(pixel(13, 13), kButtonPress);
    release(13, 13);
    EXPECT_EQ(pixel(13, 13), kButtonHover);
    press(53, 13);  // on the track: the thumb holds the gesture
    EXPECT_EQ(pixel(13, 13), kButtonPress);
    release(53, 13);
    EXPECT_NE(pixel(13, 13), kButtonPress);
}

}  // namespace
