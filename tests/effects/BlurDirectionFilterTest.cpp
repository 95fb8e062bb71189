// 方向ブラー through the registered class: the grown sizes and sample counts, the weighted line against a
// CPU walk of the same arithmetic, and the copy at range 0.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "effects/BlurDirectionFilter.h"
#include "effects/FilterFixture.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::BlurDirectionFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;
using ShaderTest::Px;

// The shader's walk: N forward samples from the pixel, N − 1 backward, weights 1 − i²/N².
Image reference(const Image& in, std::uint32_t ow, std::uint32_t oh, float range, float angle, int n) {
    const float a = angle * 0.017453292f;
    const float sx = -std::sin(a) * range / float(n), sy = std::cos(a) * range / float(n);
    const float ox = (float(in.width) - float(ow)) / 2, oy = (float(in.height) - float(oh)) / 2;
    Image out(ow, oh);
    for (std::uint32_t qy = 0; qy < oh; ++qy) {
        for (std::uint32_t qx = 0; qx < ow; ++qx) {
            const float px = float(qx) + 0.5f + ox, py = float(qy) + 0.5f + oy;
            Px sum = ShaderTest::pixel(in, int(std::floor(px)), int(std::floor(py)));
            float weights = 1;
            for (int i = 1; i < n; ++i) {
                const float w = 1 - float(i * i) / float(n * n);
                const float fi = float(i);
                sum = ShaderTest::add(
                    sum, ShaderTest::scale(
                             ShaderTest::pixel(in, int(std::floor(px + fi * sx)), int(std::floor(py + fi * sy))), w));
                sum = ShaderTest::add(
                    sum, ShaderTest::scale(
                             ShaderTest::pixel(in, int(std::floor(px - fi * sx)), int(std::floor(py - fi * sy))), w));
                weights += 2 * w;
            }
            sum = ShaderTest::scale(sum, 1 / weights);
            out.set(qx, qy, half(sum[0]), half(sum[1]), half(sum[2]), half(sum[3]));
        }
    }
    return out;
}

Image run(const Image& source, double range, double angle, bool keep, bool filterObject = false) {
    auto filter = FilterTest::instance<BlurDirectionFilter>();
    filter->range.setValue(range, 0);
    filter->angle.setValue(angle, 0);
    filter->keepSize.value = keep ? 1 : 0;
    Render::RenderSection section;
    section.filterObjectMode = filterObject ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

// A bright pixel in a transparent 9 × 7 image.
Image brightPixel() {
    Image image = ShaderTest::filledImage(9, 7, {0, 0, 0, 0});
    image.set(4, 3, 1, half(0.5f), half(0.25f), 1);
    return image;
}

TEST(BlurDirectionFilterTest, GrowsAlongTheLineUnlessTheSizeIsKept) {
    const Image square = ShaderTest::filledImage(100, 100, {0.5f, 0.5f, 0.5f, 1});
    struct Case {
        const char* name;
        double range, angle;
        bool keep, filterObject;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {"vertical", 20, 0, false, false, 100, 140},
        {"diagonal: ceil(7.07) each side", 10, 45, false, false, 116, 116},
        {"keep size", 20, 0, true, false, 100, 100},
        {"filter object", 20, 0, false, true, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(square, c.range, c.angle, c.keep, c.filterObject);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
    }
    // Kept, a flat image stays flat at the centre and fades only towards the cut edges.
    const Image kept = run(square, 20, 0, true);
    EXPECT_NEAR(kept.at(50, 50)[3], 1.0f, 2e-3f);
    EXPECT_LT(kept.at(50, 0)[3], 0.9f);
}

TEST(BlurDirectionFilterTest, AveragesTheWeightedLine) {
    const Image source = brightPixel();
    // A sample may fall on the other side of a texel edge where the GPU rounds a product differently.
    const Tolerance oneSample = Tolerance::absolute(0.12f, 0.02f);
    struct Case {
        const char* name;
        double range, angle;
        bool keep;
        std::uint32_t width, height;
        int n;
    };
    const Case cases[] = {
        {"range 3 still takes 5 samples", 3, 0, false, 9, 13, 5},
        {"range 6 vertical", 6, 0, true, 9, 7, 6},
        {"horizontal", 4, 90, true, 9, 7, 5},
        {"a range past the diagonal takes ceil(hypot(9, 7)) samples", 20, 0, true, 9, 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.range, c.angle, c.keep);
        EXPECT_TRUE(
            imagesMatch(out, reference(source, c.width, c.height, float(c.range), float(c.angle), c.n), oneSample));
    }
    // Past the diagonal the count is ceil(hypot(9, 7)) = 12, not the range: the steps are 20 / 12 pixels long,
    // so the bright pixel keeps only its own sample, at the share of N = 12's weights.
    float weights = 1;
    for (int i = 1; i < 12; ++i) weights += 2 * (1 - float(i * i) / 144);
    EXPECT_NEAR(run(source, 20, 0, true).at(4, 3)[3], 1 / weights, 2e-3f);
    // Angle 0 spreads the pixel over its column only, 90 over its row only.
    const Image vertical = run(source, 6, 0, true);
    EXPECT_GT(vertical.at(4, 1)[3], 0.0f);
    EXPECT_EQ(vertical.at(3, 3)[3], 0.0f);
    const Image horizontal = run(source, 4, 90, true);
    EXPECT_GT(horizontal.at(2, 3)[3], 0.0f);
    EXPECT_EQ(horizontal.at(4, 2)[3], 0.0f);
}

TEST(BlurDirectionFilterTest, RangeZeroGivesAnEqualNewImage) {
    const Image source = brightPixel();
    auto filter = FilterTest::instance<BlurDirectionFilter>();
    filter->range.setValue(0, 0);
    Render::RenderSection section;
    auto input = MediaTest::makeBuffer(source);
    const Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    filter->filterVideo(out, section, std::move(input));
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out.get(), address);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), source, kHalfAbsolute));
}

