// ルミナンスキー through the registered class: each of the six modes on a luminance ramp, a zero 輝度範囲
// as a hard threshold (a pixel exactly on it transparent, nothing undefined reaching the image), and the
// almost transparent pixel copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/FilterFixture.h"
#include "effects/LuminanceKeyFilter.h"

namespace {

using FilterTest::Image;

// Greys 0, 0.25, 0.5, 0.75, 1 and an almost transparent pixel.
const Image kRamp = ShaderTest::makeImage(6, 1,
                                          {{0, 0, 0, 1},
                                           {0.25f, 0.25f, 0.25f, 1},
                                           {0.5f, 0.5f, 0.5f, 1},
                                           {0.75f, 0.75f, 0.75f, 1},
                                           {1, 1, 1, 1},
                                           {0.0002f, 0.0002f, 0.0002f, 0.0005f}});

Image keyed(const std::vector<float>& factors) {
    Image out = kRamp;
    for (std::uint32_t x = 0; x < 5; ++x) {
        float* p = out.at(x, 0);
        out.set(x, 0, p[0] * factors[x], p[1] * factors[x], p[2] * factors[x], p[3] * factors[x]);
    }
    return out;
}

Image run(int mode, double reference, double range) {
    auto filter = FilterTest::instance<Effect::LuminanceKeyFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->mode.value = mode;
    filter->reference.setValue(reference, 0);
    filter->range.setValue(range, 0);
    return FilterTest::filter(*filter, kRamp);
}

TEST(LuminanceKeyFilterTest, EachModeOnARamp) {
    struct Case {
        const char* name;
        int mode;
        double reference, range;  // 0..4096 levels: 2048 is 0.5, 1024 a quarter
        std::vector<float> factors;
    };
    const std::vector<Case> cases = {
        {"暗い部分を透過", 0, 2048, 1024, {0, 0, 1, 1, 1}},
        {"暗い部分を透過, a long ramp", 0, 2048, 4096, {0.5f, 0.75f, 1, 1, 1}},
        {"明るい部分を透過", 1, 2048, 2048, {1, 1, 1, 0.5f, 0}},
        {"明暗部分を透過", 2, 2048, 2048, {0, 0.5f, 1, 0.5f, 0}},
        {"明暗部分を透過(補間無し)", 3, 2048, 1536, {0, 1, 1, 1, 0}},
        {"基準部分を透過", 4, 2048, 2048, {1, 0.5f, 0, 0.5f, 1}},
        {"基準部分を透過(補間無し)", 5, 2048, 1000, {1, 1, 0, 1, 1}},
        {"an unknown mode clears", 9, 2048, 1024, {0, 0, 0, 0, 0}},
        // Zero ranges, the threshold at black: black lies exactly on it and is transparent; the sign of
        // the difference decides elsewhere.
        {"輝度範囲 0, dark part", 0, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0, bright part", 1, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, both parts", 2, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, both parts without interpolation", 3, 0, 0, {0, 0, 0, 0, 0}},
        {"輝度範囲 0, reference part", 4, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0, reference part without interpolation", 5, 0, 0, {0, 1, 1, 1, 1}},
        {"輝度範囲 0 at a grey threshold", 0, 1536, 0, {0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = run(c.mode, c.reference, c.range);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, keyed(c.factors), ShaderTest::kHalfAbsolute));
        for (float v : result.pixels) EXPECT_FALSE(std::isnan(v));
    }
}

}  // namespace
