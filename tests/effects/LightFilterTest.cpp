// ライト through the registered class: inner, outer and back light against a CPU model of the box passes
// and their blends, the split by 比率, and the identity at 強さ 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/LightFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::LightFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;
using ShaderTest::Px;

struct Params {
    double strength = 100, spread = 1, ratio = 0;
    bool back = false;
    std::uint32_t rgb = 0xffffff;
};

Image reference(const Image& in, const Params& p) {
    const float a = float(p.strength) * 0.01f, k = float(p.ratio) * 0.01f;
    float inner = a, outer = a;
    if (k > 0) inner = (1 - k) * a;
    if (k < 0) outer = (k + 1) * a;
    const int r = int(p.spread + 0.5);
    const float box = 1.0f / float(2 * r + 1);
    const float colour[3] = {float(p.rgb >> 16 & 255) / 255, float(p.rgb >> 8 & 255) / 255, float(p.rgb & 255) / 255};
    const int w = int(in.width), h = int(in.height);
    Image out = in;
    if (inner > 0) {
        if (!p.back) inner *= 0.5f;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int i = -r; i <= r; ++i) {
                    for (int j = -r; j <= r; ++j) {
                        const float cover = ShaderTest::pixel(in, x + i, y + j)[3];
                        // Outside the texture there is no light at all; inside, the box of (1 − a).
                        const bool inside = x + i >= 0 && x + i < w;
                        sum += p.back ? (inside ? 1 - cover : 0) : cover;
                    }
                }
                const float* o = in.at(std::uint32_t(x), std::uint32_t(y));
                const float light = inner * box * box * sum * o[3];
                out.set(std::uint32_t(x), std::uint32_t(y), o[0] + colour[0] * light, o[1] + colour[1] * light,
                        o[2] + colour[2] * light, o[3]);
            }
        }
    }
    if (outer > 0) {
        const Image object = out;
        Image grown(std::uint32_t(w + 2 * r), std::uint32_t(h + 2 * r));
        for (int y = 0; y < h + 2 * r; ++y) {
            for (int x = 0; x < w + 2 * r; ++x) {
                float sum = 0;
                for (int i = -2 * r; i <= 0; ++i)
                    for (int j = -2 * r; j <= 0; ++j) sum += ShaderTest::pixel(in, x + i, y + j)[3];
                const float light = outer * box * box * sum;
                const Px s = ShaderTest::pixel(object, x - r, y - r);
                Px v;
                for (int c = 0; c < 3; ++c) v[std::size_t(c)] = s[std::size_t(c)] + colour[c] * light * (1 - s[3]);
                v[3] = s[3] + light * (1 - s[3]);
                grown.set(std::uint32_t(x), std::uint32_t(y), half(v[0]), half(v[1]), half(v[2]), half(v[3]));
            }
        }
        return grown;
    }
    for (auto& px : out.pixels) px = half(px);
    return out;
}

Image run(const Image& source, const Params& p) {
    auto filter = FilterTest::instance<LightFilter>();
    filter->strength.setValue(p.strength, 0);
    filter->spread.setValue(p.spread, 0);
    filter->ratio.setValue(p.ratio, 0);
    filter->backLight.value = p.back ? 1 : 0;
    filter->color.setRgb(p.rgb);
    return FilterTest::filter(*filter, source);
}

// An opaque square with a half-transparent corner pixel on transparent ground.
Image scene() {
    Image image = ShaderTest::filledImage(8, 7, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 5; ++y)
        for (std::uint32_t x = 2; x < 6; ++x) image.set(x, y, half(0.2f), half(0.3f), half(0.1f), 1);
    image.set(6, 5, half(0.25f), 0, 0, half(0.5f));
    return image;
}

TEST(LightFilterTest, InnerOuterAndBackLightFollowTheBoxes) {
    const Image source = scene();
    const GpuTest::Tolerance tolerance = GpuTest::Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        Params p;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"both sides", {100, 1, 0, false, 0xffffff}, 10, 9},
        {"outside only: grows", {150, 2, 100, false, 0xff8000}, 12, 11},
        {"inside only: same size", {200, 1, -100, false, 0x40c0ff}, 8, 7},
        {"back light inside", {100, 2, -100, true, 0xffffff}, 8, 7},
        {"back light both sides", {80, 1, -30, true, 0x00ff00}, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.p);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.p), tolerance));
    }
}

// From a spread of LightFilter::kRunningSumRadius on, the boxes are differences of running sums; the
// direct boxes of the CPU model stay the reference, on an image with detail and varying alpha everywhere.
TEST(LightFilterTest, WideSpreadsFollowTheDirectBoxes) {
    const Image source = FilterTest::texturedImage(40, 30);
    const int first = LightFilter::kRunningSumRadius;
    struct Case {
        const char* name;
        Params p;
    };
    const Case cases[] = {
        {"both sides at the first running-sum radius", {100, double(first), 0, false, 0xffffff}},
        {"outside only", {150, 40, 100, false, 0xff8000}},
        {"inside only", {200, 33, -100, false, 0x40c0ff}},
        {"back light both sides", {80, 30, -30, true, 0x00ff00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(imagesMatch(run(source, c.p), reference(source, c.p), FilterTest::kDirectForm));
    }
}

TEST(LightFilterTest, SpreadZeroAddsHalfTheColourInsideAndHidesTheOuterLight) {
    const Image opaque = ShaderTest::filledImage(4, 3, {0.2f, 0.3f, 0.1f, 1});
    const Image out = run(opaque, {100, 0, 0, false, 0xff8000});
    ASSERT_EQ(out.width, 4u);
    const float* p = out.at(1, 1);
    EXPECT_NEAR(p[0], 0.2f + 0.5f, 2e-3f);
    EXPECT_NEAR(p[1], 0.3f + 0.5f * 128 / 255, 2e-3f);
    EXPECT_NEAR(p[2], 0.1f, 2e-3f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
}

// A script may move 強さ past any float: it lights at least as the range's end does, and no pixel of the
// image, lit or not, becomes infinite or no number (an infinite strength times an empty box).
TEST(LightFilterTest, AStrengthPastAnyFloatStaysANumber) {
    const Image source = scene();
    for (const double ratio : {0.0, 100.0, -100.0}) {
        SCOPED_TRACE(ratio);
        auto filter = FilterTest::instance<LightFilter>();
        filter->spread.setValue(2, 0);
        filter->ratio.setValue(ratio, 0);
        const FilterTest::FixedMovement script(1e300);
        filter->strength.assignMovement(script);
        FilterTest::expectFiniteAndAtLeast(FilterTest::filter(*filter, source), run(source, {300, 2, ratio}));
    }
}

TEST(LightFilterTest, StrengthZeroLeavesTheImage) {
    const Image source = scene();
    const Image out = run(source, {0, 25, 0, false, 0xffffff});
    EXPECT_TRUE(imagesMatch(out, source, kHalfAbsolute));
}

}  // namespace
