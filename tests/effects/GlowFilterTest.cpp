// グロー through the registered class: the streak shapes and the halo against CPU models of the light, the
// streaks, ぼかし's blur and the blends, the tint, 光成分のみ and the sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "LightReference.h"
#include "effects/FilterFixture.h"
#include "effects/GlowFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::GlowFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

struct Glow {
    double strength = 40, spread = 6, angle = 0, threshold = 50, ratio = 100, blur = 0;
    int shape = 1;
    std::optional<std::uint32_t> colour = std::nullopt;
    bool lightOnly = false, keep = false;
    bool filterObject = false;  // the section runs a filter object's filters: the frame keeps its size
};

Image streak(const Image& light, Image glow, float length, float backward, float angle) {
    if (length <= 0) return glow;
    const float lw = float(light.width), lh = float(light.height);
    const int n = std::max(int(std::ceil(std::min(length, std::hypot(lw, lh)))), 5);
    const float theta = angle * 0.017453292f, unit = length / float(n);
    const float sx = -std::sin(theta) * unit, sy = std::cos(theta) * unit;
    const float ox = (lw - float(glow.width)) * 0.5f, oy = (lh - float(glow.height)) * 0.5f;
    Image out = glow;
    for (std::uint32_t y = 0; y < glow.height; ++y) {
        for (std::uint32_t x = 0; x < glow.width; ++x) {
            const float px = float(x) + 0.5f + ox, py = float(y) + 0.5f + oy;
            Px sum = ShaderTest::pixel(light, int(std::floor(px)), int(std::floor(py)));
            float weights = 1;
            for (int i = 1; i < n; ++i) {
                const float t = 1 - float(i) / float(n), w = t * t * (3 - 2 * t), fi = float(i);
                sum = ShaderTest::add(sum, ShaderTest::scale(ShaderTest::pixel(light, int(std::floor(px + fi * sx)),
                                                                               int(std::floor(py + fi * sy))),
                                                             w));
                sum = ShaderTest::add(
                    sum, ShaderTest::scale(ShaderTest::pixel(light, int(std::floor(px - fi * sx * backward)),
                                                             int(std::floor(py - fi * sy * backward))),
                                           w));
                weights += 2 * w;
            }
            const Px v =
                LightTest::blend(12, ShaderTest::scale(sum, 1 / weights), ShaderTest::pixel(glow, int(x), int(y)));
            out.set(x, y, v[0], v[1], v[2], v[3]);
        }
    }
    return out;
}

Image reference(const Image& in, const Glow& g) {
    float s = float(g.strength * 0.01) * 32;
    if (g.shape == 0) s *= 4;
    Image light = LightTest::extractLight(in, float(g.threshold * 0.01), s, s);
    if (g.colour) {
        const std::uint32_t c = *g.colour;
        LightTest::tint(light, {float(c >> 16 & 255) / 255, float(c >> 8 & 255) / 255, float(c & 255) / 255, 1});
    }
    const bool keep = g.keep || g.filterObject;
    const int r = int(std::lround(g.spread));
    Image glow(in.width + (keep ? 0 : 2 * r), in.height + (keep ? 0 : 2 * r));
    const float fr = float(r), rho = float(g.ratio * 0.01), fs = rho * fr, a = float(g.angle);
    struct S {
        float length, backward, angle;
    };
    std::vector<S> streaks;
    if (g.shape == 1) streaks = {{fr, 1, a}, {fs, 1, a + 90}};
    if (g.shape == 2) streaks = {{fr, rho, a}, {fr, rho, a + 120}, {fr, rho, a - 120}};
    if (g.shape == 3) streaks = {{fr, 1, a}, {fs, 1, a + 45}, {fr, 1, a + 90}, {fs, 1, a - 45}};
    if (g.shape == 4)
        for (const float turn : {0.0f, 72.0f, 144.0f, 216.0f, 288.0f}) streaks.push_back({fr, rho, a + turn});
    if (g.shape == 5)
        streaks = {{fr, 1, a}, {fs, 1, a + 30}, {fr, 1, a + 60}, {fs, 1, a + 90}, {fr, 1, a + 120}, {fs, 1, a + 150}};
    if (g.shape == 6) streaks = {{fs, 1, a + 90}};
    for (const S& one : streaks) glow = streak(light, glow, one.length, one.backward, one.angle);
    // 通常 and any shape the list lacks glow as a halo; only 通常 has the fourfold strength.
    if (g.shape < 1 || g.shape > 6) {
        const Image soft = LightTest::blur(light, r / 2, 0);
        LightTest::place(soft, glow, 12);
        LightTest::place(LightTest::blurBox(soft, r - r / 2, 0), glow, 12);
    }
    const int bl = int(std::lround(g.blur));
    if (bl > 0) glow = LightTest::blurBox(glow, bl, keep ? 1 : 0);
    if (!g.lightOnly) LightTest::place(in, glow, 13);
    return LightTest::rounded(glow);
}

