// レンズブラー through the registered class: the window of the figure's own mask (read back, so that the
// test checks the window and not the rasteriser) against a CPU sum, both sizes and both paths, the
// highlight transform at range 0, the grown corners staying finite, and 円 standing in for a figure
// that gives no mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/BokehFilter.h"
#include "effects/FilterFixture.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderSection.h"
#include "support/LogCapture.h"

namespace {

using Effect::BokehFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

constexpr float kE = 2.718281828f;

// The figures the filter draws its windows from.
Resource::ResourceService& resources() {
    FilterTest::registry();
    static Resource::ResourceService* made =
        Resource::ResourceService::instance() ? Resource::ResourceService::instance() : new Resource::ResourceService();
    return *made;
}

// The d × d alpha mask of a figure as the filter makes it, read back.
std::vector<float> maskOf(std::int32_t figure, int d) {
    std::unique_ptr<Media::ResourceBuffer> mask = resources().figures.renderFigure(figure, d, d, d, d);
    EXPECT_NE(mask, nullptr);
    std::vector<float> values(static_cast<std::size_t>(d * d), 0.0f);
    if (!mask) return values;
    Media::CpuAccessBuffer staging(mask->width, mask->height, Media::Direct3DService::Get().maskFormat);
    Media::Direct3DService::Get().context->copyResource(staging.texture, mask->texture);
    Media::CpuAccessBuffer::Read read(staging);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) values[std::size_t(y * d + x)] = float(read.data()[y * read.rowPitch() + x]) / 255;
    return values;
}

float raise(float c, float base) { return std::exp(std::clamp(c, 0.0f, 1.0f) * base + 1) - kE; }
float lower(float v, float base) { return (std::log(std::max(v, 0.0f) + kE) - 1) / base; }

// The direct path: the window anchored as the shader anchors it, then the transform back.
Image reference(const Image& in, int r, bool keep, float light, std::int32_t figure) {
    const int d = 2 * r + 1;
    const std::vector<float> m = maskOf(figure, d);
    const float base = light * 0.15f + 1;
    const int ow = int(in.width) + (keep ? 0 : 2 * r), oh = int(in.height) + (keep ? 0 : 2 * r);
    const int offX = keep ? -r : -2 * r, offY = keep ? r + 1 : 1;
    std::vector<Px> lifted(std::size_t(in.width) * in.height);
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float* p = in.at(x, y);
            lifted[y * in.width + x] = Px{raise(p[0], base), raise(p[1], base), raise(p[2], base), p[3]};
        }
    auto raised = [&](int x, int y) {
        if (keep) {
            x = std::clamp(x, 0, int(in.width) - 1);
            y = std::clamp(y, 0, int(in.height) - 1);
        }
        if (x < 0 || y < 0 || x >= int(in.width) || y >= int(in.height)) return Px{};
        return lifted[std::size_t(y) * in.width + std::size_t(x)];
    };
    Image out(static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh));
    for (int qy = 0; qy < oh; ++qy) {
        for (int qx = 0; qx < ow; ++qx) {
            Px sum{};
            float weights = 0;
            for (int j = 0; j < d; ++j) {
                for (int i = 0; i < d; ++i) {
                    const float w = m[std::size_t(j * d + i)];
                    if (w == 0) continue;
                    sum = ShaderTest::add(sum, ShaderTest::scale(raised(qx + offX + i, qy + offY - 1 - j), w));
                    weights += w;
                }
            }
            sum = ShaderTest::scale(sum, 1 / weights);
            out.set(std::uint32_t(qx), std::uint32_t(qy), half(lower(sum[0], base)), half(lower(sum[1], base)),
                    half(lower(sum[2], base)), half(sum[3]));
        }
    }
    return out;
}

Image run(const Image& source, double range, double light, std::int32_t figure, bool keep) {
    resources();
    auto filter = FilterTest::instance<BokehFilter>();
    filter->range.setValue(range, 0);
    filter->lightStrength.setValue(light, 0);
    filter->shape.value = figure;
    filter->keepSize.value = keep ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

// A bright square and a dim pixel on transparent ground.
Image scene() {
    Image image = ShaderTest::filledImage(10, 8, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 5; ++y)
        for (std::uint32_t x = 3; x < 6; ++x) image.set(x, y, 1, half(0.75f), half(0.25f), 1);
    image.set(8, 6, half(0.2f), half(0.4f), half(0.1f), half(0.5f));
    return image;
}

bool allFinite(const Image& image) {
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(image.at(x, y)[c])) return false;
    return true;
}

