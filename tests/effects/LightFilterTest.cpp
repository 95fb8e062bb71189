// ライト through the registered class: inner, outer and back light against a CPU model of the box passes
// and their blends, the split by 比率, the far ends of 強さ and 拡散, an image near the largest side, and the
// identity at 強さ 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "effect/OutputView.h"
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
        // The grown image: r on every side, or as far as a side can grow up to the largest image, alike at
        // both ends; each pixel's light is the box round its place in the input.
        const auto growth = [r](int side) {
            return (std::min(side + 2 * r, int(Media::ResourceBuffer::kMaxSize)) - side) / 2;
        };
        const int gx = growth(w), gy = growth(h);
        // The input's alpha summed over [0, x) × [0, y).
        std::vector<double> area(std::size_t(w + 1) * std::size_t(h + 1), 0.0);
        const auto sat = [&](int x, int y) -> double& {
            return area[std::size_t(y) * std::size_t(w + 1) + std::size_t(x)];
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sat(x + 1, y + 1) =
                    in.at(std::uint32_t(x), std::uint32_t(y))[3] + sat(x, y + 1) + sat(x + 1, y) - sat(x, y);
        const Image object = out;
        Image grown(std::uint32_t(w + 2 * gx), std::uint32_t(h + 2 * gy));
        for (int y = 0; y < h + 2 * gy; ++y) {
            for (int x = 0; x < w + 2 * gx; ++x) {
                const int x0 = std::clamp(x - gx - r, 0, w), x1 = std::clamp(x - gx + r + 1, 0, w);
                const int y0 = std::clamp(y - gy - r, 0, h), y1 = std::clamp(y - gy + r + 1, 0, h);
                const auto sum = float(sat(x1, y1) - sat(x0, y1) - sat(x1, y0) + sat(x0, y0));
                const float light = outer * box * box * sum;
                const Px s = ShaderTest::pixel(object, x - gx, y - gy);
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

// An image that the outer light would grow past the largest side grows only as far as that side allows,
// alike at both ends, so that the object stays in the middle of its light and of the image (an odd remainder
// leaves the extra pixel out); the other side grows by the whole spread. The direct boxes and the running
// sums alike.
TEST(LightFilterTest, AnImageNearTheLargestSideKeepsTheObjectInTheMiddleOfItsLight) {
    constexpr std::uint32_t most = Media::ResourceBuffer::kMaxSize;
    struct Case {
        const char* name;
        std::uint32_t w, h;
        Params p;
        std::uint32_t grownW, grownH;
    };
    const Case cases[] = {
        {"wide, direct boxes, both lights", most - 4, 3, {100, 4, 0, false, 0xff8000}, most, 11},
        {"tall, running sums, outside only", 5, most - 5, {150, 30, 100, false, 0x40c0ff}, 65, most - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image source = FilterTest::texturedImage(c.w, c.h);
        const Image out = run(source, c.p);
        EXPECT_EQ(out.width, c.grownW);
        EXPECT_EQ(out.height, c.grownH);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.p), FilterTest::kDirectForm));
    }
}

// The far ends of 強さ and 拡散 on an opaque square, where each box's sum has a closed form: the count of
// the square's pixels within r of a pixel on each axis (the back light counts the transparent ones, the
// rows above and below the image among them). The outer light's corners show where the grown image starts.
TEST(LightFilterTest, TheFarthestSpreadAndStrongestLightFollowTheBoxes) {
    constexpr int side = 50, r = 500;
    constexpr float object[3] = {0.2f, 0.3f, 0.1f}, colour[3] = {1, 128.0f / 255, 0};
    const Image source = ShaderTest::filledImage(side, side, {object[0], object[1], object[2], 1});
    // The pixels of [0, side) within r of t.
    const auto near = [](int t) { return float(std::min(t + r, side - 1) - std::max(t - r, 0) + 1); };
    const float box = 1.0f / (2 * r + 1);
    enum Light { kOuter, kInner, kBack };
    struct Case {
        const char* name;
        double ratio;
        bool back;
        Light light;
    };
    const Case cases[] = {
        {"outside only", 100, false, kOuter},
        {"inside only, halved", -100, false, kInner},
        {"back light", -100, true, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int grows = c.light == kOuter ? r : 0;
        Image expected(std::uint32_t(side + 2 * grows), std::uint32_t(side + 2 * grows));
        for (int y = 0; y < int(expected.height); ++y) {
            for (int x = 0; x < int(expected.width); ++x) {
                const float sum = c.light == kOuter   ? 3 * near(x - r) * near(y - r)
                                  : c.light == kInner ? 1.5f * near(x) * near(y)
                                                      : 3 * near(x) * float(2 * r + 1 - side);
                const float light = sum * box * box;
                const bool inside = x >= grows && x < grows + side && y >= grows && y < grows + side;
                Px v;
                for (std::size_t k = 0; k < 3; ++k)
                    v[k] = !inside ? colour[k] * light : object[k] + (grows ? 0 : colour[k] * light);
                v[3] = inside ? 1 : light;
                expected.set(std::uint32_t(x), std::uint32_t(y), half(v[0]), half(v[1]), half(v[2]), half(v[3]));
            }
        }
        EXPECT_TRUE(imagesMatch(run(source, {300, double(r), c.ratio, c.back, 0xff8000}), expected,
                                GpuTest::Tolerance::absolute(2.0f / 1024, 0.5f / 1024)));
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

// An object with nothing to draw (an image of no size): the filter hands it back
// unchanged rather than failing the object over a texture of no width.
TEST(LightFilterTest, AnEmptyImagePassesThrough) {
    for (const double ratio : {-100.0, 0.0, 100.0}) {
        SCOPED_TRACE(ratio);
        auto filter = FilterTest::instance<LightFilter>();
        ASSERT_TRUE(filter);
        filter->ratio.setValue(ratio, 0);
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

// ライト on an object of a scene, drawn by the render service: the object stays where it was and its
// outer light shows round it (the image grown by 拡散 on every side); inside only, the image keeps its size.
class LightFilterScene : public DrawTest::Drawing {};

TEST_F(LightFilterScene, TheObjectStaysInTheMiddleOfItsLight) {
    const Image object = DrawTest::checker(8, 8);
    struct Case {
        const char* name;
        Params p;
        int left, top;
    };
    const Case cases[] = {
        {"outside only", {100, 2, 100, false, 0xff0000}, 26, 12},
        {"inside only", {100, 2, -100, false, 0x00ff00}, 28, 14},
        {"back light on both sides", {150, 1, 0, true, 0x4080ff}, 27, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto light = std::dynamic_pointer_cast<LightFilter>(make(LightFilter::registryName));
        ASSERT_TRUE(light);
        light->strength.setValue(c.p.strength, 0);
        light->spread.setValue(c.p.spread, 0);
        light->ratio.setValue(c.p.ratio, 0);
        light->backLight.value = c.p.back ? 1 : 0;
        light->color.setRgb(c.p.rgb);
        addObject(0, object, L"標準描画", {light});
        const Image lit = reference(object, c.p);
        EXPECT_TRUE(imagesMatch(renderFrame(), DrawTest::placedOver(backgroundImage(), lit, c.left, c.top),
                                GpuTest::kHalfRelative));
    }
}

}  // namespace
