// 放射ブラー through the registered class: the grown sizes and the centre correction, the radial paths
// against a CPU walk of the same arithmetic, the copy at range 0, and the routine other effects call.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "effect/OutputView.h"
#include "effects/BlurFilter.h"
#include "effects/FilterFixture.h"
#include "effects/RadialMean.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::BlurFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;
using ShaderTest::Px;

// The sample-by-sample mean of the filter's definition.
Image reference(const Image& in, std::uint32_t ow, std::uint32_t oh, float left, float top, float range, float x,
                float y, int n) {
    return RadialTest::radialMean(in, ow, oh, left, top, range, x, y, n);
}

// A bright 2 × 2 block off the centre of a transparent 12 × 10 image.
Image brightBlock() {
    Image image = ShaderTest::filledImage(12, 10, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 4; ++y)
        for (std::uint32_t x = 2; x < 4; ++x) image.set(x, y, 1, half(0.5f), half(0.25f), 1);
    return image;
}

struct Outcome {
    Image out;
    float centerX = 0, centerY = 0;  // the section's centre offset afterwards
};

Outcome run(const Image& source, double range, double x, double y, bool keep, bool filterObject = false) {
    auto filter = FilterTest::instance<BlurFilter>();
    filter->range.setValue(range, 0);
    filter->x.setValue(x, 0);
    filter->y.setValue(y, 0);
    filter->keepSize.value = keep ? 1 : 0;
    Render::RenderSection section;
    section.filterObjectMode = filterObject ? 1 : 0;
    section.view.values[Effect::OutputView::kCenterX] = 3;
    section.view.values[Effect::OutputView::kCenterY] = -2;
    Outcome r;
    r.out = FilterTest::filter(*filter, source, section);
    r.centerX = section.view.values[Effect::OutputView::kCenterX];
    r.centerY = section.view.values[Effect::OutputView::kCenterY];
    return r;
}

// A path case: the setting, the output's size and place, and the number of samples a path takes.
struct PathCase {
    const char* name;
    double range, x, y;
    bool keep;
    std::uint32_t width, height;
    float left, top;
    int n;
};