TEST(BokehFilterTest, TheDirectPathSumsTheFiguresWindow) {
    const Image source = scene();
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        int r;
        bool keep;
        float light;
        std::int32_t figure;
    };
    const Case cases[] = {
        {"circle grown", 2, false, 0, 1},
        {"circle kept", 2, true, 0, 1},
        {"star grown, bright", 3, false, 32, 6},
        {"triangle kept, bright", 3, true, 20, 3},
        {"background: the whole window", 1, false, 0, 0},
        {"circle kept, the smallest window", 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.r, c.light, c.figure, c.keep);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.r, c.keep, c.light, c.figure), tolerance));
        EXPECT_TRUE(allFinite(out));
    }
    // The grown corners see only the transparent surround: (0, 0, 0, 0), not the −∞ of ln(0).
    const Image grown = run(source, 3, 32, 1, false);
    for (const float v : {grown.at(0, 0)[0], grown.at(0, 0)[3], grown.at(15, 13)[1]}) EXPECT_EQ(v, 0.0f);
    // Kept, the window repeats the image's edges, as the runs do for the larger windows: the smallest circle
    // (whose every texel differs, summed tap by tap) leaves a flat image flat up to its corners.
    const Image flat = ShaderTest::filledImage(10, 8, {0.5f, 0.25f, 0.75f, 1});
    for (const int r : {1, 2}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(imagesMatch(run(flat, r, 0, 1, true), flat, tolerance));
    }
}

// The loads of the window's runs (stretches of equal weight along the mask's rows): two for a stretch,
// one for a single texel.
int runLoads(const std::vector<float>& m, int d) {
    int loads = 0;
    for (int j = 0; j < d; ++j) {
        for (int i = 0; i < d;) {
            const float value = m[std::size_t(j * d + i)];
            int end = i + 1;
            while (end < d && m[std::size_t(j * d + end)] == value) ++end;
            if (value > 0) loads += end - i > 1 ? 2 : 1;
            i = end;
        }
    }
    return loads;
}

// The direct window through the rows' running sums against the sum of every tap: textured detail under
// the largest direct windows, figures with several runs a row, edges kept and grown, windows across the
// edges and wholly inside the image, and a dark stretch
// at the end of a long bright row (where running sums in floats would have lost the dark texels' few
// units to the rounding of the bright sum before them).
TEST(BokehFilterTest, TheRunningSumsGiveTheSumOfEveryTap) {
    Image textured = FilterTest::texturedImage(30, 24);
    for (std::uint32_t y = 4; y < 12; ++y)
        for (std::uint32_t x = 6; x < 14; ++x) textured.set(x, y, 1, half(0.95f), half(0.6f), 1);
    // Large enough that the windows of its middle lie wholly inside it.
    Image large = FilterTest::texturedImage(96, 84);
    for (std::uint32_t y = 30; y < 50; ++y)
        for (std::uint32_t x = 40; x < 70; ++x) large.set(x, y, 1, half(0.9f), half(0.8f), 1);
    Image row = ShaderTest::filledImage(320, 3, {1, 1, 1, 1});
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 300; x < 320; ++x) row.set(x, y, half(0.02f), half(0.01f), 0, half(0.8f));
    struct Case {
        const char* name;
        const Image& source;
        int r;
        bool keep;
        float light;
        std::int32_t figure;
    };
    const Case cases[] = {
        {"circle 39 grown", textured, 39, false, 32, 1},
        {"circle 39 kept, brightest", textured, 39, true, 60, 1},
        {"star 12 grown", textured, 12, false, 0, 6},
        {"heart 20 kept", textured, 20, true, 32, 7},
        {"hexagon 5 grown", textured, 5, false, 32, 5},
        {"circle 39 inside a larger image", large, 39, false, 32, 1},
        {"star 30 inside a larger image, kept", large, 30, true, 60, 6},
        {"dark end of a bright row", row, 4, false, 60, 1},
        {"dark end of a bright row, kept", row, 4, true, 60, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int d = 2 * c.r + 1;
        ASSERT_LT(runLoads(maskOf(c.figure, d), d), d * d) << "the window is not summed by runs";
        const Image out = run(c.source, c.r, c.light, c.figure, c.keep);
        const Image expected = reference(c.source, c.r, c.keep, c.light, c.figure);
        EXPECT_TRUE(imagesMatch(out, expected, FilterTest::kDirectForm));
        if (c.source.width == row.width) {
            // The dark end stays dark: its colour is that of the dark texels, not of rounding.
            const std::uint32_t x = out.width - 3, y = out.height / 2;
            EXPECT_NEAR(out.at(x, y)[0], expected.at(x, y)[0], 1.0f / 255);
        }
    }
}

