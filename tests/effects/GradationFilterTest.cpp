// グラデーション through the registered class on 8 × 8 images: each shape against a CPU version of the
// generator, composited inside the image's alpha through mode 0 and through every blend mode of the shader
// tests' reference, the unset colours, and 幅 0 (a hard edge, nothing undefined in the image); and frames
// of a scene the program renders, in which the gradient lies about the object's own image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "DrawingFixture.h"
#include "effects/FilterFixture.h"
#include "effects/GradationFilter.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

struct Settings {
    double strength = 100, x = 0, y = 0, angle = 0, width = 100;
    int mode = 0, shape = 0;
    std::optional<std::uint32_t> start = 0xffffff, end = std::nullopt;
};

Px colourOf(const std::optional<std::uint32_t>& rgb) {
    if (!rgb) return {0, 0, 0, 0};
    return {((*rgb >> 16) & 255) / 255.0f, ((*rgb >> 8) & 255) / 255.0f, (*rgb & 255) / 255.0f, 1};
}

float sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float t) { return t * t * (3 - 2 * t); }
// num / range saturated (turned round by a range below zero); a zero range gives the hard edge.
float ramp(float num, float range) { return range != 0 ? sat(num / range) : (num > 0 ? 1.0f : 0.0f); }

Px gradientAt(const Settings& s, int w, int h, int x, int y) {
    const float theta = float(s.angle) * 0.017453292f;
    const float dx = std::sin(theta), dy = -std::cos(theta);
    const float px = float(x) + 0.5f - float(w * 0.5 + s.x), py = float(y) + 0.5f - float(h * 0.5 + s.y);
    const float range = float(s.width) + (s.shape == 0 ? 1.0f : 0.0f);
    const float along = px * dx + py * dy, across = -px * dy + py * dx;
    float f = 0;
    switch (s.shape) {
        case 0:
            f = 1 - smooth(ramp(along + range / 2, range));
            break;
        case 1:
            f = smooth(ramp(std::sqrt(px * px + py * py), range));
            break;
        case 2:
            f = 1 - smooth(ramp(range - (std::fabs(along) + std::fabs(across)), range));
            break;
        case 3:
            f = 1 - smooth(ramp(range - std::fabs(along), range));
            break;
        default:
            break;
    }
    return ShaderTest::lerp(colourOf(s.start), colourOf(s.end), f);
}

Image reference(const Image& source, const Settings& s) {
    const float a = float(s.strength * 0.01);
    Image out = source;
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x) {
            const Px g = gradientAt(s, int(source.width), int(source.height), x, y);
            const Px d = ShaderTest::pixel(source, x, y);
            std::optional<Px> c;
            if (s.mode == 0)
                c = ShaderTest::scale(g, a);
            else
                c = ShaderTest::blendReference(s.mode, g, d, a);
            if (!c) continue;
            // Over where the image has alpha; the image's alpha stays.
            Px r = ShaderTest::add(ShaderTest::scale(*c, d[3]), ShaderTest::scale(d, 1 - (*c)[3]));
            r[3] = d[3];
            out.set(std::uint32_t(x), std::uint32_t(y), r[0], r[1], r[2], r[3]);
        }
    return out;
}

void apply(Effect::GradationFilter& filter, const Settings& s) {
    filter.strength.setValue(s.strength, 0);
    filter.centerX.setValue(s.x, 0);
    filter.centerY.setValue(s.y, 0);
    filter.angle.setValue(s.angle, 0);
    filter.width.setValue(s.width, 0);
    filter.blendMode.value = s.mode;
    filter.shape.value = s.shape;
    filter.startColor.noColor = s.start ? 0 : 1;
    if (s.start) filter.startColor.setRgb(*s.start);
    filter.endColor.noColor = s.end ? 0 : 1;
    if (s.end) filter.endColor.setRgb(*s.end);
}

Image run(const Image& source, const Settings& s) {
    auto filter = FilterTest::instance<Effect::GradationFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    apply(*filter, s);
    return FilterTest::filter(*filter, source);
}

