// シャープ through the registered class: the pixel pushed away from its copy blurred by the registered
// ぼかし (edges repeated), kept within its alpha; 強さ 0 and 範囲 0 leave the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "effects/BokashiFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/ShapeFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

Image run(const Image& source, double strength, double range) {
    auto filter = FilterTest::instance<Effect::ShapeFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->strength.setValue(strength, 0);
    filter->range.setValue(range, 0);
    return FilterTest::filter(*filter, source);
}

Image reference(const Image& source, float level, int range) {
    // The blurred copy as the registered ぼかし makes it, then the formula per pixel.
    const Image blurred = MediaTest::readImage(*FilterTest::prototype<Effect::BokashiFilter>().execute(
        MediaTest::makeBuffer(source), range, 0, Effect::BokashiFilter::kRepeat));
    Image out = source;
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const Px p = ShaderTest::pixel(source, int(x), int(y)), b = ShaderTest::pixel(blurred, int(x), int(y));
            float c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = std::clamp(p[std::size_t(i)] + (p[std::size_t(i)] - b[std::size_t(i)]) * level, 0.0f, p[3]);
            out.set(x, y, c[0], c[1], c[2], p[3]);
        }
    return out;
}

Image steps() {
    std::vector<Px> pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const float v = x < 3 ? 0.25f : 0.75f;
            const float a = y == 5 ? 0.5f : 1.0f;
            pixels.push_back({v * a, 0.5f * a, (1 - v) * a, a});
        }
    return ShaderTest::makeImage(6, 6, pixels);
}

TEST(ShapeFilterTest, SharpensAgainstTheBlurredCopyWithinTheAlpha) {
    const Image steps = ::steps();
    struct Case {
        const char* name;
        double strength, range;
    };
    for (const Case& c : {Case{"the defaults", 50, 5}, Case{"strong, near", 400, 1}}) {
        SCOPED_TRACE(c.name);
        const Image result = run(steps, c.strength, c.range);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, reference(steps, float(c.strength * 0.01), int(c.range)),
                                            ShaderTest::kHalfAbsolute));
        for (std::uint32_t i = 0; i < result.width * result.height; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_LE(result.pixels[i * 4 + k], result.pixels[i * 4 + 3] + 1e-6f);
    }
    EXPECT_TRUE(ShaderTest::imagesMatch(run(steps, 0, 5), steps, ShaderTest::kHalfAbsolute)) << "強さ 0";
    EXPECT_TRUE(ShaderTest::imagesMatch(run(steps, 300, 0), steps, ShaderTest::kHalfAbsolute)) << "範囲 0";
}

// A script may move 範囲 far past the item's range: as ぼかし reads it, beyond the largest image it blurs
// as that size does (never wrapping round, nor dropping to no blur at all), and below zero or no number
// it blurs nothing.
TEST(ShapeFilterTest, ARangeMovedFarPastTheItemsRangeBlursAsTheLargestImage) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image source = steps();
    const auto largest = static_cast<int>(Media::ResourceBuffer::kMaxSize);
    struct Case {
        double range;
        int radius;
    };
    for (const Case& c :
         {Case{2.0e9, largest}, Case{3.0e9, largest}, Case{inf, largest}, Case{nan, 0}, Case{-3.0e9, 0}}) {
        SCOPED_TRACE(c.range);
        static std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
        movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.range));
        auto filter = FilterTest::instance<Effect::ShapeFilter>();
        ASSERT_TRUE(filter);
        filter->strength.setValue(400, 0);
        filter->range.assignMovement(*movements.back());
        EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, source), reference(source, 4, c.radius),
                                            ShaderTest::kHalfAbsolute));
    }
}

// A script may move 強さ to any number: no number sharpens nothing, an infinite one sharpens as the
// item's end (800) does and one past any float as a level far past any pixel's range; in every case the
// flat areas, where the pixel equals its blurred copy, keep their colour instead of turning black.
TEST(ShapeFilterTest, AStrengthMovedToAnyNumberLeavesFlatAreasAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image source = steps();
    struct Case {
        double strength;
        float level;
    };
    for (const Case& c : {Case{nan, 0}, Case{inf, 8}, Case{-inf, 0}, Case{1e300, 1e30f}, Case{-1e300, -1e30f}}) {
        SCOPED_TRACE(c.strength);
        static std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
        movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.strength));
        auto filter = FilterTest::instance<Effect::ShapeFilter>();
        ASSERT_TRUE(filter);
        filter->range.setValue(1, 0);
        filter->strength.assignMovement(*movements.back());
        const Image result = FilterTest::filter(*filter, source);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, reference(source, c.level, 1), ShaderTest::kHalfAbsolute));
        // Column 0 is flat within the blur's reach.
        EXPECT_TRUE(ShaderTest::imagesMatch(ShaderTest::makeImage(1, 1, {ShaderTest::pixel(result, 0, 1)}),
                                            ShaderTest::makeImage(1, 1, {{0.25f, 0.5f, 0.75f, 1}}),
                                            ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