TEST(BokehFilterTest, LargeWindowsRunOnAReducedImage) {
    // Radius 39 (d = 79) is the last direct window, 40 (d = 81) the first reduced one (s = 2, d' = 41).
    const Image flat = ShaderTest::filledImage(24, 20, {0.5f, 0.25f, 0.75f, 1});
    for (const int r : {39, 40, 120}) {
        SCOPED_TRACE(r);
        const Image grown = run(flat, r, 0, 1, false);
        EXPECT_EQ(grown.width, 24u + 2 * std::uint32_t(r));
        EXPECT_EQ(grown.height, 20u + 2 * std::uint32_t(r));
        EXPECT_TRUE(allFinite(grown));
        // Kept, the repeated edges leave a flat image flat.
        const Image kept = run(flat, r, 0, 1, true);
        ASSERT_EQ(kept.width, 24u);
        EXPECT_TRUE(imagesMatch(kept, flat, Tolerance::absolute(4.0f / 1024, 2.0f / 1024)));
        // Grown, the middle holds the object at partial cover a, its colour the transform of a × raised
        // colour; the far corner holds nothing.
        const float* middle = grown.at(grown.width / 2, grown.height / 2);
        EXPECT_GT(middle[3], 0.0f);
        EXPECT_LT(middle[3], 1.0f);
        EXPECT_NEAR(middle[1], lower(middle[3] * raise(0.25f, 1), 1), 0.01f);
        EXPECT_EQ(grown.at(0, 0)[3], 0.0f);
        // The window reaches about r pixels: nearly r to the left of the object it still sees it.
        const std::uint32_t row = grown.height / 2;
        EXPECT_GT(grown.at(3, row)[3], 0.0f);
        EXPECT_LT(grown.at(3, row)[3], grown.at(std::uint32_t(r) / 2, row)[3]);
    }
}

// The reduced path as defined: the raised image reduced s times by box means (rows first, the last row
// and column repeated), then the figure's d' × d' window sampled linearly on it, s pixels apart, and the
// transform back.
Image reducedReference(const Image& in, int r, bool keep, float light, std::int32_t figure) {
    const int d = 2 * r + 1, s = d / 80 + 1, dr = (d + s) / s;
    const std::vector<float> m = maskOf(figure, dr);
    const float base = light * 0.15f + 1;
    const int w = int(in.width), h = int(in.height);
    const int rw = (w + s - 1) / s, rh = (h + s - 1) / s;
    Image rows(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(rh));
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < w; ++x) {
            Px sum{};
            for (int k = 0; k < s; ++k) {
                const Px p = ShaderTest::pixel(in, x, std::min(s * y + k, h - 1));
                sum = ShaderTest::add(
                    sum, {half(raise(p[0], base)), half(raise(p[1], base)), half(raise(p[2], base)), p[3]});
            }
            sum = ShaderTest::scale(sum, 1.0f / float(s));
            rows.set(std::uint32_t(x), std::uint32_t(y), half(sum[0]), half(sum[1]), half(sum[2]), half(sum[3]));
        }
    Image reduced(static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh));
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            Px sum{};
            for (int k = 0; k < s; ++k)
                sum = ShaderTest::add(sum, ShaderTest::pixel(rows, std::min(s * x + k, w - 1), y));
            sum = ShaderTest::scale(sum, 1.0f / float(s));
            reduced.set(std::uint32_t(x), std::uint32_t(y), half(sum[0]), half(sum[1]), half(sum[2]), half(sum[3]));
        }
    const int ow = w + (keep ? 0 : 2 * r), oh = h + (keep ? 0 : 2 * r);
    const float fw = float(w), fh = float(h), stepX = float(s) / fw, stepY = float(s) / fh;
    const float offX = (fw - float(ow)) / 2 / fw - (float(dr) - 1) * stepX / 2;
    const float offY = (float(dr) + 1) * stepY / 2 + (fh - float(oh)) / 2 / fh;
    Image out(static_cast<std::uint32_t>(ow), static_cast<std::uint32_t>(oh));
    for (int qy = 0; qy < oh; ++qy) {
        for (int qx = 0; qx < ow; ++qx) {
            const float u = (float(qx) + 0.5f) / fw + offX, v = (float(qy) + 0.5f) / fh + offY;
            Px sum{};
            float weights = 0;
            for (int j = 0; j < dr; ++j)
                for (int i = 0; i < dr; ++i) {
                    const float wgt = m[std::size_t(j * dr + i)];
                    const float su = u + float(i) * stepX, sv = v - float(j + 1) * stepY;
                    const Px t =
                        keep ? ShaderTest::sampleClamp(reduced, su, sv) : ShaderTest::sampleBorder(reduced, su, sv);
                    sum = ShaderTest::add(sum, ShaderTest::scale(t, wgt));
                    weights += wgt;
                }
            sum = ShaderTest::scale(sum, 1 / weights);
            out.set(std::uint32_t(qx), std::uint32_t(qy), half(lower(sum[0], base)), half(lower(sum[1], base)),
                    half(lower(sum[2], base)), half(sum[3]));
        }
    }
    return out;
}

