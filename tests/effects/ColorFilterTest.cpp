// 色調補正's pass (effects/ColorFilter.hlsl, embedded by the build) on tiny images through the pixel
// harness: constants filled from the item values as the effect fills them, one row per case, each
// compared with the expected image.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "effectShaders.h"
#include "effects/ColorFilter.h"
#include "effects/FilterFixture.h"
#include "media/ConstantBufferCommon.h"
#include "media/ShaderSetFixture.h"

namespace {

using namespace ShaderTest;
using MediaTest::makeBuffer;
using MediaTest::readImage;

// The item values, as the setting window shows them.
struct Items {
    double brightness = 100, contrast = 100, hue = 0, luminance = 100, saturation = 100;
    bool saturate = true;
};

Effect::ColorFilter::Constants constantsOf(const Items& items) {
    Effect::ColorFilter::Constants c;
    c.contrast = float(items.contrast * 0.01);
    c.brightness = float((items.brightness * 0.01 - 1.5) * c.contrast + 0.5);
    c.hue = float(items.hue * 0.017453292);
    c.luminance = float(items.luminance * 0.01);
    c.chroma = float(items.saturation * 0.01);
    c.processSaturate = items.saturate ? 1 : 0;
    c.processYUV = (c.hue != 0 || c.luminance != 1 || c.chroma != 1) ? 1 : 0;
    return c;
}

// Premultiplied: white, grey, a colour, a half-transparent colour, an almost and a fully transparent pixel.
const Image kSource = makeImage(3, 2,
                                {{1, 1, 1, 1},
                                 {0.5f, 0.5f, 0.5f, 1},
                                 {0.2f, 0.4f, 0.6f, 1},
                                 {0.25f, 0.125f, 0.0625f, 0.5f},
                                 {0.0002f, 0, 0.0003f, 0.0005f},
                                 {0, 0, 0, 0}});

Image run(const Items& items, const Image& source = kSource) {
    const Platform::Gpu::EmbeddedShader* code =
        Effect::effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "ColorFilter.hlsl");
    EXPECT_NE(code, nullptr);
    if (!code) return {};
    MediaTest::direct3D();
    Media::PixelShader shader;
    shader.loadFromMemory(code->data(), code->size());
    const Effect::ColorFilter::Constants values = constantsOf(items);
    Media::ConstantBufferCommon constants;
    constants.create(&values, sizeof(values));
    auto input = makeBuffer(source);
    auto output = makeBuffer(filledImage(source.width, source.height, {0.25f, 0.5f, 0.75f, 1}));
    shader.draw(*output, *input, constants, nullptr);  // blending off
    return readImage(*output);
}

// Each visible pixel through f (un-premultiplied colour in, un-premultiplied colour out, alpha kept); the
// almost and fully transparent pixels stay as they are.
Image mapped(const std::function<Px(const Px&)>& f) {
    Image out = kSource;
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            float* p = out.at(x, y);
            if (p[3] < 0.001f) continue;
            const Px colour = f({p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]});
            out.set(x, y, colour[0] * p[3], colour[1] * p[3], colour[2] * p[3], p[3]);
        }
    }
    return out;
}

struct Case {
    const char* name;
    Items items;
    std::function<Image()> expected;
};

