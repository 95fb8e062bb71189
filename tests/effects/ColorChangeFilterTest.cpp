// 特定色域変換 through the registered class (the registered クロマキー selects the range): pixels inside the
// range take the after colour with their luminance scaled, pixels outside keep theirs, transparent pixels
// come out transparent black, a black before colour divides by its floor of 0.001, an unset colour
// passes the image through, and 境界補正 and 色彩補正 against a CPU version with the direct box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Scene.h"
#include "effects/ChromaKeyFilter.h"
#include "effects/ColorChangeFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/KeyMapReference.h"
#include "effects/YuvColour.h"

namespace {

using FilterTest::Image;

Image run(const Image& source, std::uint32_t before, std::uint32_t after, bool beforeUnset = false,
          bool afterUnset = false) {
    auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->before.setRgb(before);
    filter->before.noColor = beforeUnset ? 1 : 0;
    filter->after.setRgb(after);
    filter->after.noColor = afterUnset ? 1 : 0;
    filter->boundary.setValue(0, 0);
    return FilterTest::filter(*filter, source);
}

// Green, half-transparent green, red, blue, nothing.
const Image kSource =
    ShaderTest::makeImage(5, 1, {{0, 1, 0, 1}, {0, 0.5f, 0, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}});

TEST(ColorChangeFilterTest, TheRangeTakesTheAfterColour) {
    struct Case {
        const char* name;
        std::uint32_t before, after;
        bool beforeUnset, afterUnset;
        Image expected;
    };
    // Green's luminance 0.587 scaled by red's 0.299 over green's 0.587 is red's own: green becomes red.
    const std::vector<Case> cases = {
        {"green becomes red, the rest stays", 0x00ff00, 0xff0000, false, false,
         ShaderTest::makeImage(5, 1, {{1, 0, 0, 1}, {0.5f, 0, 0, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}})},
        {"an unset before colour passes through", 0x00ff00, 0xff0000, true, false, kSource},
        {"an unset after colour passes through", 0x00ff00, 0xff0000, false, true, kSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(kSource, c.before, c.after, c.beforeUnset, c.afterUnset), c.expected,
                                            ShaderTest::kHalfAbsolute));
    }
}

struct Settings {
    double hueRange = 16, saturationRange = 96;
    int boundary = 0;
    std::uint32_t before = 0, after = 0;
    bool correct = false;
};

ShaderTest::Px rgbOf(std::uint32_t c) {
    return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1};
}

Image runWith(const Image& source, const Settings& s) {
    auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->hueRange.setValue(s.hueRange, 0);
    filter->saturationRange.setValue(s.saturationRange, 0);
    filter->boundary.setValue(s.boundary, 0);
    filter->before.setRgb(s.before);
    filter->before.noColor = 0;
    filter->after.setRgb(s.after);
    filter->after.noColor = 0;
    filter->colorCorrection.value = s.correct ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

// The conversion as defined, with the direct box of 境界補正: the key map of the before colour, the weight
// k of each pixel, then luminance and chroma moved from the after colour's towards the pixel's own by k,
// the chroma first pushed away from the before colour's by the map's distance when 色彩補正 is on.
Image reference(const Image& source, const Settings& s) {
    const ShaderTest::Px from = rgbOf(s.before), to = rgbOf(s.after);
    const auto keys = Effect::ChromaKeyFilter::keyConstants(from[0], from[1], from[2], s.hueRange, s.saturationRange, 0,
                                                            false, false);
    const Image map = KeyMapTest::keyMap(source, keys);
    const float side = float(2 * s.boundary + 1);
    const auto a = Effect::YuvColour::fromRgb(to[0], to[1], to[2]);
    const auto b = Effect::YuvColour::fromRgb(from[0], from[1], from[2]);
    const float beforeY = std::max(0.001f, b[0]);
    Image out(source.width, source.height);
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x) {
            const ShaderTest::Px p = ShaderTest::pixel(source, x, y), m = ShaderTest::pixel(map, x, y);
            if (p[3] < 0.001f) continue;
            const float k = KeyMapTest::boxWeight(map, x, y, s.boundary, 1.0f / (side * side));
            const float luma = ShaderTest::luminance({p[0] / p[3], p[1] / p[3], p[2] / p[3], 1});
            float u = m[1], v = m[2];
            const float f = s.correct ? m[0] : 0;
            if (f > 0 && f < 1) {
                u = std::clamp((m[1] - b[1]) / f + b[1], -0.5f, 0.5f);
                v = std::clamp((m[2] - b[2]) / f + b[2], -0.5f, 0.5f);
            }
            const float target = luma * a[0] / std::max(luma, beforeY);
            const float ny = target + k * (luma - target), nu = a[1] + k * (u - a[1]), nv = a[2] + k * (v - a[2]);
            out.set(std::uint32_t(x), std::uint32_t(y), (ny + 1.402f * nv) * p[3],
                    (ny - 0.344f * nu - 0.714f * nv) * p[3], (ny + 1.772f * nu) * p[3], p[3]);
        }
    return out;
}

