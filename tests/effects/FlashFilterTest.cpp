// 閃光 through the registered class: the object's radial blur (on the registered 放射ブラー) scaled, tinted
// and combined in front of, behind or without the object, against a CPU model; the centre correction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "LightReference.h"
#include "effect/OutputView.h"
#include "effects/FilterFixture.h"
#include "effects/FlashFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::FlashFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

struct Flash {
    double strength = 100, x = 0, y = 0;
    int mode = 0;
    std::optional<std::uint32_t> colour = std::nullopt;
    bool keep = true;
};

// The radial blur at 75 % (k = 4) with its extent; (left, top) is the input's corner in the result.
Image radial(const Image& in, float x, float y, bool keep, int& left, int& top) {
    const float w = float(in.width), h = float(in.height), cx = 0.5f * w + x, cy = 0.5f * h + y, k = 4;
    left = std::min(int(std::trunc(cx - k * cx - 0.5f)), 0);
    top = std::min(int(std::trunc(cy - k * cy - 0.5f)), 0);
    int right = std::max(int(in.width), int(std::trunc(cx - (cx - w) * k + 0.5f)));
    int bottom = std::max(int(in.height), int(std::trunc(cy - (cy - h) * k + 0.5f)));
    const int dx = std::min(std::max(-left, right - int(in.width)), int(in.width));
    const int dy = std::min(std::max(-top, bottom - int(in.height)), int(in.height));
    const int n = std::max(int(std::hypot(double(dx), double(dy))), 10);
    const float step = 0.75f / float(n);
    if (keep) {
        left = top = 0;
        right = int(in.width);
        bottom = int(in.height);
    }
    Image out(std::uint32_t(right - left), std::uint32_t(bottom - top));
    for (std::uint32_t qy = 0; qy < out.height; ++qy) {
        for (std::uint32_t qx = 0; qx < out.width; ++qx) {
            const float px = float(qx) + 0.5f + float(left), py = float(qy) + 0.5f + float(top);
            const float sx = (cx - px) * step, sy = (cy - py) * step;
            Px sum{};
            for (int i = 0; i < n; ++i)
                sum = ShaderTest::add(sum, ShaderTest::pixel(in, int(std::floor(px + float(i) * sx)),
                                                             int(std::floor(py + float(i) * sy))));
            sum = ShaderTest::scale(sum, 1.0f / float(n));
            out.set(qx, qy, sum[0], sum[1], sum[2], sum[3]);
        }
    }
    return out;
}

Image reference(const Image& in, const Flash& f) {
    int left = 0, top = 0;
    Image out = radial(in, float(f.x), float(f.y), f.keep, left, top);
    if (f.colour) {
        const std::uint32_t c = *f.colour;
        LightTest::tint(out, {float(c >> 16 & 255) / 255, float(c >> 8 & 255) / 255, float(c & 255) / 255, 1});
    }
    const float s = float(f.strength * 0.01);
    if (s < 1)
        for (float& v : out.pixels) v *= s;
    if (f.mode == 0) LightTest::placeAt(in, out, left, top, 13);
    if (f.mode == 1) LightTest::placeAt(in, out, left, top, 0);
    return LightTest::rounded(out);
}