TEST(ColorFilterTest, PassComputesTheColourOfEachPixel) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const std::vector<Case> cases = {
        {"the defaults leave the image as it is", {}, [] { return kSource; }},
        {"輝度 0 and 彩度 0 turn every visible pixel black",
         {.luminance = 0, .saturation = 0},
         [] { return mapped([](const Px&) {
                  return Px{0, 0, 0, 1};
              }); }},
        // 明るさ 200: brightness 1 on contrast 1, so white becomes 2 and grey 1.5 unless clamped.
        {"飽和する off lets values above 1 through",
         {.brightness = 200, .saturate = false},
         [] { return mapped([](const Px& c) {
                  return Px{c[0] + 1, c[1] + 1, c[2] + 1, 1};
              }); }},
        {"飽和する on clamps them to 1",
         {.brightness = 200},
         [] { return mapped([](const Px&) {
                  return Px{1, 1, 1, 1};
              }); }},
        // コントラスト 200 spreads around 0.5: v -> 2v - 0.5.
        {"コントラスト spreads the values around a half",
         {.contrast = 200, .saturate = false},
         [] { return mapped([](const Px& c) {
                  return Px{2 * c[0] - 0.5f, 2 * c[1] - 0.5f, 2 * c[2] - 0.5f, 1};
              }); }},
        // 色相 180 negates the chroma; grey and white have none and keep their colour.
        {"色相 180 turns the chroma round",
         {.hue = 180, .saturate = false},
         [] {
             return mapped([](const Px& c) {
                 const float y = luminance(c);
                 const float u = -(-0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]);
                 const float v = -(0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]);
                 return Px{y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u, 1};
             });
         }},
        {"色相 360 is 色相 0", {.hue = 360}, [] { return run({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(imagesMatch(run(c.items), c.expected(), kHalfRelative));
    }
}

}  // namespace

// Through the registered class: the items read at the object's time, one pass, the almost transparent
// pixel kept as it was, and instances that share the class's shaders but not their values.
namespace {

Px hueTurned(const Px& c, float degrees) {
    const float h = degrees * 0.017453292f;
    const float y = luminance(c);
    const float u = -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2];
    const float v = 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2];
    const float u2 = u * std::cos(h) - v * std::sin(h), v2 = u * std::sin(h) + v * std::cos(h);
    return {std::clamp(y + 1.402f * v2, 0.0f, 1.0f), std::clamp(y - 0.344f * u2 - 0.714f * v2, 0.0f, 1.0f),
            std::clamp(y + 1.772f * u2, 0.0f, 1.0f), c[3]};
}

TEST(ColorFilterTest, TheRegisteredFilterTurnsRedAndKeepsAlmostTransparentPixels) {
    auto filter = FilterTest::instance<Effect::ColorFilter>();
    ASSERT_TRUE(filter);
    filter->hue.setValue(120, 0);
    const Image source = makeImage(2, 1, {{1, 0, 0, 1}, {0.0002f, 0, 0.0003f, 0.0005f}});
    const Image result = FilterTest::filter(*filter, source);
    Image expected = source;
    const Px red = hueTurned({1, 0, 0, 1}, 120);
    expected.set(0, 0, red[0], red[1], red[2], 1);
    EXPECT_TRUE(imagesMatch(result, expected, kHalfAbsolute));
    ASSERT_EQ(result.width, 2u);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(result.pixels[4 + c], source.pixels[4 + c]) << "channel " << c;
}

// The items as the registered class reads them, against the straight-colour formula worked out here:
// 明るさ shifts before コントラスト scales around a half, and 輝度 or 彩度 alone (色相 0) already take the
// colour through Y, U and V.
TEST(ColorFilterTest, TheRegisteredFilterConvertsItsItems) {
    struct Setting {
        const char* name;
        Items items;
        std::function<Px(const Px&)> colour;  // un-premultiplied, as mapped takes it
    };
    const auto yuvScaled = [](const Px& c, float y, float uv) {
        const float l = luminance(c) * y;
        const float u = (-0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]) * uv;
        const float v = (0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]) * uv;
        return Px{l + 1.402f * v, l - 0.344f * u - 0.714f * v, l + 1.772f * u, 1};
    };
    const Setting settings[] = {
        // (v + 0.4 - 0.5) x 0.6 + 0.5
        {"明るさ 140 with コントラスト 60",
         {.brightness = 140, .contrast = 60, .saturate = false},
         [](const Px& c) {
             return Px{(c[0] - 0.1f) * 0.6f + 0.5f, (c[1] - 0.1f) * 0.6f + 0.5f, (c[2] - 0.1f) * 0.6f + 0.5f, 1};
         }},
        {"輝度 50 alone", {.luminance = 50, .saturate = false}, [&](const Px& c) { return yuvScaled(c, 0.5f, 1); }},
        {"彩度 0 alone makes grey", {.saturation = 0}, [&](const Px& c) { return yuvScaled(c, 1, 0); }},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        auto filter = FilterTest::instance<Effect::ColorFilter>();
        ASSERT_TRUE(filter);
        filter->brightness.setValue(s.items.brightness, 0);
        filter->contrast.setValue(s.items.contrast, 0);
        filter->luminance.setValue(s.items.luminance, 0);
        filter->saturation.setValue(s.items.saturation, 0);
        filter->saturate.value = s.items.saturate ? 1 : 0;
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, kSource), mapped(s.colour), kHalfAbsolute));
    }
}