// 境界補正 and 色彩補正 on an image whose hues wander in and out of the range: the box weight (summed in
// the key map's row and column passes) and the spill push against the definition's direct box.
TEST(ColorChangeFilterTest, TheBoundaryAndTheColourCorrectionFollowTheDirectForm) {
    // Large enough that the box of 境界補正 8 (which sees the transparent surround within 8 pixels of the
    // edge) leaves an inside where pixels keep their colour.
    const Image source = FilterTest::texturedImage(64, 48);
    struct Case {
        const char* name;
        Settings settings;
    };
    const Case cases[] = {
        {"no boundary", {.hueRange = 20, .saturationRange = 64, .boundary = 0, .before = 0xa08040, .after = 0x3060ff}},
        {"境界補正 2", {.hueRange = 20, .saturationRange = 64, .boundary = 2, .before = 0xa08040, .after = 0x3060ff}},
        {"境界補正 8 with 色彩補正",
         {.hueRange = 4, .saturationRange = 16, .boundary = 8, .before = 0xa08040, .after = 0x3060ff, .correct = true}},
        {"色彩補正 alone",
         {.hueRange = 40,
          .saturationRange = 96,
          .boundary = 0,
          .before = 0xa08040,
          .after = 0x3060ff,
          .correct = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = runWith(source, c.settings);
        EXPECT_TRUE(ShaderTest::imagesMatch(out, reference(source, c.settings), FilterTest::kDirectForm));
        // Some pixels take the after colour's blue, some keep their own.
        std::uint32_t changed = 0;
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x)
                changed += std::fabs(out.at(x, y)[2] - source.at(x, y)[2]) > 0.05f ? 1 : 0;
        EXPECT_GT(changed, 30u);
        EXPECT_LT(changed, out.width * out.height - 30);
    }
}

// A movement may give 境界補正 any number: it is rounded to the nearest whole box radius, one that is
// negative or no number is no box, and one past the item's 8 boxes as wide as it says (the widest through
// the key map's running sums), each as the direct box of that radius.
TEST(ColorChangeFilterTest, AMovedBoundaryIsTheDirectBoxOfItsRoundedRadius) {
    const Image source = FilterTest::texturedImage(64, 48);
    struct Case {
        double moved;
        int radius;
    };
    const Case cases[] = {{0.4, 0}, {0.6, 1}, {1.5, 2}, {-3, 0}, {std::nan(""), 0}, {12, 12}, {20, 20}, {30.2, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "境界補正 " << c.moved);
        auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
        ASSERT_TRUE(filter);
        const Settings s{
            .hueRange = 20, .saturationRange = 64, .boundary = c.radius, .before = 0xa08040, .after = 0x3060ff};
        filter->hueRange.setValue(s.hueRange, 0);
        filter->saturationRange.setValue(s.saturationRange, 0);
        filter->before.setRgb(s.before);
        filter->before.noColor = 0;
        filter->after.setRgb(s.after);
        filter->after.noColor = 0;
        const FilterTest::FixedMovement movement(c.moved);
        filter->boundary.assignMovement(movement);
        EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, source), reference(source, s),
                                            FilterTest::kDirectForm));
    }
}

TEST(ColorChangeFilterTest, ABlackBeforeColourDividesByItsFloor) {
    // Black under a black key: luminance 0 stays 0 (0 / 0.001), the chroma becomes red's (U -0.169, V 0.5)
    // all but the key map's opacity k: the key's saturation floor 0.001 less the range 96 / 256 of it, times 8.
    const Image result = run(ShaderTest::filledImage(1, 1, {0, 0, 0, 1}), 0x000000, 0xff0000);
    const float k = 8 * (0.001f - 0.001f * 96 / 256);
    const float u = -0.169f * (1 - k), v = 0.5f * (1 - k);
    const Image expected = ShaderTest::filledImage(1, 1, {1.402f * v, -0.344f * u - 0.714f * v, 1.772f * u, 1});
    EXPECT_TRUE(ShaderTest::imagesMatch(result, expected, ShaderTest::kHalfAbsolute));
    for (float v : result.pixels) EXPECT_FALSE(std::isnan(v));
}

