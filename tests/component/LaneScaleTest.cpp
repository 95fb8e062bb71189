// The timeline's pixel/frame scale: x of a frame, frame at x, frames in a width, the snap reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "component/LaneScale.h"

namespace {

using Component::LaneScale;

TEST(LaneScale, PixelAndFrameArithmeticFollowsTheZoom) {
    struct Case {
        std::int32_t zoom, frame, left, x;
    };
    // Rounded to the nearest pixel, the division truncating toward zero (left of the edge too).
    const Case cases[] = {
        {10000, 150, 100, 50}, {100000, 150, 100, 500}, {20, 1100, 100, 2}, {15000, 101, 100, 2}, {10000, 90, 100, -9},
    };
    for (const Case& c : cases) EXPECT_EQ(LaneScale(c.left, c.zoom).xOfFrame(c.frame), c.x) << c.zoom;
    EXPECT_EQ(LaneScale(100, 10000).frameAtX(50), 150);
    EXPECT_EQ(LaneScale(100, 100000).frameAtX(55), 105);
    EXPECT_EQ(LaneScale(100, 20).frameAtX(3), 1600);
    EXPECT_EQ(LaneScale(100, 15000).frameAtX(-7), 96);
    // Far frames stay on the 32-bit axis.
    EXPECT_EQ(LaneScale(0, 100000).xOfFrame(std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(LaneScale(0, 100000).xOfFrame(std::numeric_limits<std::int32_t>::min()),
              std::numeric_limits<std::int32_t>::min());
    // So do the frames at points beyond the ends of the axis.
    EXPECT_EQ(LaneScale(std::numeric_limits<std::int32_t>::max() - 10, 10000).frameAtX(100),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(LaneScale(std::numeric_limits<std::int32_t>::min() + 10, 20).frameAtX(-1),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(LaneScale(0, 20).frameAtX(std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
    // The middle of a frame's cell: at 10 pixels per frame, frame 3 spans 30 .. 40.
    EXPECT_EQ(LaneScale(0, 100000).midXOfFrame(3), 35);
    EXPECT_EQ(LaneScale(0, 15000).pixelsOf(3), 5);
}

TEST(LaneScale, WidthsCountWholeFramesAndTheSnapReachIsEightPixelsAndAFrame) {
    struct Case {
        std::int32_t zoom;
        std::int64_t framesIn100, snapReach;
    };
    const Case cases[] = {
        {10000, 100, 9},  // one pixel per frame
        {3000, 333, 27},  // truncated
        {100000, 10, 1},  // ten pixels per frame: only the frame itself
        {20, 50000, 4001},
    };
    for (const Case& c : cases) {
        const LaneScale scale(0, c.zoom);
        EXPECT_EQ(scale.framesIn(100), c.framesIn100) << c.zoom;
        EXPECT_EQ(scale.snapReach(), c.snapReach) << c.zoom;
    }
    EXPECT_EQ(LaneScale(50, 10000).rightFrame(100), 151);
    EXPECT_DOUBLE_EQ(LaneScale(0, 20000).exactFramesIn(1.5), 0.75);
    EXPECT_EQ(LaneScale().snapReach(), 9) << "the default scale is one pixel per frame";
    // A zoom below 1 counts as 1: no division by zero.
    EXPECT_EQ(LaneScale(0, 0).zoom, 1);
    EXPECT_EQ(LaneScale(0, 0).frameAtX(1), 10000);
}

}  // namespace
