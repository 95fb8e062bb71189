// ノイズ除去 through the registered class: small differences smoothed, differences beyond twice the
// threshold (edges) kept, しきい値 0 and 強さ 0 changing nothing, the almost transparent pixel copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/NoiseReductionFilter.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

Image reference(const Image& source, int r, float strength, float threshold) {
    const float level = strength * 0.01f / float((2 * r + 1) * (2 * r + 1)), limit = threshold / 512;
    Image out = source;
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x) {
            const Px p = ShaderTest::pixel(source, x, y);
            if (p[3] < 0.001f) continue;
            float sum[3] = {0, 0, 0};
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const Px q = ShaderTest::pixel(source, x + dx, y + dy);
                    for (int i = 0; i < 3; ++i) {
                        const float d = q[std::size_t(i)] - p[std::size_t(i)], m = std::fabs(d);
                        float c = std::max(0.0f, m - std::max(0.0f, 2 * (m - limit)));
                        c = std::min(c, std::min(p[3], q[3]));
                        sum[i] += d > 0 ? c : (d < 0 ? -c : 0);
                    }
                }
            out.set(std::uint32_t(x), std::uint32_t(y), p[0] + sum[0] * level, p[1] + sum[1] * level,
                    p[2] + sum[2] * level, p[3]);
        }
    return out;
}

Image run(const Image& source, double range, double strength, double threshold) {
    auto filter = FilterTest::instance<Effect::NoiseReductionFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->range.setValue(range, 0);
    filter->strength.setValue(strength, 0);
    filter->threshold.setValue(threshold, 0);
    return FilterTest::filter(*filter, source);
}

TEST(NoiseReductionFilterTest, SmoothsSmallDifferencesAndKeepsEdges) {
    // A flat grey with slight noise, an edge to white on the right, a half-transparent and an almost
    // transparent pixel.
    const Image source = ShaderTest::makeImage(4, 3,
                                               {{0.5f, 0.5f, 0.5f, 1},
                                                {0.52f, 0.5f, 0.48f, 1},
                                                {0.5f, 0.5f, 0.5f, 1},
                                                {1, 1, 1, 1},
                                                {0.48f, 0.51f, 0.5f, 1},
                                                {0.5f, 0.5f, 0.5f, 1},
                                                {0.25f, 0.25f, 0.25f, 0.5f},
                                                {1, 1, 1, 1},
                                                {0.5f, 0.5f, 0.5f, 1},
                                                {0.0002f, 0.0002f, 0.0002f, 0.0005f},
                                                {0.5f, 0.5f, 0.5f, 1},
                                                {1, 1, 1, 1}});
    struct Case {
        const char* name;
        int range;
        float strength, threshold;
    };
    for (const Case& c : {Case{"the defaults", 2, 100, 20}, Case{"範囲 1", 1, 100, 20},
                          Case{"a high threshold smooths the edge too", 1, 100, 200}, Case{"強さ 50", 1, 50, 20}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(source, c.range, c.strength, c.threshold),
                                            reference(source, c.range, c.strength, c.threshold),
                                            ShaderTest::kHalfAbsolute));
    }
    EXPECT_TRUE(ShaderTest::imagesMatch(run(source, 2, 100, 0), source, ShaderTest::kHalfAbsolute)) << "しきい値 0";
    EXPECT_TRUE(ShaderTest::imagesMatch(run(source, 2, 0, 20), source, ShaderTest::kHalfAbsolute)) << "強さ 0";
}

// A textured image with an edge across it and a transparent corner, at the widest box and at a small one,
// against the direct sum over the whole box (taps outside the image included).
TEST(NoiseReductionFilterTest, TheClippedBoxMatchesTheWholeBoxOnATexturedImage) {
    Image source = FilterTest::texturedImage(30, 24);
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < source.width; ++x) {
            if (x + y > 36) source.set(x, y, 1, 1, 1, 1);
            if (x < 4 && y < 4) source.set(x, y, 0, 0, 0, 0);
        }
    for (const int r : {8, 3}) {
        for (const float threshold : {20.0f, 80.0f}) {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(threshold));
            const Image out = run(source, r, 100, threshold);
            EXPECT_TRUE(ShaderTest::imagesMatch(out, reference(source, r, 100, threshold), ShaderTest::kHalfAbsolute));
            EXPECT_FALSE(ShaderTest::imagesMatch(out, source, ShaderTest::kHalfAbsolute)) << "the filter smooths";
        }
    }
}

}  // namespace

namespace {

// A track-bar script may give any number. A threshold that is no number smooths nothing, as しきい値 0
// does; an infinite one has no limit, so that every difference up to the alphas is smoothed, edges too.
TEST(NoiseReductionFilterTest, ScriptThresholdsBeyondTheRange) {
    const Image source = FilterTest::texturedImage(12, 10);
    struct Case {
        const char* name;
        double threshold;
        Image expected;
    };
    for (const Case& c :
         {Case{"no number", std::nan(""), source}, Case{"infinite", HUGE_VAL, reference(source, 2, 100, 1.0e9f)}}) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.threshold);
        auto filter = FilterTest::instance<Effect::NoiseReductionFilter>();
        ASSERT_TRUE(filter);
        filter->threshold.assignMovement(script);
        EXPECT_TRUE(
            ShaderTest::imagesMatch(FilterTest::filter(*filter, source), c.expected, ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