TEST(BlurFilterTest, GrowsAboutTheCentreAndCorrectsTheObjectCentre) {
    const Image source = brightBlock();
    struct Case {
        const char* name;
        double range, x, y;
        bool keep, filterObject;
        std::uint32_t width, height;
        float centerX, centerY;  // starting from (3, -2)
    };
    // 12 × 10 at 80 %: k = 5, left = trunc(6 − 30 − 0.5) = −24, right = trunc(6 + 30 + 0.5) = 36.
    // X = 100: cx = 106, left = trunc(106 − 530 − 0.5) = −424, right = max(12, trunc(106 − 94 × 5 + 0.5)) = 12;
    // the correction is −0.5 × ((12 − 12) − 424) = +212.
    const Case cases[] = {
        {"centred 80", 80, 0, 0, false, false, 60, 50, 3, -2},   {"centred 50", 50, 0, 0, false, false, 24, 20, 3, -2},
        {"X 100", 80, 100, 0, false, false, 436, 50, 215, -2},   {"keep size", 80, 100, 0, true, false, 12, 10, 3, -2},
        {"filter object", 80, 0, 0, false, true, 12, 10, 3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(source, c.range, c.x, c.y, c.keep, c.filterObject);
        EXPECT_EQ(r.out.width, c.width);
        EXPECT_EQ(r.out.height, c.height);
        EXPECT_FLOAT_EQ(r.centerX, c.centerX);
        EXPECT_FLOAT_EQ(r.centerY, c.centerY);
    }
    // 4000 wide at 80 %: left = −8000, right = 12000, cut to 16384 on the right; the correction follows
    // the cut: −0.5 × ((8384 − 4000) − 8000) = +1808.
    const Outcome wide = run(ShaderTest::filledImage(4000, 2, {1, 1, 1, 1}), 80, 0, 0, false);
    EXPECT_EQ(wide.out.width, 16384u);
    EXPECT_EQ(wide.out.height, 10u);
    EXPECT_FLOAT_EQ(wide.centerX, 3 + 1808);
    EXPECT_FLOAT_EQ(wide.centerY, -2);
}

// Where cutting the right streaks alone would cut into the image, the cut keeps the whole image and takes
// the far end of the left streaks too; the correction follows the cut, so the image stays in place.
TEST(BlurFilterTest, TheCutAtTheLargestSizeKeepsTheWholeImage) {
    struct Case {
        const char* name;
        std::uint32_t width;
        double range, x;
        std::int32_t left;  // the kept extent's left edge in input pixels
    };
    // 4000 wide, centre on the right edge: left = −16000, right = 4000, kept from −12384.
    // 16384 wide at 50 %: −8192 to 24576, kept from 0 (the image alone is as wide as the largest size).
    const Case cases[] = {{"centre at the right edge", 4000, 80, 2000, -12384},
                          {"image at the limit", 16384, 50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(ShaderTest::filledImage(c.width, 1, {1, 1, 1, 1}), c.range, c.x, 0, false);
        ASSERT_EQ(r.out.width, 16384u);
        EXPECT_FLOAT_EQ(r.centerX,
                        3 - 0.5f * static_cast<float>(16384 + 2 * c.left - static_cast<std::int32_t>(c.width)));
        // The row of the input, wherever the extent's top lies: the middle of the output's rows.
        const std::uint32_t row = r.out.height / 2;
        // The image's first and last columns, whose paths stay inside it, are whole.
        for (const std::uint32_t column : {0u, c.width - 1}) {
            SCOPED_TRACE(column);
            EXPECT_NEAR(r.out.at(static_cast<std::uint32_t>(static_cast<std::int32_t>(column) - c.left), row)[3], 1,
                        2e-3f);
        }
    }
}

TEST(BlurFilterTest, EachPixelAveragesItsPathTowardsTheCentre) {
    const Image source = brightBlock();
    // One sample may fall on the other side of a texel edge where the GPU rounds a product differently.
    const Tolerance onePath = Tolerance::absolute(1.05f / 10, 0.01f);
    // 50 % on 12 × 10: k = 2, left = −6, top = −5, dx = 6, dy = 5, N = max(trunc(hypot(6, 5)), 10) = 10.
    const PathCase cases[] = {
        {"grown", 50, 0, 0, false, 24, 20, -6, -5, 10},
        {"kept, centre moved", 30, -2, 1, true, 12, 10, 0, 0, 10},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(source, c.range, c.x, c.y, c.keep);
        EXPECT_TRUE(imagesMatch(
            r.out, reference(source, c.width, c.height, c.left, c.top, float(c.range), float(c.x), float(c.y), c.n),
            onePath));
    }
    // The streak of the block reaches away from the centre, not towards it.
    const Outcome r = run(source, 50, 0, 0, false);
    EXPECT_GT(r.out.at(6, 6)[3], 0.0f);    // the block's place grown outwards: 2 × (2..4) − 6 ± …
    EXPECT_EQ(r.out.at(12, 10)[3], 0.0f);  // the centre sees nothing of it
    for (std::uint32_t y = 0; y < r.out.height; ++y)
        for (std::uint32_t x = 0; x < r.out.width; ++x)
            for (int ch = 0; ch < 4; ++ch) ASSERT_TRUE(std::isfinite(r.out.at(x, y)[ch]));
}

// The walk over the path's stretch through the input, one load a run of samples on one texel, against the
// sample-by-sample mean on an image with detail everywhere: grown and kept, the centre moved and outside
// the image, short and long paths (N = 80 puts up to eight samples on a texel near the centre).
TEST(BlurFilterTest, TheRunWalkMatchesTheSampleMeanOnATexturedImage) {
    const Image source = FilterTest::texturedImage(64, 48);
    // 64 × 48, centred, 80 %: k = 5, left = trunc(32 − 160 − 0.5) = −128, top = −96, dx = 64, dy = 48, N = 80.
    // X = 50 at 20 %: cx = 82, left = trunc(82 − 102.5 − 0.5) = −21, right = max(64, 60), top = −6,
    // bottom = 54, N = max(trunc(hypot(21, 6)), 10) = 21.
    const PathCase cases[] = {
        {"grown 80", 80, 0, 0, false, 320, 240, -128, -96, 80},
        {"kept 80, centre moved", 80, 10, -7, true, 64, 48, 0, 0, 80},
        {"grown 20, centre outside", 20, 50, 0, false, 85, 60, -21, -6, 21},
        {"kept 50", 50, 0, 0, true, 64, 48, 0, 0, 40},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(source, c.range, c.x, c.y, c.keep);
        EXPECT_TRUE(imagesMatch(
            r.out, reference(source, c.width, c.height, c.left, c.top, float(c.range), float(c.x), float(c.y), c.n),
            FilterTest::kDirectForm));
    }
}

TEST(BlurFilterTest, RangeZeroCopiesAndExecuteLeavesItsInput) {
    const Image source = brightBlock();
    const Outcome r = run(source, 0, 50, 0, false);
    EXPECT_TRUE(imagesMatch(r.out, source, kHalfAbsolute));
    EXPECT_FLOAT_EQ(r.centerX, 3);

    // The routine on the prototype, as the flash filter and the scene change call it.
    BlurFilter& blur = FilterTest::prototype<BlurFilter>();
    auto input = MediaTest::makeBuffer(source);
    std::array<float, 2> correction{};
    auto out = blur.execute(*input, correction, 50, 0, 0, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 24u);
    EXPECT_FLOAT_EQ(correction[0], 0);  // a centred growth moves nothing
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*input), source, kHalfAbsolute));
    auto copy = blur.execute(*input, correction, 0, 0, 0, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), input.get());
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*copy), source, kHalfAbsolute));
}

