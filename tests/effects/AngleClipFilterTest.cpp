// 扇クリッピング through the registered class: the removed fan by quadrant, the narrow and wide shapes
// against a CPU reference of their soft edges, the centred and negative ranges, and the ranges that
// change nothing or everything.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "effects/AngleClipFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::AngleClipFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

const Image kSource = ShaderTest::filledImage(20, 16, {0.5f, 0.25f, 1, 1});

struct Fan {
    double base = 0, range = 90, blur = 1, x = 0, y = 0;
    bool centred = false;
};

float ease(float s) { return s * s * (3 - 2 * s); }

Image reference(const Fan& f) {
    float a = float(f.base), r = float(f.range);
    if (f.centred) a = (r < 0 ? a + 180 : a) - r / 2;
    if (r < 0) a += r, r = -r;
    const float k = 0.017453292f, hb = (float(f.blur) + 1) * 0.5f;
    const float s = a * k, e = (a + r + 180) * k, l = ((2 * a + r) / 2 - 90) * k;
    const float limit = (std::max(0.0f, 90 - std::fabs(r - 180)) / 45 + 0.5f * std::sin(r / 2 * k) + 1) * hb;
    Image out = kSource;
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const float qx = float(x) + 0.5f - (float(out.width) / 2 + float(f.x));
            const float qy = float(y) + 0.5f - (float(out.height) / 2 + float(f.y));
            const float dS = -std::sin(s) * qx + std::cos(s) * qy, dE = -std::sin(e) * qx + std::cos(e) * qy;
            const float dL = -std::sin(l) * qx + std::cos(l) * qy;
            float alpha;
            if (r < 180) {
                const float u = ease(std::clamp((hb - std::max(dE, dS)) / (2 * hb), 0.0f, 1.0f));
                alpha = 1 - u * ease(std::clamp((limit - dL) / limit, 0.0f, 1.0f));
            } else {
                const float u = ease(std::clamp((std::min(dE, dS) + hb) / (2 * hb), 0.0f, 1.0f));
                alpha = u * ease(std::clamp((dL + limit) / limit, 0.0f, 1.0f));
            }
            float* p = out.at(x, y);
            for (int c = 0; c < 4; ++c) p[c] = half(p[c] * alpha);
        }
    }
    return out;
}

Image run(const Fan& f) {
    auto filter = FilterTest::instance<AngleClipFilter>();
    filter->baseAngle.setValue(f.base, 0);
    filter->rangeAngle.setValue(f.range, 0);
    filter->blur.setValue(f.blur, 0);
    filter->centerX.setValue(f.x, 0);
    filter->centerY.setValue(f.y, 0);
    filter->centred.value = f.centred ? 1 : 0;
    return FilterTest::filter(*filter, kSource);
}

// Alpha far inside each quadrant around the image centre: upper left, upper right, lower left, lower right.
std::array<float, 4> quadrants(const Image& image) {
    return {image.at(3, 2)[3], image.at(16, 2)[3], image.at(3, 13)[3], image.at(16, 13)[3]};
}

TEST(AngleClipFilterTest, RemovesTheFanBetweenItsEdges) {
    struct Case {
        const char* name;
        Fan fan;
        std::array<float, 4> quadrants;
    };
    const std::vector<Case> cases = {
        {"基準角 0 範囲角 90 removes the upper left", {}, {0, 1, 1, 1}},
        {"基準角 90 turns it clockwise to the upper right", {.base = 90}, {1, 0, 1, 1}},
        {"a negative range runs the other way", {.base = 90, .range = -90}, {0, 1, 1, 1}},
        {"範囲角 270 keeps only the lower left", {.range = 270, .blur = 2}, {0, 0, 1, 0}},
        {"範囲角 180, a half turn, is a wide fan", {.range = 180, .blur = 4}, {0, 0, 1, 1}},
        {"a wide fan about a moved centre", {.base = 30, .range = 200, .blur = 3, .x = -1.5, .y = 2}, {0, 0, 1, 0}},
        {"a narrow soft fan", {.base = 10, .range = 60, .blur = 2, .x = -2}, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(c.fan);
        EXPECT_TRUE(imagesMatch(out, reference(c.fan), kHalfAbsolute));
        const std::array<float, 4> q = quadrants(out);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.quadrants[i], 2.0f / 1024) << "quadrant " << i;
    }
}