// A movement may give 色相範囲 or 彩度範囲 any number; none of them puts NaN into the image.
TEST(ColorChangeFilterTest, RangesBeyondTheItemsRangeGiveNoNaN) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    for (const bool hue : {true, false})
        for (const double value : {nan, inf, -inf, 1e300}) {
            for (const int boundary : {0, 2}) {
                SCOPED_TRACE(testing::Message()
                             << (hue ? "色相範囲 " : "彩度範囲 ") << value << " 境界補正 " << boundary);
                auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
                ASSERT_TRUE(filter);
                filter->before.setRgb(0x00ff00);
                filter->before.noColor = 0;
                filter->after.setRgb(0xff0000);
                filter->boundary.setValue(boundary, 0);
                const FilterTest::FixedMovement movement(value);
                (hue ? filter->hueRange : filter->saturationRange).assignMovement(movement);
                const Image out = FilterTest::filter(*filter, kSource);
                EXPECT_EQ(std::count_if(out.pixels.begin(), out.pixels.end(), [](float v) { return std::isnan(v); }),
                          0);
            }
        }
}

// A range that is no number converts as 0 does, an infinite one as the item's end, not as a range past it.
TEST(ColorChangeFilterTest, RangesMovedPastTheirItemsActAsSoundOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const auto greenToRed = [](Effect::ColorChangeFilter& f) {
        f.before.setRgb(0x00ff00);
        f.before.noColor = 0;
        f.after.setRgb(0xff0000);
        f.after.noColor = 0;
    };
    // Greens a little off the key in hue and in saturation, so that the range's width shows.
    const Image greens = ShaderTest::makeImage(
        6, 1,
        {{0.3f, 1, 0, 1}, {0, 1, 0.4f, 1}, {0.5f, 1, 0.5f, 1}, {0, 0.6f, 0, 1}, {0.4f, 0.8f, 0.1f, 1}, {0, 1, 0, 1}});
    for (auto item : {&Effect::ColorChangeFilter::hueRange, &Effect::ColorChangeFilter::saturationRange})
        FilterTest::expectMovedValuesActAs<Effect::ColorChangeFilter>(greens, item, {{nan, 0}, {inf, 256}, {-inf, 0}},
                                                                      greenToRed, ShaderTest::kHalfAbsolute);
}

// A track script may give 境界補正 any number. A box wider than the image weighs every pixel 0, so every
// pixel takes the after colour; one past the int32 range is such a box too, not a missing one.
class ColorChangeScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(ColorChangeScriptedTest, ABoxPastAnyImageConvertsEveryPixel) {
    startScripts();
    step([](Effect::EffectService& service) {
        service.registerEffect<Effect::ChromaKeyFilter>(Effect::ChromaKeyFilter::typeName);
    });
    dir.write("script.tra2", "@画像より広い\nreturn 1000000\n@遥か\nreturn 1e10\n");
    build();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    // Green (the before colour) on the left, blue far from it on the right.
    Image source = ShaderTest::filledImage(24, 12, {0, 1, 0, 1});
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 12; x < source.width; ++x) source.set(x, y, 0, 0, 1, 1);
    for (const wchar_t* script : {L"画像より広い", L"遥か"}) {
        SCOPED_TRACE(testing::PrintToString(System::wideToUtf8(script)));
        auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
        ASSERT_TRUE(filter);
        filter->before.setRgb(0x00ff00);
        filter->before.noColor = 0;
        filter->after.setRgb(0xff0000);
        filter->after.noColor = 0;
        filter->boundary.setMovement(*registry->findMovement(script).movement, object->getObjectFrames());
        const Image out = FilterTest::filterAt(*filter, source, object, 3);
        ASSERT_EQ(out.width, source.width);
        // Blue's luminance 0.114 scaled by red's 0.299 over green's 0.587, with red's chroma (the image holds
        // floats: no clamping).
        const float y = 0.114f * 0.299f / 0.587f, u = -0.169f, v = 0.5f;
        const ShaderTest::Px blueConverted{y + 1.402f * v, y - 0.344f * u - 0.714f * v, y + 1.772f * u, 1};
        for (std::uint32_t py = 0; py < out.height; ++py)
            for (std::uint32_t px = 0; px < out.width; ++px) {
                const ShaderTest::Px expected = px < 12 ? ShaderTest::Px{1, 0, 0, 1} : blueConverted;
                const ShaderTest::Px got = ShaderTest::pixel(out, int(px), int(py));
                for (int i = 0; i < 4; ++i) ASSERT_NEAR(got[i], expected[i], 0.02f) << px << "," << py << " " << i;
            }
    }
}

}  // namespace
