// 境界ぼかし through the registered class on small images: the edge fade with its rounded corners and the
// alpha edge blur on a hard edge, each against a CPU reference of the same arithmetic, and the radius 0
// and aspect cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/BorderBlurFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::BorderBlurFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

float ease(float t) { return t * t * (3 - 2 * t); }

Image fadeReference(const Image& in, int rx, int ry) {
    Image out = in;
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float dx = std::min(px, float(in.width) - px), dy = std::min(py, float(in.height) - py);
            const float ux = 1 - ease(rx > 0 ? std::clamp(dx / float(rx), 0.0f, 1.0f) : 1);
            const float uy = 1 - ease(ry > 0 ? std::clamp(dy / float(ry), 0.0f, 1.0f) : 1);
            const float f = std::max(1 - std::sqrt(ux * ux + uy * uy), 0.0f);
            const float* p = in.at(x, y);
            out.set(x, y, half(f * p[0]), half(f * p[1]), half(f * p[2]), half(f * p[3]));
        }
    }
    return out;
}

Image alphaEdgeReference(const Image& in, int rx, int ry) {
    auto alphaBox = [](const Image& src, bool vertical, int r) {
        Image out(src.width, src.height);
        for (int y = 0; y < int(src.height); ++y) {
            for (int x = 0; x < int(src.width); ++x) {
                float sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += ShaderTest::pixel(src, vertical ? x : x + k, vertical ? y + k : y)[3];
                out.set(x, y, 0, 0, 0, half(sum * (1.0f / float(2 * r + 1))));
            }
        }
        return out;
    };
    const Image blurred = alphaBox(alphaBox(in, true, ry), false, rx);
    Image out = in;
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float* p = in.at(x, y);
            const float k = std::clamp(2 * blurred.at(x, y)[3] * p[3] - 1, 0.0f, 1.0f);
            out.set(x, y, half(k * p[0]), half(k * p[1]), half(k * p[2]), half(k * p[3]));
        }
    }
    return out;
}

Image run(double range, double aspect, bool alphaEdge, const Image& source) {
    auto filter = FilterTest::instance<BorderBlurFilter>();
    filter->range.setValue(range, 0);
    filter->aspect.setValue(aspect, 0);
    filter->alphaEdge.value = alphaEdge ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

const Image kOpaque = ShaderTest::filledImage(14, 10, {0.5f, 0.25f, 1, 1});

TEST(BorderBlurFilterTest, EdgeFadeRoundsTheCorners) {
    struct Case {
        double range, aspect;
        int rx, ry;
    };
    for (const Case c : {Case{3, 0, 3, 3}, Case{4, 50, 4, 2}, Case{4, -100, 0, 4}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE("範囲 " + std::to_string(c.range) + " 縦横比 " + std::to_string(c.aspect));
        const Image out = run(c.range, c.aspect, false, kOpaque);
        EXPECT_TRUE(imagesMatch(out, fadeReference(kOpaque, c.rx, c.ry), kHalfAbsolute));
    }
    // The corner fades more than the middle of an edge, the middle stays.
    const Image out = run(3, 0, false, kOpaque);
    EXPECT_LT(out.at(0, 0)[3], out.at(0, 5)[3]);
    EXPECT_FLOAT_EQ(out.at(7, 5)[3], 1.0f);
}

TEST(BorderBlurFilterTest, RangeZeroGivesAnEqualNewImage) {
    auto filter = FilterTest::instance<BorderBlurFilter>();
    filter->range.setValue(0, 0);
    Render::RenderSection section;
    auto input = MediaTest::makeBuffer(kOpaque);
    const Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    filter->filterVideo(out, section, std::move(input));
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out.get(), address);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), kOpaque, kHalfAbsolute));
}

// An object with nothing to draw still runs its filters: its empty image passes through either mode.
TEST(BorderBlurFilterTest, AnEmptyImagePassesThrough) {
    for (bool alphaEdge : {false, true}) {
        SCOPED_TRACE(alphaEdge ? "透明度の境界をぼかす" : "edge fade");
        auto filter = FilterTest::instance<BorderBlurFilter>();
        filter->alphaEdge.value = alphaEdge ? 1 : 0;
        FilterTest::expectEmptyImagePassesThrough(*filter);
    }
}