TEST(AngleClipFilterTest, CentredFanLiesAroundTheReference) {
    // 基準角 0 points to the left: centred, the removed fan spans the left side, above and below.
    const Fan fan{.range = 90, .centred = true};
    const Image out = run(fan);
    EXPECT_TRUE(imagesMatch(out, reference(fan), kHalfAbsolute));
    EXPECT_EQ(out.at(1, 8)[3], 0.0f);   // left of the centre
    EXPECT_EQ(out.at(10, 1)[3], 1.0f);  // above it
    EXPECT_EQ(out.at(18, 8)[3], 1.0f);  // right of it
    // A negative centred range turns the fan round to the opposite side.
    const Fan opposite{.range = -90, .centred = true};
    const Image turned = run(opposite);
    EXPECT_TRUE(imagesMatch(turned, reference(opposite), kHalfAbsolute));
    EXPECT_EQ(turned.at(1, 8)[3], 1.0f);
    EXPECT_EQ(turned.at(18, 8)[3], 0.0f);
}

// A track-bar script may give ぼかし below its range: the fan's edges are then as sharp as at 0.
TEST(AngleClipFilterTest, BlurBelowZeroCutsSharply) {
    static const FilterTest::FixedMovement below(-3);
    for (const Fan& fan : {Fan{.range = 90, .blur = 0}, Fan{.base = 30, .range = 200, .blur = 0}}) {
        SCOPED_TRACE(fan.range);
        auto filter = FilterTest::instance<AngleClipFilter>();
        filter->baseAngle.setValue(fan.base, 0);
        filter->rangeAngle.setValue(fan.range, 0);
        filter->blur.assignMovement(below);
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, kSource), reference(fan), kHalfAbsolute));
    }
}

TEST(AngleClipFilterTest, NoRangeKeepsAllAndAFullTurnClearsAll) {
    EXPECT_TRUE(imagesMatch(run({.range = 0}), kSource, kHalfAbsolute));
    for (double range : {360.0, -360.0}) {
        EXPECT_TRUE(imagesMatch(run({.range = range}), ShaderTest::filledImage(20, 16, {0, 0, 0, 0}), kHalfAbsolute));
    }
}

// A track-bar script may give any number: a centre or reference angle that is no number counts 0, an
// infinite centre (or one beyond a float) lies far off to its side, a reference angle beyond the item's
// range turns the fan as far as it says, modulo a full turn, and a range angle that is no number changes
// nothing; none of them puts NaN into the image.
TEST(AngleClipFilterTest, MovedValuesBeyondAnyImageStayNumbers) {
    // The fan's start edge is exactly horizontal at 基準角 0, so an apex far off along x gives the same
    // image at any distance; along y the end edge's float direction would move it by a fraction of a pixel.
    const double far = 5000;
    FilterTest::expectMovedValuesActAs<AngleClipFilter>(
        kSource, &AngleClipFilter::centerX,
        {{std::nan(""), 0}, {HUGE_VAL, far}, {-HUGE_VAL, -far}, {1.0e300, far}, {-1.0e300, -far}}, nullptr,
        kHalfAbsolute);
    FilterTest::expectMovedValuesActAs<AngleClipFilter>(kSource, &AngleClipFilter::centerY, {{std::nan(""), 0}, {3, 3}},
                                                        nullptr, kHalfAbsolute);
    for (const bool centred : {false, true}) {
        SCOPED_TRACE(centred);
        const auto prepare = [centred](AngleClipFilter& f) { f.centred.value = centred ? 1 : 0; };
        FilterTest::expectMovedValuesActAs<AngleClipFilter>(
            kSource, &AngleClipFilter::baseAngle,
            {{std::nan(""), 0}, {1.0e40, std::fmod(1.0e40, 360.0)}, {3690, 90}, {-3690, -90}, {HUGE_VAL, 3600}},
            prepare, kHalfAbsolute);
    }
    const auto sharp = [](AngleClipFilter& f) { f.baseAngle.setValue(30, 0); };
    FilterTest::expectMovedValuesActAs<AngleClipFilter>(
        kSource, &AngleClipFilter::rangeAngle, {{std::nan(""), 0}, {HUGE_VAL, 360}, {-1.0e300, -360}, {500, 360}},
        sharp, kHalfAbsolute);
}

}  // namespace
