// 発光 through the registered class: the light blurred at four radii and added, against CPU models of
// the light, ぼかし's blur and the blend; the radius sequence of 拡散速度, the strength curve and the sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "LightReference.h"
#include "effects/BloomFilter.h"
#include "effects/FilterFixture.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::BloomFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;

struct Bloom {
    double strength = 100, spread = 10, threshold = 40, speed = 0;
    std::optional<std::uint32_t> colour = std::nullopt;
    bool keep = false;
    bool filterObject = false;  // the section runs a filter object's filters: the frame keeps its size
};

Image reference(const Image& in, const Bloom& b) {
    float v = float(b.strength * 0.01);
    if (v > 1) v = 3 * v - 2;
    const float s = v * 1.25f;
    Image light = LightTest::extractLight(in, float(b.threshold * 0.01), s, s);
    if (b.colour) {
        const std::uint32_t c = *b.colour;
        LightTest::tint(light, {float(c >> 16 & 255) / 255, float(c >> 8 & 255) / 255, float(c & 255) / 255, 1});
    }
    const bool keep = b.keep || b.filterObject;
    const int r = int(std::lround(b.spread)), mode = keep ? 1 : 0;
    Image out = in;
    if (!keep) {
        out = Image(in.width + 2 * std::uint32_t(r), in.height + 2 * std::uint32_t(r));
        LightTest::place(in, out, 4);
    }
    const int k = int(std::lround(b.speed)) + 50;
    int radius = r;
    for (int i = 0; i < 4; ++i) {
        LightTest::place(LightTest::blur(light, radius, mode), out, 12);
        radius = k * radius / 100;
    }
    return LightTest::rounded(out);
}

Image run(const Image& source, const Bloom& b) {
    auto filter = FilterTest::instance<BloomFilter>();
    filter->strength.setValue(b.strength, 0);
    filter->spread.setValue(b.spread, 0);
    filter->threshold.setValue(b.threshold, 0);
    filter->spreadSpeed.setValue(b.speed, 0);
    if (b.colour) {
        filter->lightColor.setRgb(*b.colour);
        filter->lightColor.noColor = 0;
    }
    filter->keepSize.value = b.keep ? 1 : 0;
    Render::RenderSection section;
    section.filterObjectMode = b.filterObject ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

Image scene() {
    Image image = ShaderTest::filledImage(8, 7, {0.05f, 0.1f, 0.05f, 1});
    image.set(3, 3, 1, half(0.9f), half(0.6f), 1);
    image.set(4, 3, half(0.6f), half(0.6f), half(0.6f), 1);
    return image;
}

TEST(BloomFilterTest, FourBlursOfTheLightAreAdded) {
    const Image source = scene();
    const Tolerance tolerance = Tolerance::relative(4.0f / 1024, 1.5f / 1024);
    struct Case {
        const char* name;
        Bloom b;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"radii 10, 5, 2, 1", {}, 28, 27},
        {"radii 10, 11, 12, 13 at 拡散速度 60", {.speed = 60}, 28, 27},
        {"radii 61, 30, 15, 7 on the running sums", {.spread = 61}, 130, 129},
        {"strength 200: s = 5", {.strength = 200, .spread = 12}, 32, 31},
        {"tinted, kept", {.strength = 60, .colour = 0xff4020, .keep = true}, 8, 7},
        {"in a filter object: kept as with サイズ固定", {.filterObject = true}, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.b);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.b), tolerance));
    }
}

// A script may give 強さ any number: one that is no number adds light as 0 does and an infinite one as the
// nearer end of the range, so that no NaN reaches the image.
TEST(BloomFilterTest, AStrengthThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(BloomFilter&)> prepare = [](BloomFilter& filter) { filter.spread.setValue(10, 0); };
    FilterTest::expectMovedValuesActAs<BloomFilter>(scene(), &BloomFilter::strength,
                                                    {{nan, 0}, {inf, 500}, {-inf, 0}, {-5, 0}, {-1e300, 0}}, prepare,
                                                    GpuTest::kHalfRelative);
}

// しきい値 likewise: one that is no number extracts as 0 does, an infinite one as the nearer end of the
// range, and one below 0 as 0 does (below it a black or transparent pixel gave light).
TEST(BloomFilterTest, AThresholdThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(BloomFilter&)> prepare = [](BloomFilter& filter) { filter.spread.setValue(10, 0); };
    FilterTest::expectMovedValuesActAs<BloomFilter>(scene(), &BloomFilter::threshold,
                                                    {{nan, 0}, {inf, 200}, {-inf, 0}, {-5, 0}, {-1e300, 0}}, prepare,
                                                    GpuTest::kHalfRelative);
}

// 強さ far past the range but finite (past any float once scaled): the light is held at the brightest a
// light filter makes, so every pixel stays a number, at least as bright as at the range's end.
TEST(BloomFilterTest, AStrengthPastAnyFloatStaysANumber) {
    const Image source = scene();
    auto plain = FilterTest::instance<BloomFilter>();
    plain->spread.setValue(10, 0);
    plain->strength.setValue(500, 0);
    const Image brightest = FilterTest::filter(*plain, source);
    auto bright = FilterTest::instance<BloomFilter>();
    bright->spread.setValue(10, 0);
    const FilterTest::FixedMovement script(1e300);
    bright->strength.assignMovement(script);
    const Image out = FilterTest::filter(*bright, source);
    FilterTest::expectFiniteAndAtLeast(out, brightest);
}

// An object with nothing to draw (an image of no size): the bloom hands the empty image back
// rather than failing the object over a texture of no width.
TEST(BloomFilterTest, AnEmptyImagePassesThrough) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "サイズ固定" : "grown");
        auto filter = FilterTest::instance<BloomFilter>();
        ASSERT_TRUE(filter);
        filter->keepSize.value = keep ? 1 : 0;
        FilterTest::expectEmptyImagePassesThrough(*filter);
    }
}

}  // namespace