TEST(BorderBlurFilterTest, AlphaEdgeSoftensAHardEdge) {
    // An opaque block on the left, transparent on the right.
    Image hard = ShaderTest::filledImage(12, 8, {0, 0, 0, 0});
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) hard.set(x, y, 1, half(0.5f), 0, 1);
    }
    for (const Image* source : {static_cast<const Image*>(&hard), &kOpaque}) {
        const Image out = run(2, 0, true, *source);
        EXPECT_TRUE(imagesMatch(out, alphaEdgeReference(*source, 2, 2), kHalfAbsolute));
    }
    const Image out = run(2, 0, true, hard);
    EXPECT_FLOAT_EQ(out.at(2, 4)[3], 1.0f);  // the interior stays
    EXPECT_LT(out.at(5, 4)[3], 0.5f);        // the last opaque column fades
    EXPECT_EQ(out.at(6, 4)[3], 0.0f);        // nothing grows into the transparent part
    // The outermost column of an opaque image: coverage 3/5 gives 2 x 0.6 - 1.
    EXPECT_NEAR(run(2, 0, true, kOpaque).at(0, 5)[3], 0.2f, 2.0f / 1024);
}

TEST(BorderBlurFilterTest, EveryPixelIsWrittenWhenTheOutputsReuseStorage) {
    const Image left = ShaderTest::filledImage(14, 10, {1, 0, 1, 1});
    {
        FilterTest::leaveUsedStorage(14, 10, 1);
        auto probe = Media::ResourceBuffer::makeOverwritten(14, 10);
        ASSERT_TRUE(imagesMatch(MediaTest::readImage(*probe), left, kHalfAbsolute)) << "no storage was reused";
    }
    for (const bool alphaEdge : {false, true}) {
        SCOPED_TRACE(alphaEdge ? "alpha edge" : "edge fade");
        FilterTest::leaveUsedStorage(14, 10, 2);
        const Image out = run(3, 0, alphaEdge, kOpaque);
        EXPECT_TRUE(imagesMatch(out, alphaEdge ? alphaEdgeReference(kOpaque, 3, 3) : fadeReference(kOpaque, 3, 3),
                                kHalfAbsolute));
    }
}

// A script's 範囲 below 0 fades nothing; one beyond the integers fades as the largest image side does
// (here: everything) rather than wrapping around to no fade.
TEST(BorderBlurFilterTest, ScriptRangesBeyondTheItemStayWithinIt) {
    const int widest = int(Media::ResourceBuffer::kMaxSize);
    struct Case {
        const char* name;
        double range;
        int fade;
    };
    for (const Case& c :
         {Case{"below 0", -5, 0}, Case{"beyond int32", 3.0e9, widest}, Case{"infinite", HUGE_VAL, widest}}) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.range);
        auto filter = FilterTest::instance<BorderBlurFilter>();
        filter->range.assignMovement(script);
        EXPECT_TRUE(
            imagesMatch(FilterTest::filter(*filter, kOpaque), fadeReference(kOpaque, c.fade, c.fade), kHalfAbsolute));
    }
    // 縦横比 beyond ±100 (an infinite one too) fades one axis only, as ±100 does.
    for (const double aspect : {1.0e12, HUGE_VAL, -1.0e12, -HUGE_VAL}) {
        SCOPED_TRACE("縦横比 " + std::to_string(aspect));
        const FilterTest::FixedMovement script(aspect);
        auto filter = FilterTest::instance<BorderBlurFilter>();
        filter->range.setValue(3, 0);
        filter->aspect.assignMovement(script);
        const Image expected = aspect > 0 ? fadeReference(kOpaque, 3, 0) : fadeReference(kOpaque, 0, 3);
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, kOpaque), expected, kHalfAbsolute));
    }
}

}  // namespace
