// 凸エッジ through the registered class: the edges of an opaque square against a CPU walk of the coverage
// difference, lit towards the light and darkened away from it, and the identity at 幅 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "effect/OutputView.h"
#include "effects/BevelFilter.h"
#include "effects/FilterFixture.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::BevelFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

Image reference(const Image& in, double width, double height, double angle) {
    const float a = float(angle) * -0.017453292f, sx = std::sin(a), sy = std::cos(a);
    const int n = std::min({int(std::lround(width)), int(in.width / 2), int(in.height / 2)});
    const float depth = float(height * 0.5 / n);
    Image out = in;
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float* c = in.at(x, y);
            if (c[3] < 0.001f) continue;
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = 0;
            for (int i = 1; i <= n; ++i) {
                // Positions truncated toward zero.
                d += ShaderTest::pixel(in, int(px + float(i) * sx), int(py + float(i) * sy))[3] -
                     ShaderTest::pixel(in, int(px - float(i) * sx), int(py - float(i) * sy))[3];
            }
            float v[3];
            for (int k = 0; k < 3; ++k) v[k] = std::clamp(c[k] / c[3] + d * depth, 0.0f, 1.0f) * c[3];
            out.set(x, y, half(v[0]), half(v[1]), half(v[2]), c[3]);
        }
    }
    return out;
}

Image run(const Image& source, double width, double height, double angle) {
    auto filter = FilterTest::instance<BevelFilter>();
    filter->width.setValue(width, 0);
    filter->height.setValue(height, 0);
    filter->angle.setValue(angle, 0);
    return FilterTest::filter(*filter, source);
}

Image square() {
    Image image = ShaderTest::filledImage(12, 10, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 8; ++y)
        for (std::uint32_t x = 2; x < 10; ++x) image.set(x, y, half(0.5f), half(0.4f), half(0.3f), 1);
    image.set(5, 5, half(0.2f), half(0.2f), half(0.1f), half(0.5f));
    return image;
}

TEST(BevelFilterTest, EdgesFacingTheLightBrightenAndTheOthersDarken) {
    const Image source = square();
    struct Case {
        double width, height, angle;
    };
    for (const Case c : {Case{4, 1, 45}, Case{2, 3, 0}, Case{3, 0.5, -120}, Case{50, 1, 90}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.angle));
        EXPECT_TRUE(imagesMatch(run(source, c.width, c.height, c.angle), reference(source, c.width, c.height, c.angle),
                                GpuTest::Tolerance::absolute(3.0f / 1024, 1.0f / 1024)));
    }
    // An image opaque to its sides: a sample less than a pixel before the first column or row reads it (the
    // positions are truncated toward zero), so there the edges lose one sample of their light or shade.
    Image full = ShaderTest::filledImage(8, 6, {0.5f, 0.4f, 0.3f, 1});
    full.set(4, 3, half(0.2f), half(0.2f), half(0.1f), half(0.5f));
    for (const double angle : {45.0, -135.0, 150.0}) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(imagesMatch(run(full, 3, 1, angle), reference(full, 3, 1, angle),
                                GpuTest::Tolerance::absolute(3.0f / 1024, 1.0f / 1024)));
    }
    // At angle 0 the step is (0, 1): the top edge has coverage below it only and lightens, the bottom
    // edge darkens; the middle stays.
    const Image lit = run(source, 2, 1, 0);
    EXPECT_GT(lit.at(6, 2)[0], 0.55f);
    EXPECT_LT(lit.at(6, 7)[0], 0.45f);
    EXPECT_NEAR(lit.at(8, 4)[0], 0.5f, 2e-3f);
}

TEST(BevelFilterTest, WidthZeroIsTheIdentity) {
    const Image source = square();
    EXPECT_TRUE(imagesMatch(run(source, 0, 1, 45), source, kHalfAbsolute));
}

// A script may give 高さ and 角度 any number. 高さ that is no number lights nothing, as 0 does, and an
// infinite one acts as the nearer end of the range (a middle untouched by the edges once turned black);
// an angle that is no number or infinite lights as 0 does, and one past any float keeps its direction
// (it turned into no direction at all).
TEST(BevelFilterTest, AHeightOrAngleThatIsNoNumberOrInfiniteActsAsASoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(BevelFilter&)> prepare = [](BevelFilter& filter) {
        filter.width.setValue(2, 0);
        filter.angle.setValue(30, 0);
    };
    const GpuTest::Tolerance tolerance = GpuTest::Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    {
        SCOPED_TRACE("height");
        FilterTest::expectMovedValuesActAs<BevelFilter>(square(), &BevelFilter::height, {{nan, 0}, {inf, 3}, {-inf, 0}},
                                                        prepare, tolerance);
    }
    SCOPED_TRACE("angle");
    FilterTest::expectMovedValuesActAs<BevelFilter>(
        square(), &BevelFilter::angle,
        {{nan, 0}, {30, 30}, {inf, 0}, {-inf, 0}, {1e40, std::fmod(1e40, 360.0)}, {-3e39, std::fmod(-3e39, 360.0)}},
        prepare, tolerance);
}

// 高さ far past the range but finite (past any float once halved by the width) leaves the middle, which
// no edge reaches, as it was, and saturates the edges instead of turning them into no number.
TEST(BevelFilterTest, AHeightPastAnyFloatKeepsTheMiddle) {
    const Image source = square();
    auto filter = FilterTest::instance<BevelFilter>();
    filter->width.setValue(2, 0);
    filter->angle.setValue(30, 0);
    const FilterTest::FixedMovement script(1e300);
    filter->height.assignMovement(script);
    const Image out = FilterTest::filter(*filter, source);
    ASSERT_EQ(out.width, source.width);
    for (const float v : out.pixels) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1);
    for (const std::uint32_t x : {6u, 7u}) {
        SCOPED_TRACE(x);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.at(x, 5)[i], source.at(x, 5)[i]);
    }
    // The edges are lit and darkened all the way.
    EXPECT_EQ(out.at(2, 5)[0], 0.0f);
    EXPECT_EQ(out.at(9, 5)[0], 1.0f);
}

// An object with nothing to draw (an image of no size): the filter hands it back
// unchanged rather than failing the object over a texture of no width.
TEST(BevelFilterTest, AnEmptyImagePassesThrough) {
    for (const double width : {0.0, 4.0}) {
        SCOPED_TRACE(width);
        auto filter = FilterTest::instance<BevelFilter>();
        ASSERT_TRUE(filter);
        filter->width.setValue(width, 0);
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

}  // namespace
