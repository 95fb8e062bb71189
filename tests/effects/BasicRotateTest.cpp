// ローテーション on tiny images: every quarter-turn count from −4 to 4 against a CPU reference, and the
// 100 x 50 case whose top row is the input's left column read from the bottom up.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "effects/BasicRotate.h"
#include "effects/FixedMovement.h"
#include "effects/ImageFilterHarness.h"

namespace {

using namespace ShaderTest;

// Every pixel different: red grows to the right, green downwards.
Image ramp(std::uint32_t w, std::uint32_t h) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            image.set(x, y, half(float(x) / float(w)), half(float(y) / float(h)), half(0.25f), 1);
        }
    }
    return image;
}

// Clockwise quarter turns 0 to 3 on the CPU.
Image turned(const Image& in, int turns) {
    const bool across = turns % 2 == 1;
    Image out(across ? in.height : in.width, across ? in.width : in.height);
    const int w = int(in.width), h = int(in.height);
    for (int y = 0; y < int(out.height); ++y) {
        for (int x = 0; x < int(out.width); ++x) {
            Px p = pixel(in, x, y);
            if (turns == 1) p = pixel(in, y, h - 1 - x);
            if (turns == 2) p = pixel(in, w - 1 - x, h - 1 - y);
            if (turns == 3) p = pixel(in, w - 1 - y, x);
            out.set(std::uint32_t(x), std::uint32_t(y), p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

ImageFilterTest::Result run(double value, const Image& source) {
    Effect::BasicRotate filter;
    filter.createResource();
    filter.quarterTurns.setValue(value, 0);
    return ImageFilterTest::runFilter(filter, source);
}

TEST(BasicRotateTest, QuarterTurnsBothWays) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const Image source = ramp(3, 2);
    struct Case {
        double value;
        int clockwise;
    };
    const std::vector<Case> cases = {{1, 1}, {-3, 1}, {2, 2}, {-2, 2}, {3, 3}, {-1, 3}, {0, 0}, {4, 0}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ImageFilterTest::Result result = run(c.value, source);
        EXPECT_EQ(result.sameBuffer, c.clockwise == 0);
        EXPECT_TRUE(imagesMatch(result.image, turned(source, c.clockwise), kHalfAbsolute));
    }
}

// A script may give the count any number: the rounded whole number counts its remainder of four turns however
// large it is (2^24 + 1 and 10^9 + 3 are one turn and three past a whole number of turns), a half rounds away
// from zero, and no number or an endless one turns nothing.
TEST(BasicRotateTest, ScriptedCountsTurnByTheirRemainder) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const Image source = ramp(3, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int clockwise;
    };
    const std::vector<Case> cases = {{16777217, 1}, {1e9 + 3, 3}, {-16777218, 2}, {-1e9 - 1, 3}, {5.5, 2},
                                     {-6.5, 1},     {nan, 0},     {inf, 0},       {-inf, 0},     {1e300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const FilterTest::FixedMovement scripted(c.value);
        Effect::BasicRotate filter;
        filter.createResource();
        filter.quarterTurns.assignMovement(scripted);
        const ImageFilterTest::Result result = ImageFilterTest::runFilter(filter, source);
        EXPECT_EQ(result.sameBuffer, c.clockwise == 0);
        EXPECT_TRUE(imagesMatch(result.image, turned(source, c.clockwise), kHalfAbsolute));
    }
}

TEST(BasicRotateTest, OneTurnOfAWideImageReadsTheLeftColumnUpwards) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const Image source = ramp(100, 50);
    const Image out = run(1, source).image;
    ASSERT_EQ(out.width, 50u);
    ASSERT_EQ(out.height, 100u);
    for (int x = 0; x < 50; ++x) {
        SCOPED_TRACE(x);
        const Px got = pixel(out, x, 0), want = pixel(source, 0, 49 - x);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]);
    }
}

}  // namespace