Image run(const Image& source, const Glow& g) {
    auto filter = FilterTest::instance<GlowFilter>();
    filter->strength.setValue(g.strength, 0);
    filter->spread.setValue(g.spread, 0);
    filter->angle.setValue(g.angle, 0);
    filter->threshold.setValue(g.threshold, 0);
    filter->ratio.setValue(g.ratio, 0);
    filter->blur.setValue(g.blur, 0);
    filter->shape.value = g.shape;
    if (g.colour) {
        filter->lightColor.setRgb(*g.colour);
        filter->lightColor.noColor = 0;
    }
    filter->lightOnly.value = g.lightOnly ? 1 : 0;
    filter->keepSize.value = g.keep ? 1 : 0;
    Render::RenderSection section;
    section.filterObjectMode = g.filterObject ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

// A bright pixel and a dim one on a dark, half-transparent ground.
Image scene() {
    Image image = ShaderTest::filledImage(9, 8, {0.1f, 0.1f, 0.1f, 0.5f});
    image.set(4, 3, 1, half(0.9f), half(0.8f), 1);
    image.set(1, 6, half(0.7f), half(0.7f), half(0.7f), 1);
    return image;
}

TEST(GlowFilterTest, StreaksAndHalosFollowTheLight) {
    const Image source = scene();
    const Tolerance tolerance = Tolerance::relative(4.0f / 1024, 1.5f / 1024);
    struct Case {
        const char* name;
        Glow g;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"cross of four, equal lines", {}, 21, 20},
        {"cross of four, second line half as long", {.ratio = 50}, 21, 20},
        {"cross of six, ratio 0: three rays", {.ratio = 0, .shape = 2}, 21, 20},
        {"cross of eight, diagonals at ratio 60", {.angle = 10, .ratio = 60, .shape = 3}, 21, 20},
        {"cross of ten, backward arms at ratio 40", {.ratio = 40, .shape = 4}, 21, 20},
        {"cross of twelve, short lines at ratio 50", {.angle = -20, .ratio = 50, .shape = 5}, 21, 20},
        {"line, tinted", {.spread = 4, .shape = 6, .colour = 0x3080ff}, 17, 16},
        {"light only, size kept", {.lightOnly = true, .keep = true}, 9, 8},
        {"halo", {.spread = 5, .shape = 0}, 19, 18},
        {"wide halo, both blurs on the running sums", {.spread = 41, .blur = 3, .shape = 0}, 97, 96},
        {"halo, blurred after", {.spread = 3, .blur = 2, .shape = 0}, 19, 18},
        {"halo of radius 0: the light twice", {.spread = 0, .shape = 0}, 9, 8},
        {"a shape the list lacks (a damaged file's): a halo of the plain strength", {.spread = 5, .shape = 7}, 19, 18},
        {"halo, size kept: cut to the object and blurred transparent outside",
         {.spread = 5, .blur = 2, .shape = 0, .keep = true},
         9,
         8},
        {"halo in a filter object: kept as with サイズ固定",
         {.spread = 5, .blur = 2, .shape = 0, .filterObject = true},
         9,
         8},
        {"cross in a filter object", {.filterObject = true}, 9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.g);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.g), tolerance));
    }
    // With ratio 0 the second arm of each six-ray line falls on the pixel: the bright pixel, now at
    // (10, 9), sends its angle-0 ray upwards and none straight down.
    const Image rays = run(source, {.ratio = 0, .shape = 2, .lightOnly = true});
    EXPECT_GT(rays.at(10, 6)[3], 0.0f);
    EXPECT_EQ(rays.at(10, 12)[3], 0.0f);
}

TEST(GlowFilterTest, SpreadGrowsTheImageUnlessKept) {
    const Image source = scene();
    const Image grown = run(source, {.spread = 100, .blur = 3, .shape = 0});
    EXPECT_EQ(grown.width, 9u + 200 + 6);
    EXPECT_EQ(grown.height, 8u + 200 + 6);
    const Image kept = run(source, {.spread = 100, .blur = 3, .shape = 0, .keep = true});
    EXPECT_EQ(kept.width, 9u);
    for (const float v : kept.pixels) ASSERT_TRUE(std::isfinite(v));
}

