// エッジ抽出 through the registered class: colour, luminance and alpha edges from a 3 × 3 Prewitt gradient
// with the border repeated, against a CPU version (on textured images of odd sizes too, where the loads a
// quad's pixels share cross the edges); no edges on a flat image; a negative しきい値 showing
// the colour over flat areas; the colour driven by a 拡張色設定.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "effects/EdgeFilter.h"
#include "effects/FilterFixture.h"
#include "effects/YuvColour.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

enum class Mode { Colour, Luminance, Alpha };

Image reference(const Image& source, Mode mode, float strength, float threshold, std::array<float, 3> colour) {
    Image out(source.width, source.height);
    for (int y = 0; y < int(source.height); ++y)
        for (int x = 0; x < int(source.width); ++x) {
            float gx[4] = {0, 0, 0, 0}, gy[4] = {0, 0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Px c = ShaderTest::pixelClamped(source, x + dx, y + dy);
                    const auto ycc = Effect::YuvColour::fromRgb(c[0], c[1], c[2]);
                    const float v[4] = {ycc[0], ycc[1], ycc[2], c[3]};
                    for (int i = 0; i < 4; ++i) gx[i] += float(dx) * v[i], gy[i] += float(dy) * v[i];
                }
            auto magnitude = [&](int i) { return std::sqrt(gx[i] * gx[i] + gy[i] * gy[i]); };
            const float edge = mode == Mode::Colour      ? magnitude(0) + magnitude(1) + magnitude(2)
                               : mode == Mode::Luminance ? magnitude(0)
                                                         : magnitude(3);
            const float a = ShaderTest::pixel(source, x, y)[3];
            const float k = a * std::clamp((edge - threshold * 0.01f) * strength * 0.01f, 0.0f, 1.0f);
            out.set(std::uint32_t(x), std::uint32_t(y), colour[0] * k, colour[1] * k, colour[2] * k, k);
        }
    return out;
}

Image run(const Image& source, Mode mode, double strength, double threshold, std::uint32_t rgb) {
    auto filter = FilterTest::instance<Effect::EdgeFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->luminanceEdges.value = mode == Mode::Luminance ? 1 : 0;
    filter->alphaEdges.value = mode == Mode::Alpha ? 1 : 0;
    filter->strength.setValue(strength, 0);
    filter->threshold.setValue(threshold, 0);
    filter->color.setRgb(rgb);
    return FilterTest::filter(*filter, source);
}

// A red square on opaque blue, its top right corner half transparent, on a 5 × 4 image.
Image square() {
    std::vector<Px> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            Px p = inside ? Px{1, 0, 0, 1} : Px{0, 0, 1, 1};
            if (x == 3 && y == 1) p = {0.5f, 0, 0, 0.5f};
            pixels.push_back(p);
        }
    return ShaderTest::makeImage(5, 4, pixels);
}

TEST(EdgeFilterTest, EdgesOfColourLuminanceAndAlpha) {
    const Image square = ::square();
    struct Case {
        const char* name;
        Mode mode;
        double strength, threshold;
        std::uint32_t rgb;
        std::array<float, 3> colour;
    };
    for (const Case& c : {
             Case{"colour edges", Mode::Colour, 100, 0, 0xffffff, {1, 1, 1}},
             Case{"luminance edges", Mode::Luminance, 100, 0, 0xffffff, {1, 1, 1}},
             Case{"alpha edges", Mode::Alpha, 100, 0, 0x00ff00, {0, 1, 0}},
             Case{"a threshold and a strength", Mode::Colour, 300, 50, 0xffffff, {1, 1, 1}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(square, c.mode, c.strength, c.threshold, c.rgb),
                                            reference(square, c.mode, float(c.strength), float(c.threshold), c.colour),
                                            ShaderTest::kHalfAbsolute));
    }
}

// Each pixel loads a quarter of its quad's texels and takes the rest from the other three pixels: against
// the CPU version on images with detail at every scale, of odd and even sizes (so that quads cross the
// right and bottom edges, whose neighbours repeat the edge) and in every mode.
TEST(EdgeFilterTest, TheQuadsSharedLoadsGiveTheWholeWindow) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        Mode mode;
        double strength, threshold;
    };
    const Case cases[] = {{"colour edges", 37, 30, Mode::Colour, 100, 0},
                          {"luminance edges", 36, 29, Mode::Luminance, 400, 5},
                          {"alpha edges", 33, 31, Mode::Alpha, 250, -10},
                          {"one pixel", 1, 1, Mode::Colour, 100, -20},
                          {"a column", 1, 6, Mode::Luminance, 300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image source = FilterTest::texturedImage(c.width, c.height);
        EXPECT_TRUE(ShaderTest::imagesMatch(
            run(source, c.mode, c.strength, c.threshold, 0xff8020),
            reference(source, c.mode, float(c.strength), float(c.threshold), {1, 128 / 255.0f, 32 / 255.0f}),
            FilterTest::kDirectForm));
    }
}

TEST(EdgeFilterTest, AFlatImageHasNoEdgesUnlessTheThresholdIsNegative) {
    const Image flat = ShaderTest::filledImage(3, 3, {0.4f, 0.2f, 0.1f, 1});
    EXPECT_TRUE(ShaderTest::imagesMatch(run(flat, Mode::Colour, 100, 0, 0xffffff),
                                        ShaderTest::filledImage(3, 3, {0, 0, 0, 0}), ShaderTest::kHalfAbsolute));
    // -しきい値/100 × 強さ/100 = 0.25 × 2.
    EXPECT_TRUE(ShaderTest::imagesMatch(run(flat, Mode::Luminance, 200, -25, 0xff0000),
                                        ShaderTest::filledImage(3, 3, {0.5f, 0, 0, 0.5f}), ShaderTest::kHalfAbsolute));
}

// A script may move しきい値 and 強さ to any number: one that is no number counts 0, an infinite one as the
// item's end, and one past any float far beyond any edge, never leaving the image without edges where 0
// would draw them, nor with values that are no number.
TEST(EdgeFilterTest, ValuesMovedToAnyNumberDrawAsTheNearestValueInReach) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image source = square();
    struct Case {
        const char* name;
        bool movesThreshold;
        double moved;
        float used;  // the value the reference draws with
    };
    const Case cases[] = {
        {"しきい値 no number", true, nan, 0},
        {"しきい値 +inf", true, inf, 100},
        {"しきい値 -inf", true, -inf, -100},
        {"しきい値 past any float", true, 1e300, 1e32f},
        {"しきい値 below any float", true, -1e300, -1e32f},
        {"強さ no number", false, nan, 0},
        {"強さ +inf", false, inf, 1000},
        {"強さ past any float", false, 1e300, 1e32f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
        movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.moved));
        auto filter = FilterTest::instance<Effect::EdgeFilter>();
        ASSERT_TRUE(filter);
        (c.movesThreshold ? filter->threshold : filter->strength).assignMovement(*movements.back());
        const float strength = c.movesThreshold ? 100 : c.used, threshold = c.movesThreshold ? c.used : 0;
        EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*filter, source),
                                            reference(source, Mode::Luminance, strength, threshold, {1, 1, 1}),
                                            ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