// A soft orange with a transparent corner and a half-transparent pixel.
Image source() {
    std::vector<Px> pixels(64, Px{0.8f, 0.4f, 0.2f, 1});
    pixels[0] = {0, 0, 0, 0};
    pixels[9] = {0.3f, 0.2f, 0.1f, 0.5f};
    return ShaderTest::makeImage(8, 8, pixels);
}

TEST(GradationFilterTest, ShapesAndModeZero) {
    const Image image = source();
    struct Case {
        const char* name;
        Settings settings;
    };
    const std::vector<Case> cases = {
        {"線形, the end unset: fading to nothing", {.width = 6}},
        {"線形 turned, two colours", {.angle = 30, .width = 5, .start = 0xff0000, .end = 0x0000ff}},
        {"円形 off centre", {.x = 1.5, .y = -1, .width = 4, .shape = 1, .end = 0x000000}},
        {"矩形", {.angle = 45, .width = 5, .shape = 2, .end = 0x00ff00}},
        {"凸形", {.angle = 90, .width = 3, .shape = 3, .end = 0x00ff00}},
        {"強さ 40", {.strength = 40, .width = 6, .end = 0x000000}},
        {"both colours unset: nothing changes", {.width = 6, .start = std::nullopt}},
        {"幅 0, 線形: a range of 1", {.width = 0, .end = 0x000000}},
        {"幅 0, 円形: a hard edge", {.width = 0, .shape = 1, .end = 0x000000}},
        {"幅 0, 矩形: a hard edge", {.width = 0, .shape = 2, .end = 0x000000}},
        {"幅 0, 凸形: a hard edge", {.width = 0, .shape = 3, .end = 0x000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = run(image, c.settings);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, reference(image, c.settings), ShaderTest::kHalfAbsolute));
        for (float v : result.pixels) EXPECT_FALSE(std::isnan(v));
        ASSERT_FALSE(result.pixels.empty());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(result.pixels[std::size_t(k)], 0.0f) << "the transparent corner stays";
    }
}

TEST(GradationFilterTest, EveryBlendMode) {
    const Image image = source();
    for (int mode = 1; mode <= 12; ++mode) {
        SCOPED_TRACE(mode);
        const Settings s{.strength = 75, .angle = 20, .width = 6, .mode = mode, .start = 0x3399ff, .end = 0xffcc00};
        EXPECT_TRUE(ShaderTest::imagesMatch(run(image, s), reference(image, s), ShaderTest::kHalfAbsolute));
    }
}

// A track script may give any item any number. An angle, centre or width that is no number acts as 0 and
// an infinite one as the nearer end of its range; an angle past any float turns modulo a full turn.
TEST(GradationFilterTest, MovedValuesThatAreNoNumberOrInfiniteActAsSoundOnes) {
    using Effect::GradationFilter;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image image = source();
    const auto circle = [](GradationFilter& f) { apply(f, {.width = 4, .shape = 1, .end = 0x000000}); };
    const auto turned = [](GradationFilter& f) { apply(f, {.width = 3, .shape = 3, .end = 0x0000ff}); };
    {
        SCOPED_TRACE("中心X");
        FilterTest::expectMovedValuesActAs<GradationFilter>(image, &GradationFilter::centerX,
                                                            {{nan, 0}, {inf, 5000}, {-inf, -5000}}, circle,
                                                            ShaderTest::kHalfAbsolute);
    }
    {
        SCOPED_TRACE("中心Y");
        FilterTest::expectMovedValuesActAs<GradationFilter>(image, &GradationFilter::centerY, {{nan, 0}, {-inf, -5000}},
                                                            circle, ShaderTest::kHalfAbsolute);
    }
    {
        SCOPED_TRACE("角度");
        // 1e39 is past any float and 352 degrees short of a whole number of turns.
        FilterTest::expectMovedValuesActAs<GradationFilter>(image, &GradationFilter::angle,
                                                            {{1e39, 352}, {nan, 0}, {inf, 3600}, {-7e300, -56}}, turned,
                                                            ShaderTest::kHalfAbsolute);
    }
    {
        SCOPED_TRACE("幅");
        FilterTest::expectMovedValuesActAs<GradationFilter>(image, &GradationFilter::width, {{nan, 0}, {inf, 2000}},
                                                            circle, ShaderTest::kHalfAbsolute);
    }
}