// A script may give 強さ any number: one that is no number glows as 0 does and an infinite one as the
// nearer end of the range, so that no NaN reaches the image.
TEST(GlowFilterTest, AStrengthThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(GlowFilter&)> prepare = [](GlowFilter& filter) {
        filter.spread.setValue(4, 0);
        filter.threshold.setValue(50, 0);
    };
    FilterTest::expectMovedValuesActAs<GlowFilter>(scene(), &GlowFilter::strength,
                                                   {{nan, 0}, {inf, 500}, {-inf, 0}, {-5, 0}, {-1e300, 0}}, prepare,
                                                   GpuTest::kHalfRelative);
}

// A script may give the streaks' 角度, 比率 and しきい値 any number: an angle that is no number or
// infinite draws the streaks as 0 does, and one past any float keeps its direction; a ratio or threshold
// that is no number draws as 0 does, an infinite one as the nearer end of the range, and a threshold below
// 0 as 0 does (it lit the transparent pixels too).
TEST(GlowFilterTest, AnAngleRatioOrThresholdThatIsNoNumberOrInfiniteActsAsASoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(GlowFilter&)> prepare = [](GlowFilter& filter) {
        filter.spread.setValue(4, 0);
        filter.threshold.setValue(50, 0);
        filter.angle.setValue(30, 0);
        filter.ratio.setValue(60, 0);
        filter.blur.setValue(0, 0);
    };
    {
        SCOPED_TRACE("angle");
        FilterTest::expectMovedValuesActAs<GlowFilter>(
            scene(), &GlowFilter::angle,
            {{nan, 0}, {30, 30}, {inf, 0}, {-inf, 0}, {1e40, std::fmod(1e40, 360.0)}, {-3e39, std::fmod(-3e39, 360.0)}},
            prepare, GpuTest::kHalfRelative);
    }
    {
        SCOPED_TRACE("ratio");
        FilterTest::expectMovedValuesActAs<GlowFilter>(scene(), &GlowFilter::ratio, {{nan, 0}, {inf, 100}, {-inf, 0}},
                                                       prepare, GpuTest::kHalfRelative);
    }
    // しきい値 likewise: far below the range a black pixel gave the brightest light.
    SCOPED_TRACE("threshold");
    FilterTest::expectMovedValuesActAs<GlowFilter>(scene(), &GlowFilter::threshold,
                                                   {{nan, 0}, {inf, 200}, {-inf, 0}, {-5, 0}, {-1e300, 0}}, prepare,
                                                   GpuTest::kHalfRelative);
}

// 強さ far past the range but finite (past any float once scaled): the light is held at the brightest a
// light filter makes, so every pixel stays a number, at least as bright as at the range's end.
TEST(GlowFilterTest, AStrengthPastAnyFloatStaysANumber) {
    const Image source = scene();
    const auto glow = [&](int shape) {
        auto filter = FilterTest::instance<GlowFilter>();
        filter->spread.setValue(4, 0);
        filter->threshold.setValue(50, 0);
        filter->blur.setValue(0, 0);
        filter->shape.value = shape;
        return filter;
    };
    for (const int shape : {0, 1}) {
        SCOPED_TRACE(shape);
        auto plain = glow(shape);
        plain->strength.setValue(500, 0);
        const Image brightest = FilterTest::filter(*plain, source);
        auto bright = glow(shape);
        const FilterTest::FixedMovement script(1e300);
        bright->strength.assignMovement(script);
        const Image out = FilterTest::filter(*bright, source);
        FilterTest::expectFiniteAndAtLeast(out, brightest);
    }
}

// An object with nothing to draw (an image of no size): the glow hands the empty image back,
// halo and streaks alike, rather than failing the object over a texture of no width.
TEST(GlowFilterTest, AnEmptyImagePassesThrough) {
    for (const std::int32_t form : {0, 1}) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "形状 " << form << (keep ? " サイズ固定" : " grown"));
            auto filter = FilterTest::instance<GlowFilter>();
            ASSERT_TRUE(filter);
            filter->shape.value = form;
            filter->keepSize.value = keep ? 1 : 0;
            FilterTest::expectEmptyImagePassesThrough(*filter);
        }
    }
}

}  // namespace