// A script may move 範囲 or 角度 to any number: no number blurs nothing (range) or blurs vertically
// (angle), a range far past any image acts as one whose steps already leave it, and an angle past the
// item's turns blurs along its own direction.
TEST(BlurDirectionFilterTest, ItemsMovedPastTheirRangeActAsSoundValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Image source = FilterTest::texturedImage(12, 10);
    FilterTest::expectMovedValuesActAs<BlurDirectionFilter>(
        source, &BlurDirectionFilter::range, {{4, 4}, {nan, 0}, {-inf, 0}},
        [](BlurDirectionFilter& f) { f.angle.setValue(0, 0); }, kHalfAbsolute);
    // Far past the item's end (where its own points cannot go): every such range gives the same finite
    // image, cut at the largest side, whose samples beyond the pixel all leave the input.
    auto far = [&](double moved) {
        auto filter = FilterTest::instance<BlurDirectionFilter>();
        const FilterTest::FixedMovement script(moved);
        filter->range.assignMovement(script);
        filter->angle.setValue(0, 0);
        return FilterTest::filter(*filter, source);
    };
    const Image held = far(1.0e9);
    ASSERT_EQ(held.width, 12u);
    ASSERT_EQ(held.height, Media::ResourceBuffer::kMaxSize);
    for (const double moved : {inf, 1.0e30}) {
        SCOPED_TRACE(moved);
        EXPECT_TRUE(imagesMatch(far(moved), held, kHalfAbsolute));
    }
    // The pixel itself with weight 1 of the N = ceil(hypot(12, 10)) = 16 samples' sum of weights.
    float weights = 1;
    for (int i = 1; i < 16; ++i) weights += 2 * (1 - float(i * i) / 256);
    const std::uint32_t top = (Media::ResourceBuffer::kMaxSize - 10) / 2;
    EXPECT_NEAR(held.at(5, top + 4)[3], source.at(5, 4)[3] / weights, 2e-3f);
    FilterTest::expectMovedValuesActAs<BlurDirectionFilter>(
        source, &BlurDirectionFilter::angle,
        {{90.0, 90.0}, {nan, 0}, {inf, 0}, {-inf, 0}, {1.0e300, 0}, {1.0e10, 280}, {-1.0e20, -280}},
        [](BlurDirectionFilter& f) { f.range.setValue(4, 0); }, kHalfAbsolute);
}

// An object with nothing to draw (an image of no size): it stays empty, grown or kept,
// rather than failing the frame over a texture of no width.
TEST(BlurDirectionFilterTest, AnEmptyImagePassesThrough) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "サイズ固定" : "grown");
        auto filter = FilterTest::instance<BlurDirectionFilter>();
        filter->keepSize.value = keep ? 1 : 0;
        FilterTest::expectEmptyImagePassesThrough(*filter);
    }
}

}  // namespace