TEST(ColorFilterTest, TwoInstancesShareTheShadersButNotTheirValues) {
    auto dark = FilterTest::instance<Effect::ColorFilter>();
    auto bright = FilterTest::instance<Effect::ColorFilter>();
    ASSERT_TRUE(dark && bright);
    dark->brightness.setValue(50, 0);
    bright->brightness.setValue(150, 0);
    const Image grey = filledImage(1, 1, {0.5f, 0.5f, 0.5f, 1});
    // Interleaved: each call fills the shared constants from its own items.
    const Image first = FilterTest::filter(*dark, grey);
    const Image second = FilterTest::filter(*bright, grey);
    const Image third = FilterTest::filter(*dark, grey);
    EXPECT_TRUE(imagesMatch(first, filledImage(1, 1, {0, 0, 0, 1}), kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(second, filledImage(1, 1, {1, 1, 1, 1}), kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(third, first, kHalfAbsolute));
}

// A track script may give any item any number, also one past any float. 色相 turns modulo a full turn;
// a factor far past its range takes every channel as far as the image holds (to 0 or 1 with 飽和する, to
// the largest half float without it) and never to a value that is no number or infinite.
TEST(ColorFilterTest, MovedValuesPastAnyFloatStayNumbers) {
    using Effect::ColorFilter;
    FilterTest::expectMovedValuesActAs<ColorFilter>(kSource, &ColorFilter::hue,
                                                    {{1e300, 0}, {1e39, 352}, {-7e300, -56}}, nullptr, kHalfAbsolute);
    constexpr float kLargest = 65504;
    struct Moved {
        const char* name;
        Effect::EffectItemNumber ColorFilter::*item;
        double value;
        bool saturate;
        std::function<Px(const Px&)> colour;  // un-premultiplied, as mapped takes it
    };
    const auto spread = [](float v) { return v > 0.5f ? 1.0f : v < 0.5f ? 0.0f : 0.5f; };
    const Moved cases[] = {
        {"コントラスト 1e300 spreads every channel to 0 or 1 around a half", &ColorFilter::contrast, 1e300, true,
         [&](const Px& c) {
             return Px{spread(c[0]), spread(c[1]), spread(c[2]), 1};
         }},
        // Shifted by 1e5 - 1: the opaque pixels end at the largest half float, the half-transparent one not.
        {"明るさ 1e7 without 飽和する", &ColorFilter::brightness, 1e7, false,
         [&](const Px& c) {
             const float most = kLargest / c[3];
             return Px{std::min(most, c[0] + 99999), std::min(most, c[1] + 99999), std::min(most, c[2] + 99999), 1};
         }},
        {"明るさ 1e300 without 飽和する", &ColorFilter::brightness, 1e300, false,
         [&](const Px& c) {
             return Px{kLargest / c[3], kLargest / c[3], kLargest / c[3], 1};
         }},
        {"明るさ -1e300 without 飽和する", &ColorFilter::brightness, -1e300, false,
         [&](const Px& c) {
             return Px{-kLargest / c[3], -kLargest / c[3], -kLargest / c[3], 1};
         }},
    };
    for (const Moved& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = FilterTest::instance<ColorFilter>();
        ASSERT_TRUE(filter);
        filter->saturate.value = c.saturate;
        const FilterTest::FixedMovement script(c.value);
        ((*filter).*c.item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, kSource), mapped(c.colour), kHalfRelative));
    }
    // Any of the factors far past its range without 飽和する.
    for (auto item : {&ColorFilter::contrast, &ColorFilter::luminance, &ColorFilter::saturation}) {
        for (double value : {1e300, -1e300}) {
            auto filter = FilterTest::instance<ColorFilter>();
            ASSERT_TRUE(filter);
            filter->saturate.value = false;
            filter->hue.setValue(30, 0);
            const FilterTest::FixedMovement script(value);
            ((*filter).*item).assignMovement(script);
            const Image result = FilterTest::filter(*filter, kSource);
            ASSERT_EQ(result.pixels.size(), kSource.pixels.size());
            for (float v : result.pixels) ASSERT_TRUE(std::isfinite(v)) << value;
        }
    }
}

}  // namespace