// The reduced path on an image with sharp edges and texture against the window sum of its definition:
// the window's place is exact to a fraction of a reduced texel (half a texel's shift fails), kept and
// grown, s = 2 and s = 3, on sizes that s divides and sizes it does not (the samples then drift across
// the reduced texels), with a figure of several runs a row.
TEST(BokehFilterTest, TheReducedPathSamplesTheFiguresWindowOnTheReducedImage) {
    Image source = FilterTest::texturedImage(36, 30);
    for (std::uint32_t y = 6; y < 18; ++y)
        for (std::uint32_t x = 4; x < 16; ++x) source.set(x, y, 1, half(0.9f), half(0.3f), 1);
    Image odd = FilterTest::texturedImage(37, 29);
    for (std::uint32_t y = 3; y < 11; ++y)
        for (std::uint32_t x = 20; x < 31; ++x) odd.set(x, y, 1, 1, half(0.8f), 1);
    struct Case {
        const char* name;
        const Image& image;
        int r;
        bool keep;
        float light;
        std::int32_t figure;
    };
    const Case cases[] = {
        {"range 40 kept (s = 2)", source, 40, true, 32, 1},
        {"range 40 grown", source, 40, false, 32, 1},
        {"range 100 kept (s = 3), no highlight", source, 100, true, 0, 1},
        {"range 82 grown (s = 3 divides d = 165: d' = 56)", source, 82, false, 32, 1},
        {"odd size, range 41 grown, brightest", odd, 41, false, 60, 1},
        {"odd size, range 100 kept, star", odd, 100, true, 32, 6},
        {"odd size, range 60 grown, heart", odd, 60, false, 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(c.image, c.r, c.light, c.figure, c.keep);
        EXPECT_TRUE(
            imagesMatch(out, reducedReference(c.image, c.r, c.keep, c.light, c.figure), FilterTest::kDirectForm));
    }
}

// An image so wide that the lattice of the reduced window's samples passes the largest side: the window
// is then sampled linearly on the reduced image, its edges repeated when the size is kept and transparent
// beyond them when the image grows.
TEST(BokehFilterTest, AWideImageSamplesItsReducedWindowWithTheSizesEdges) {
    const Image kept = run(ShaderTest::filledImage(16384, 2, {0.5f, 0.25f, 0.75f, 1}), 40, 32, 1, true);
    ASSERT_EQ(kept.width, 16384u);
    ASSERT_EQ(kept.height, 2u);
    // Kept, every sample reads the flat image: even the corners stay opaque and keep their colour.
    for (const std::uint32_t x : {0u, 8192u, 16383u}) {
        SCOPED_TRACE(x);
        for (std::uint32_t y = 0; y < 2; ++y) {
            EXPECT_NEAR(kept.at(x, y)[3], 1.0f, 4.0f / 1024);
            EXPECT_NEAR(kept.at(x, y)[1], 0.25f, 4.0f / 1024);
        }
    }
    const Image grown = run(ShaderTest::filledImage(16300, 2, {0.5f, 0.25f, 0.75f, 1}), 40, 32, 1, false);
    ASSERT_EQ(grown.width, 16380u);
    ASSERT_EQ(grown.height, 82u);
    // Grown, the window reads nothing beyond the image: the corners are clear, the middle row only partly
    // covered, as two rows seen through a window 81 pixels high are.
    EXPECT_EQ(grown.at(0, 0)[3], 0.0f);
    EXPECT_EQ(grown.at(16379, 81)[3], 0.0f);
    EXPECT_GT(grown.at(8190, 41)[3], 0.0f);
    EXPECT_LT(grown.at(8190, 41)[3], 0.2f);
}

// Inside a filter object the image is the frame: it keeps its size, without サイズ固定, as the kept window
// does (its edges repeated), on the direct and the reduced path.
TEST(BokehFilterTest, InAFilterObjectTheFrameKeepsItsSize) {
    resources();
    const Image flat = ShaderTest::filledImage(24, 20, {0.5f, 0.25f, 0.75f, 1});
    for (const int r : {5, 40}) {
        SCOPED_TRACE(r);
        auto filter = FilterTest::instance<BokehFilter>();
        filter->range.setValue(r, 0);
        Render::RenderSection section;
        section.filterObjectMode = 1;
        const Image frame = FilterTest::filter(*filter, flat, section);
        ASSERT_EQ(frame.width, 24u);
        ASSERT_EQ(frame.height, 20u);
        EXPECT_TRUE(imagesMatch(frame, flat, Tolerance::absolute(4.0f / 1024, 2.0f / 1024)));
    }
}

TEST(BokehFilterTest, RangeZeroStillClampsThroughTheHighlightTransform) {
    Image source(4, 1);
    source.set(0, 0, half(0.25f), half(0.5f), half(0.75f), 1);
    source.set(1, 0, half(1.5f), half(-0.5f), 0, 1);
    source.set(2, 0, 1, 0, half(0.125f), half(0.5f));
    source.set(3, 0, 0, 0, 0, 0);
    Image expected = source;
    expected.set(1, 0, 1, 0, 0, 1);
    for (const double light : {0.0, 32.0, 60.0}) {
        SCOPED_TRACE(light);
        EXPECT_TRUE(
            imagesMatch(run(source, 0, light, 1, false), expected, Tolerance::absolute(3.0f / 1024, 2.0f / 1024)));
    }
}

TEST(BokehFilterTest, AFigureWithoutAMaskFallsBackToTheCircleOnce) {
    const Image source = scene();
    resources();
    auto filter = FilterTest::instance<BokehFilter>();
    filter->range.setValue(2, 0);
    filter->lightStrength.setValue(0, 0);
    filter->shape.value = 99;  // a figure the list does not hold (an SVG file removed since)
    ::Test::LogCapture log;
    const Image first = FilterTest::filter(*filter, source);
    const Image second = FilterTest::filter(*filter, source);
    EXPECT_TRUE(imagesMatch(first, reference(source, 2, false, 0, 1), Tolerance::absolute(3.0f / 1024, 1.0f / 1024)));
    EXPECT_TRUE(imagesMatch(second, first, GpuTest::kHalfAbsolute));
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place, "Effect::BokehFilter::filterVideo");
    // Another object warns again.
    auto other = FilterTest::instance<BokehFilter>();
    other->range.setValue(2, 0);
    other->shape.value = 99;
    FilterTest::filter(*other, source);
    EXPECT_EQ(log.count("WARN"), 2u);
}

// A script may move 光の強さ to any number: the highlight transform then holds to the item's range, so
// that no number or one far below 0 acts as 0 and one far above as 60, and the image stays finite.
TEST(BokehFilterTest, LightStrengthMovedPastItsRangeActsAsTheNearestEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    resources();
    FilterTest::expectMovedValuesActAs<BokehFilter>(
        scene(), &BokehFilter::lightStrength, {{1000, 60}, {nan, 0}, {-7, 0}, {-100, 0}, {inf, 60}, {-inf, 0}},
        [](BokehFilter& f) { f.range.setValue(2, 0); }, Tolerance::absolute(3.0f / 1024, 2.0f / 1024));
}

// An object with nothing to draw (an image of no size): it stays empty on either window
// path, rather than failing the frame over a texture of no width.
TEST(BokehFilterTest, AnEmptyImagePassesThrough) {
    resources();
    for (const double range : {5.0, 60.0}) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "範囲 " << range << (keep ? " サイズ固定" : " grown"));
            auto filter = FilterTest::instance<BokehFilter>();
            filter->range.setValue(range, 0);
            filter->keepSize.value = keep ? 1 : 0;
            FilterTest::expectEmptyImagePassesThrough(*filter);
        }
    }
}

}  // namespace
