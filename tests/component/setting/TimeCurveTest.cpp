#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "component/setting/TimeCurve.h"

namespace {

namespace Curve = Component::TimeCurve;
using Curve::ControlAnchor;

const std::vector<ControlAnchor> kStraight = {{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};

TEST(TimeCurveTest, ValueListsReadAsPointsAndMalformedListsAsTheStraightCurve) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<double> values;
        std::vector<ControlAnchor> points;
    } cases[] = {
        {{}, kStraight},
        {{0.1, 0.2, 0.3, 0.4}, {{0, 0, 0.1, 0.2}, {1, 1, 0.3, 0.4}}},
        {{0, 0, 0.1, 0, 0.5, 0.7, 0.2, 0.1, 1, 1, 0.1, 0}, {{0, 0, 0.1, 0}, {0.5, 0.7, 0.2, 0.1}, {1, 1, 0.1, 0}}},
        {{0.1, 0.2, 0.3, 0.4, 0.5}, kStraight},
        {{0.1, nan, 0.3, 0.4}, kStraight},
        {{0, 0, 0.1, 0, 1, 1, inf, 0}, kStraight},
    };
    for (const auto& c : cases) EXPECT_EQ(Curve::fromValues(c.values), c.points) << c.values.size();

    // Written back: the straight curve is no values, two end points their handles, more every point.
    EXPECT_TRUE(Curve::toValues(kStraight).empty());
    EXPECT_TRUE(Curve::toValues({{0, 0, 0.4, 0.4}, {1, 1, 0.1, 0.1}}).empty());
    EXPECT_EQ(Curve::toValues({{0, 0, 0.1, 0.2}, {1, 1, 0.3, 0.4}}), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(Curve::toValues({{0, 0.5, 0.1, 0.2}, {1, 1, 0.3, 0.4}}),
              (std::vector<double>{0, 0.5, 0.1, 0.2, 1, 1, 0.3, 0.4}));
    EXPECT_TRUE(Curve::toValues({{0, 0, 0.1, 0}}).empty());
    EXPECT_TRUE(Curve::toValues({{0, 0, nan, 0}, {0.5, 0.5, 0, 0}, {1, 1, 0, 0}}).empty());
    for (const auto& c : cases)
        if (Curve::isWellFormed(c.values) && c.values.size() > 4) {
            EXPECT_EQ(Curve::fromValues(Curve::toValues(c.points)), c.points);
        }
    EXPECT_NEAR(Curve::evaluate(kStraight, 0.5), 0.5, 1e-6);
}

// Lists of finite values so large that the segment arithmetic overflows still evaluate to numbers: the
// control draws and snaps from these samples.
TEST(TimeCurveTest, HugeValuesEvaluateToNumbers) {
    // The first handle reaches minus infinity and the segment's length is infinite.
    const std::vector<double> values{-1e308, 0, -1e308, 0, 1e308, 1, 0, 0};
    const std::vector<ControlAnchor> points = Curve::fromValues(values);
    ASSERT_EQ(Curve::toValues(points), values) << "kept as loaded";
    for (int i = 0; i <= 20; ++i) EXPECT_TRUE(std::isfinite(Curve::evaluate(points, i / 20.0))) << i / 20.0;
}

TEST(TimeCurveTest, DragsKeepEveryPartInsideItsLimits) {
    const Curve::Plot plot{100, 100};
    const std::vector<ControlAnchor> start = {{0, 0, 0.2, 0.2}, {0.5, 0.5, 0.2, 0.2}, {1, 1, 0.2, 0.2}};
    const struct {
        Curve::Part part;
        std::int32_t index;
        double dx, dy;
        bool shift;
        ControlAnchor expected;
    } cases[] = {
        // End points stay at their x; the value stays in 0..1.
        {Curve::kEndPoint, 0, 30, -50, false, {0, 0.5, 0.2, 0.2}},
        {Curve::kEndPoint, 2, 0, -50, false, {1, 1, 0.2, 0.2}},
        // A middle point stays between its neighbours (1e-7 away) and its handle keeps the longer side
        // inside the square; Shift keeps the larger offset.
        {Curve::kMiddlePoint, 1, 80, 0, false, {1 - 1e-7, 0.5, 0.2, 0.2}},
        {Curve::kMiddlePoint, 1, 10, -20, true, {0.5, 0.7, 0.2, 0.2}},
        // Handles: x never negative, the end point's handle stays inside the square.
        {Curve::kOutHandle, 0, -50, -100, false, {0, 0, 0, 1}},
        {Curve::kInHandle, 2, -10, 1000, false, {1, 1, 0.3, 1}},
        {Curve::kOutHandle, 1, 10, -4, true, {0.5, 0.5, 0.3, 0}},
    };
    for (const auto& c : cases) {
        std::vector<ControlAnchor> points = start;
        Curve::dragAnchor(points, plot, c.part, c.index, start[static_cast<std::size_t>(c.index)], c.dx, c.dy, c.shift);
        const ControlAnchor& p = points[static_cast<std::size_t>(c.index)];
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.part << "/" << c.index;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.part << "/" << c.index;
        EXPECT_NEAR(p.hx, c.expected.hx, 1e-9) << c.part << "/" << c.index;
        EXPECT_NEAR(p.hy, c.expected.hy, 1e-9) << c.part << "/" << c.index;
    }
}

TEST(TimeCurveTest, SnapsWithinEightPixelsAndAddedPointsMoveOffTakenTimes) {
    EXPECT_EQ(Curve::snap(0.40, {0.5, 0.1}, 100), 0.40);
    EXPECT_EQ(Curve::snap(0.43, {0.5, 0.45}, 100), 0.45);
    EXPECT_EQ(Curve::snap(0.921, {1.0}, 100), 1.0);  // 7.9 pixels away
    EXPECT_EQ(Curve::snap(0.919, {1.0}, 100), 0.919);
    EXPECT_EQ(Curve::snap(0.5, {0.45, 0.55}, 100), 0.45);  // a tie keeps the earlier

    std::vector<ControlAnchor> points = kStraight;
    Curve::addPoint(points, 0.5, 0.5);
    Curve::addPoint(points, 0.5, 0.2);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].x, 0.5);
    EXPECT_EQ(points[2].x, 0.5 + 1e-7);
    EXPECT_EQ(points[1].hx, 1.0 / 5);
    EXPECT_EQ(points[2].hx, 1.0 / 6);
    // At the top end the search turns downwards.
    Curve::addPoint(points, 5, 0.5);
    Curve::addPoint(points, 5, 0.5);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[3].x, (1 - 1e-7) - 1e-7);
    EXPECT_EQ(points[4].x, 1 - 1e-7);
    EXPECT_FALSE(Curve::deletePoint(points, 0));
    EXPECT_FALSE(Curve::deletePoint(points, 5));
    EXPECT_TRUE(Curve::deletePoint(points, 1));
}

TEST(TimeCurveTest, NarrowPlotsDrawOneSegmentAndMapPointersToFinitePoints) {
    for (std::int32_t w : {0, 1, 2, 3}) {
        const Curve::Plot plot{w, w};
        EXPECT_EQ(plot.sampleCount(), 1) << w;
        EXPECT_TRUE(std::isfinite(plot.toCurveX(15))) << w;
        EXPECT_TRUE(std::isfinite(plot.toCurveY(15))) << w;
        std::vector<ControlAnchor> points = kStraight;
        Curve::addPoint(points, plot.toCurveX(12), plot.toCurveY(12));
        for (const ControlAnchor& p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << w;
    }
    EXPECT_EQ((Curve::Plot{6, 6}.sampleCount()), 2);
}

}  // namespace