// A 幅 below zero, which only a script gives, follows the same rule as any other: the ramp turns round
// instead of becoming a hard edge.
TEST(GradationFilterTest, AWidthBelowZeroTurnsTheRampRound) {
    const Image image = source();
    for (const Settings& s :
         {Settings{.width = -5, .end = 0x000000}, Settings{.width = -4, .shape = 1, .end = 0x0000ff},
          Settings{.angle = 30, .width = -6, .shape = 3, .end = 0x00ff00}}) {
        SCOPED_TRACE(s.shape);
        auto filter = FilterTest::instance<Effect::GradationFilter>();
        ASSERT_TRUE(filter);
        apply(*filter, s);
        const FilterTest::FixedMovement script(s.width);
        filter->width.assignMovement(script);
        EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, image), reference(image, s),
                                            ShaderTest::kHalfAbsolute));
    }
}

// A 強さ far past any float, from a script, still mixes the gradient into the image inside its alpha:
// every channel a number, the image's alpha kept and its transparent corner transparent.
TEST(GradationFilterTest, AStrengthPastAnyFloatLeavesNothingUndefined) {
    const Image image = source();
    for (int mode : {0, 1, 3, 5}) {
        for (double strength : {1e300, -1e300, 1e39}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", 強さ " << strength);
            auto filter = FilterTest::instance<Effect::GradationFilter>();
            ASSERT_TRUE(filter);
            apply(*filter, {.width = 6, .mode = mode, .start = 0xff8000, .end = 0x000000});
            const FilterTest::FixedMovement script(strength);
            filter->strength.assignMovement(script);
            const Image result = FilterTest::filter(*filter, image);
            ASSERT_EQ(result.pixels.size(), image.pixels.size());
            for (std::size_t i = 0; i < result.pixels.size(); ++i) {
                ASSERT_TRUE(std::isfinite(result.pixels[i])) << "channel " << i;
                if (i % 4 == 3) {
                    ASSERT_EQ(result.pixels[i], image.pixels[i]) << "alpha of pixel " << i / 4;
                }
            }
            for (int k = 0; k < 4; ++k) EXPECT_EQ(result.pixels[std::size_t(k)], 0.0f) << "the transparent corner";
        }
    }
}

// The frames as the program renders them: a 16 × 8 picture with a transparent column at the centre of the
// 64 × 36 frame. The gradient is centred on the picture (its 中心X and 中心Y count from there), and where
// the picture is transparent the frame shows the background.
class GradationFilterFrame : public DrawTest::Drawing {};

TEST_F(GradationFilterFrame, TheGradientLiesOnTheObjectsImage) {
    const Image picture = DrawTest::picture(16, 8, [](std::uint32_t x, std::uint32_t y) {
        return x == 3 ? DrawTest::Px{0, 0, 0, 0} : DrawTest::Px{0.8f, 0.4f, 0.1f * float(y), 1};
    });
    struct Case {
        const char* name;
        Settings settings;
    };
    const Case cases[] = {
        {"the defaults", {}},
        {"円形 off centre, 乗算",
         {.x = 4, .y = -2, .width = 6, .mode = 3, .shape = 1, .start = 0x3399ff, .end = 0xffcc00}},
        {"線形 turned, two colours", {.angle = 90, .width = 8, .start = 0xff0000, .end = 0x0000ff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto object = scene().createEmptyObject(0, 0, 99);
        object->effects.push_back(std::make_shared<DrawTest::PictureInput>(picture));
        object->effects.push_back(make(L"標準描画"));
        object->effects.push_back(make(L"グラデーション"));
        refreshLanes();
        auto* filter = dynamic_cast<Effect::GradationFilter*>(object->effects.back().get());
        ASSERT_NE(filter, nullptr);
        apply(*filter, c.settings);
        EXPECT_TRUE(ShaderTest::imagesMatch(
            renderFrame(), DrawTest::placedOver(backgroundImage(), reference(picture, c.settings), 24, 14),
            ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
