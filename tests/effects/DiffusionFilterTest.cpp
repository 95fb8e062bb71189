// 拡散光 through the registered class: the blurred copy brightened to at least the object's colour and
// laid over it, against CPU models of ぼかし's blur and the blend; the growth and 強さ 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "LightReference.h"
#include "effects/DiffusionFilter.h"
#include "effects/FilterFixture.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::DiffusionFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

Image reference(const Image& in, double strength, int r, bool keep) {
    const Image blurred = LightTest::blur(in, r, keep ? 1 : 0);
    Image out(blurred.width, blurred.height);
    LightTest::place(in, out, 4);
    const int ox = (int(in.width) - int(out.width)) / 2, oy = (int(in.height) - int(out.height)) / 2;
    const float level = float(strength * 0.01);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const float* b = blurred.at(x, y);
            const Px f = ShaderTest::pixel(in, int(x) + ox, int(y) + oy);
            const Px s = {std::max(b[0], f[0] * b[3]) * level, std::max(b[1], f[1] * b[3]) * level,
                          std::max(b[2], f[2] * b[3]) * level, b[3] * level};
            const Px v = LightTest::blend(0, s, ShaderTest::pixel(out, int(x), int(y)));
            out.set(x, y, v[0], v[1], v[2], v[3]);
        }
    }
    return LightTest::rounded(out);
}

Image run(const Image& source, double strength, double spread, bool keep, bool filterObject = false) {
    auto filter = FilterTest::instance<DiffusionFilter>();
    filter->strength.setValue(strength, 0);
    filter->spread.setValue(spread, 0);
    filter->keepSize.value = keep ? 1 : 0;
    Render::RenderSection section;
    section.filterObjectMode = filterObject ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

TEST(DiffusionFilterTest, ASoftBrightCopyLiesOverTheObject) {
    Image source = ShaderTest::filledImage(8, 6, {0, 0, 0, 0});
    for (std::uint32_t y = 1; y < 5; ++y)
        for (std::uint32_t x = 2; x < 6; ++x) source.set(x, y, half(0.8f), half(0.3f), half(0.1f), 1);
    source.set(2, 1, half(0.1f), half(0.6f), half(0.2f), half(0.6f));
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        double strength, spread;
        bool keep, filterObject;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"grown", 50, 3, false, false, 14, 12},
        {"kept", 80, 2, true, false, 8, 6},
        {"in a filter object: kept as with サイズ固定", 80, 2, false, true, 8, 6},
        {"strength 0 leaves the object, grown", 0, 3, false, false, 14, 12},
        {"radius 0", 100, 0, false, false, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.strength, c.spread, c.keep, c.filterObject);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(
            imagesMatch(out, reference(source, c.strength, int(c.spread), c.keep || c.filterObject), tolerance));
    }
}

// A script may give 強さ any number: one that is no number lays no copy over the object, as 0 does, and an
// infinite one acts as the nearer end of the range, so that no NaN reaches the image.
TEST(DiffusionFilterTest, AStrengthThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    Image source = ShaderTest::filledImage(8, 6, {0, 0, 0, 0});
    for (std::uint32_t y = 1; y < 5; ++y)
        for (std::uint32_t x = 2; x < 6; ++x) source.set(x, y, half(0.8f), half(0.3f), half(0.1f), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(DiffusionFilter&)> prepare = [](DiffusionFilter& filter) { filter.spread.setValue(3, 0); };
    FilterTest::expectMovedValuesActAs<DiffusionFilter>(
        source, &DiffusionFilter::strength,
        {{nan, 0}, {inf, 100}, {-inf, 0}, {250, 100}, {1e300, 100}, {-5, 0}, {-1e300, 0}}, prepare,
        GpuTest::kHalfRelative);
}

// An object with nothing to draw (an image of no size): the diffusion hands the empty image
// back rather than failing the object over a texture of no width.
TEST(DiffusionFilterTest, AnEmptyImagePassesThrough) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "サイズ固定" : "grown");
        auto filter = FilterTest::instance<DiffusionFilter>();
        ASSERT_TRUE(filter);
        filter->keepSize.value = keep ? 1 : 0;
        FilterTest::expectEmptyImagePassesThrough(*filter);
    }
}

}  // namespace