// A script may move 範囲 past 80, to no number or without end: the image stays finite and within the
// largest size.
TEST(BlurFilterTest, RangeMovedPastItsEndStaysFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const Image source = FilterTest::texturedImage(12, 10);
    for (const double moved : {99.5, 100.0, 150.0, inf}) {
        SCOPED_TRACE(moved);
        auto filter = FilterTest::instance<BlurFilter>();
        const FilterTest::FixedMovement script(moved);
        filter->range.assignMovement(script);
        const Image out = FilterTest::filter(*filter, source);
        ASSERT_GT(out.width, 0u);
        EXPECT_LE(out.width, 16384u);
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x)
                for (int ch = 0; ch < 4; ++ch) ASSERT_TRUE(std::isfinite(out.at(x, y)[ch])) << x << "," << y;
    }
}

// An infinite 範囲 is the item's end and no number blurs nothing; past 99 every range, 1e300 (no float)
// included, takes streaks as long as 99 does, the length the growth already stops at.
TEST(BlurFilterTest, RangeMovedToAnyNumberActsAsASoundRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image source = FilterTest::texturedImage(12, 10);
    FilterTest::expectMovedValuesActAs<BlurFilter>(source, &BlurFilter::range, {{inf, 80}, {nan, 0}}, nullptr,
                                                   kHalfAbsolute);
    auto scripted = [&](double moved) {
        auto filter = FilterTest::instance<BlurFilter>();
        const FilterTest::FixedMovement script(moved);
        filter->range.assignMovement(script);
        return FilterTest::filter(*filter, source);
    };
    const Image longest = scripted(99);
    EXPECT_EQ(longest.width, 1200u);
    for (const double moved : {150.0, 1.0e300}) {
        SCOPED_TRACE(moved);
        EXPECT_TRUE(imagesMatch(scripted(moved), longest, kHalfAbsolute));
    }
}

// An object with nothing to draw (an image of no size): the blur hands an empty image
// back, as the other blurs do, rather than failing the frame over a texture of no width.
TEST(BlurFilterTest, AnEmptyImagePassesThrough) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "サイズ固定" : "grown");
        auto filter = FilterTest::instance<BlurFilter>();
        filter->keepSize.value = keep ? 1 : 0;
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
    // The routine the flash filter calls, with and without a range.
    BlurFilter& blur = FilterTest::prototype<BlurFilter>();
    for (const float range : {0.0f, 50.0f}) {
        SCOPED_TRACE(range);
        Media::ResourceBuffer empty(0, 0);
        std::array<float, 2> correction{};
        auto out = blur.execute(empty, correction, range, 10, 0, false);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->empty());
        EXPECT_FLOAT_EQ(correction[0], 0);
    }
}

}  // namespace