Image run(const Image& source, const Flash& f, Render::RenderSection& section) {
    auto filter = FilterTest::instance<FlashFilter>();
    filter->strength.setValue(f.strength, 0);
    filter->x.setValue(f.x, 0);
    filter->y.setValue(f.y, 0);
    filter->composite.value = f.mode;
    if (f.colour) {
        filter->lightColor.setRgb(*f.colour);
        filter->lightColor.noColor = 0;
    }
    filter->keepSize.value = f.keep ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

Image scene() {
    Image image = ShaderTest::filledImage(10, 8, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 6; ++y)
        for (std::uint32_t x = 3; x < 7; ++x) image.set(x, y, half(0.9f), half(0.5f), half(0.2f), 1);
    return image;
}

TEST(FlashFilterTest, TheRadialLightLiesInFrontOfBehindOrWithoutTheObject) {
    const Image source = scene();
    // One sample of a path may fall on the other side of a texel edge on the GPU.
    const Tolerance tolerance = Tolerance::absolute(1.05f / 10, 0.01f);
    struct Case {
        const char* name;
        Flash f;
    };
    const Case cases[] = {
        {"in front", {}},
        {"behind, half strength", {.strength = 50, .mode = 1}},
        {"light only, tinted, off centre", {.x = 2, .y = -1, .mode = 2, .colour = 0x40ff80}},
        {"grown", {.strength = 80, .keep = false}},
        {"grown about a moved centre", {.x = 3, .mode = 1, .keep = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::RenderSection section;
        EXPECT_TRUE(imagesMatch(run(source, c.f, section), reference(source, c.f), tolerance));
    }
    // In a filter object the frame keeps its size, as with サイズ固定.
    Render::RenderSection filterObject;
    filterObject.filterObjectMode = 1;
    const Image framed = run(source, {.strength = 80, .keep = false}, filterObject);
    EXPECT_EQ(framed.width, source.width);
    EXPECT_EQ(framed.height, source.height);
    EXPECT_TRUE(imagesMatch(framed, reference(source, {.strength = 80, .keep = true}), tolerance));
    // In front, the object's colour is added to the light; light only, it is not.
    Render::RenderSection front, alone;
    EXPECT_GT(run(source, {}, front).at(5, 4)[0], run(source, {.mode = 2}, alone).at(5, 4)[0] + 0.5f);
}

TEST(FlashFilterTest, GrowingAboutAMovedCentreCorrectsTheObjectCentre) {
    const Image source = scene();
    Render::RenderSection section;
    section.view.values[Effect::OutputView::kCenterX] = 1;
    const Image out = run(source, {.x = 3, .keep = false}, section);
    // cx = 8, left = trunc(8 − 32 − 0.5) = −24, right = max(10, trunc(8 + 8 + 0.5)) = 16: 40 wide; the
    // centre moves by −0.5 × ((16 − 10) − 24) = 9.
    EXPECT_EQ(out.width, 40u);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 10);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterY], 0);
}

// An object too wide for its light to grow four times in the largest image (12000 pixels: −18000 to
// 30000) keeps all of itself: the light is cut beyond it, the object lies at the result's right edge,
// and the centre moves by −0.5 × ((12000 − 12000) − 4384) to keep it in place.
TEST(FlashFilterTest, AnObjectTooWideForItsGrownLightIsKeptWhole) {
    Render::RenderSection section;
    const Image out = run(ShaderTest::filledImage(12000, 1, {1, 1, 1, 1}), {.mode = 1, .keep = false}, section);
    ASSERT_EQ(out.width, Media::ResourceBuffer::kMaxSize);
    ASSERT_EQ(out.height, 5u);
    for (const std::uint32_t x : {4384u, 10000u, 16383u}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(out.at(x, 2)[0], 1.0f);
        EXPECT_EQ(out.at(x, 2)[3], 1.0f);
    }
    EXPECT_LT(out.at(4383, 2)[3], 1.0f);  // the light alone before it
    EXPECT_GT(out.at(4383, 2)[3], 0.0f);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 2192);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterY], 0);
}

// A script may give 強さ any number: one that is no number radiates as 0 does (no longer as 100) and an
// infinite one as the nearer end of the range, so that no NaN reaches the image.
TEST(FlashFilterTest, AStrengthThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    FilterTest::expectMovedValuesActAs<FlashFilter>(scene(), &FlashFilter::strength,
                                                    {{nan, 0}, {inf, 100}, {-inf, 0}, {-5, 0}, {-1e300, 0}}, nullptr,
                                                    GpuTest::kHalfRelative);
}

// An object with nothing to draw (an image of no size): the flash hands the empty image back,
// in every mode, tinted and scaled, and without moving the object's centre, rather than failing the object over a
// texture of no width.
TEST(FlashFilterTest, AnEmptyImagePassesThrough) {
    for (const std::int32_t mode : {0, 1, 2}) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "合成モード " << mode << (keep ? " サイズ固定" : " grown"));
            auto filter = FilterTest::instance<FlashFilter>();
            ASSERT_TRUE(filter);
            filter->composite.value = mode;
            filter->keepSize.value = keep ? 1 : 0;
            filter->x.setValue(40, 0);
            // Tinted and scaled, so that every pass of the light is skipped.
            filter->lightColor.setRgb(0xff8000);
            filter->lightColor.noColor = 0;
            filter->strength.setValue(50, 0);
            Render::RenderSection section;
            section.view.values[Effect::OutputView::kCenterX] = 3;
            FilterTest::expectEmptyImagePassesThrough(*filter, section);
            EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
        }
    }
}

}  // namespace
