// 斜めクリッピング through the registered class: the kept side and the bands against a CPU reference of
// the soft edge, the cut's placement, and the routine on the prototype as the straight wipes call it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/LineClipFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::LineClipFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

const Image kSource = ShaderTest::filledImage(16, 12, {0.5f, 0.25f, 1, 1});

struct Line {
    double angle = 0, width = 0, blur = 1, x = 0, y = 0;
};

float ease(float s) { return s * s * (3 - 2 * s); }

// The source multiplied by the cut's alpha at every pixel centre.
Image reference(const Line& l, const Image& source = kSource) {
    const float a = float(l.angle) * 0.017453292f;
    const float dx = std::sin(a), dy = -std::cos(a), length = float(l.blur) + 1, range = float(l.width) * 0.5f;
    Image out = source;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const float qx = float(x) + 0.5f - (float(source.width) / 2 + float(l.x));
            const float qy = float(y) + 0.5f - (float(source.height) / 2 + float(l.y));
            const float d = qx * dx + qy * dy;
            const float sigma = range > 0 ? 1.0f : -1.0f;
            const float s = l.width == 0 ? std::clamp((d + length / 2) / length, 0.0f, 1.0f)
                                         : std::clamp((range - sigma * std::fabs(d)) / length, 0.0f, 1.0f);
            float* p = out.at(x, y);
            for (int c = 0; c < 4; ++c) p[c] = half(p[c] * ease(s));
        }
    }
    return out;
}

Image run(const Line& l) {
    auto filter = FilterTest::instance<LineClipFilter>();
    filter->angle.setValue(l.angle, 0);
    filter->width.setValue(l.width, 0);
    filter->blur.setValue(l.blur, 0);
    filter->centerX.setValue(l.x, 0);
    filter->centerY.setValue(l.y, 0);
    return FilterTest::filter(*filter, kSource);
}

TEST(LineClipFilterTest, CutsAlongTheLineOrAroundIt) {
    const std::vector<std::pair<const char*, Line>> cases = {
        {"角度 0 keeps the upper half", {}},
        {"a wider soft edge", {.blur = 5}},
        {"角度 90 keeps the right side", {.angle = 90}},
        {"a slanted line through a moved centre", {.angle = 30, .blur = 3, .x = 2.5, .y = -1}},
        {"幅 6 keeps a band", {.width = 6}},
        {"幅 -6 removes it", {.width = -6, .blur = 2}},
        {"a slanted band", {.angle = -45, .width = 8, .blur = 0}},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(imagesMatch(run(line), reference(line), kHalfAbsolute));
    }
    const Image cut = run({});
    EXPECT_EQ(cut.at(3, 0)[3], 1.0f);
    EXPECT_EQ(cut.at(3, 11)[3], 0.0f);
    const Image band = run({.width = 6});
    EXPECT_EQ(band.at(3, 6)[3], 1.0f);
    EXPECT_EQ(band.at(3, 0)[3], 0.0f);
    const Image gap = run({.width = -6});
    EXPECT_EQ(gap.at(3, 6)[3], 0.0f);
    EXPECT_EQ(gap.at(3, 0)[3], 1.0f);
}

// A track-bar script may give ぼかし below its range: the cut is then as sharp as at 0, not turned round.
TEST(LineClipFilterTest, BlurBelowZeroCutsSharply) {
    static const FilterTest::FixedMovement below(-3);
    for (const Line& line : {Line{.blur = 0}, Line{.width = 6, .blur = 0}, Line{.width = -6, .blur = 0}}) {
        SCOPED_TRACE(line.width);
        auto filter = FilterTest::instance<LineClipFilter>();
        filter->width.setValue(line.width, 0);
        filter->blur.assignMovement(below);
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, kSource), reference(line), kHalfAbsolute));
    }
}

// A track-bar script may give the centre or the angle any number: one that is no number counts 0, an
// infinite centre (or one beyond a float) lies far off to its side, and an angle beyond the item's range
// turns the line as far as it says, modulo a full turn; none of them puts NaN into the image.
TEST(LineClipFilterTest, MovedCentresAndAnglesBeyondAnyImageStayNumbers) {
    const auto slanted = [](LineClipFilter& f) { f.angle.setValue(30, 0); };
    const double far = 5000;
    for (Effect::EffectItemNumber LineClipFilter::*item : {&LineClipFilter::centerX, &LineClipFilter::centerY}) {
        FilterTest::expectMovedValuesActAs<LineClipFilter>(
            kSource, item, {{std::nan(""), 0}, {HUGE_VAL, far}, {-HUGE_VAL, -far}, {1.0e300, far}, {-1.0e300, -far}},
            slanted, kHalfAbsolute);
    }
    const auto band = [](LineClipFilter& f) { f.width.setValue(6, 0); };
    FilterTest::expectMovedValuesActAs<LineClipFilter>(
        kSource, &LineClipFilter::angle,
        {{std::nan(""), 0}, {1.0e40, std::fmod(1.0e40, 360.0)}, {3690, 90}, {-3690, -90}}, band, kHalfAbsolute);
}

// The horizontal wipe at ratio 0.5: angle -90, no band, the centre at (ratio - 0.5) x width.
TEST(LineClipFilterTest, WipeRoutineSplitsAtTheCentreAtHalfProgress) {
    auto image = MediaTest::makeBuffer(kSource);
    FilterTest::prototype<LineClipFilter>().execute(image, -90, 0, (0.5f - 0.5f) * 16, 0, 0);
    const Image out = MediaTest::readImage(*image);
    EXPECT_TRUE(imagesMatch(out, reference({.angle = -90, .blur = 0}), kHalfAbsolute));
    EXPECT_EQ(out.at(7, 5)[3], 1.0f);
    EXPECT_EQ(out.at(8, 5)[3], 0.0f);
}

}  // namespace
