// 縁取り through the registered class: the outline of the direct path against a CPU sum of the same
// window, in a colour and with a tiled pattern (a temporary image of the render), the reduced path's
// sizes and reach, the input kept unchanged in the middle, and サイズ 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "LightReference.h"
#include "MediaFileFixture.h"
#include "effect/OutputView.h"
#include "effects/BorderFilter.h"
#include "effects/FilterFixture.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"

namespace {

using Effect::BorderFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

float smooth(float x) { return x * x * (3 - 2 * x); }

Image reference(const Image& in, int s, int b, const Px& colour, const Image* tile) {
    Image out(in.width + 2 * std::uint32_t(s), in.height + 2 * std::uint32_t(s));
    const float limit = (float(s) * float(b) / 100 + 1) * (float(s) * float(b) / 100 + 1);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            float acc = 0;
            for (int dy = -s; dy <= s; ++dy) {
                for (int dx = -s; dx <= s; ++dx) {
                    const float w = 1 - std::min((std::sqrt(float(dx * dx + dy * dy)) - 1) / float(s), 1.0f);
                    if (w > 0) acc += ShaderTest::pixel(in, int(x) - s + dx, int(y) - s + dy)[3] * w;
                }
            }
            const float a = smooth(std::clamp(acc / limit, 0.0f, 1.0f));
            const Px c = tile ? ShaderTest::pixel(*tile, int(x % tile->width), int(y % tile->height)) : colour;
            out.set(x, y, a * c[0], a * c[1], a * c[2], a * c[3]);
        }
    }
    LightTest::place(in, out, 0);
    return LightTest::rounded(out);
}

// The wide outline as defined: the coverage reduced k times by box means (rows first, the last row and
// column repeated), then the (2 s' + 1)² grid of linear samples with a transparent border, reaching
// s + 2 (k − 1) pixels, weighted from half a tap.
Image wideReference(const Image& in, int s, int b, const Px& colour, const Image* tile = nullptr) {
    const int k = s / 40 + 1, sr = (s + k) / k;
    const int w = int(in.width), h = int(in.height), rw = (w + k - 1) / k, rh = (h + k - 1) / k;
    Image rows(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(rh));
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int m = 0; m < k; ++m) sum += ShaderTest::pixel(in, x, std::min(k * y + m, h - 1))[3];
            rows.set(std::uint32_t(x), std::uint32_t(y), 0, 0, 0, half(sum / float(k)));
        }
    Image reduced(static_cast<std::uint32_t>(rw), static_cast<std::uint32_t>(rh));
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            float sum = 0;
            for (int m = 0; m < k; ++m) sum += ShaderTest::pixel(rows, std::min(k * x + m, w - 1), y)[3];
            reduced.set(std::uint32_t(x), std::uint32_t(y), 0, 0, 0, half(sum / float(k)));
        }
    const float fw = float(w), fh = float(h), fs = float(s), reach = float(2 * (k - 1)) + fs;
    const float stepX = reach / fw / float(sr), stepY = reach / fh / float(sr);
    const float offX = -fs / fw - float(sr) * stepX, offY = -fs / fh - float(sr) * stepY;
    const float limit = (float(sr) * float(b) / 100 + 1) * (float(sr) * float(b) / 100 + 1);
    Image out(in.width + 2 * std::uint32_t(s), in.height + 2 * std::uint32_t(s));
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const float u = (float(x) + 0.5f) / fw + offX, v = (float(y) + 0.5f) / fh + offY;
            float acc = 0;
            for (int j = 0; j <= 2 * sr; ++j) {
                for (int i = 0; i <= 2 * sr; ++i) {
                    const int dx = i - sr, dy = j - sr;
                    const float wgt = 1 - std::min((std::sqrt(float(dx * dx + dy * dy)) - 0.5f) / float(sr), 1.0f);
                    if (wgt > 0)
                        acc += ShaderTest::sampleBorder(reduced, u + float(i) * stepX, v + float(j) * stepY)[3] * wgt;
                }
            }
            const float a = smooth(std::clamp(acc / limit, 0.0f, 1.0f));
            const Px c = tile ? ShaderTest::pixel(*tile, int(x % tile->width), int(y % tile->height)) : colour;
            out.set(x, y, a * c[0], a * c[1], a * c[2], a * c[3]);
        }
    }
    LightTest::place(in, out, 0);
    return LightTest::rounded(out);
}

Image run(const Image& source, double size, double blur, std::uint32_t rgb, const wchar_t* pattern = nullptr,
          Render::ResourceCache* cache = nullptr) {
    auto filter = FilterTest::instance<BorderFilter>();
    filter->size.setValue(size, 0);
    filter->blur.setValue(blur, 0);
    filter->color.setRgb(rgb);
    if (pattern) filter->pattern.setFilePath(pattern);
    Render::RenderSection section;
    section.resourceCache = cache;
    return FilterTest::filter(*filter, source, section);
}

// An opaque block with a half-transparent notch on transparent ground.
Image shape() {
    Image image = ShaderTest::filledImage(7, 6, {0, 0, 0, 0});
    for (std::uint32_t y = 1; y < 5; ++y)
        for (std::uint32_t x = 2; x < 5; ++x) image.set(x, y, half(0.2f), half(0.4f), half(0.6f), 1);
    image.set(5, 2, half(0.25f), 0, 0, half(0.5f));
    return image;
}

TEST(BorderFilterTest, TheOutlineFollowsTheCoverage) {
    const Image source = shape();
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        int size, blur;
        std::uint32_t rgb;
    };
    for (const Case c :
         {Case{"hard", 3, 0, 0xffffff}, Case{"soft", 4, 50, 0xff8000}, Case{"softest", 2, 100, 0x2060a0}}) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.size, c.blur, c.rgb);
        const Px colour = {float(c.rgb >> 16 & 255) / 255, float(c.rgb >> 8 & 255) / 255, float(c.rgb & 255) / 255, 1};
        EXPECT_TRUE(imagesMatch(out, reference(source, c.size, c.blur, colour, nullptr), tolerance));
    }
    // Hard: a pixel two away from the block is fully coloured; the block itself is unchanged.
    const Image hard = run(source, 3, 0, 0xffffff);
    EXPECT_FLOAT_EQ(hard.at(3, 4)[3], 1.0f);
    EXPECT_NEAR(hard.at(6, 6)[2], 0.6f, 2e-3f);
}

// The direct outline's list of weighted taps, heaviest first, begun beyond the image at the first taps
// that can reach it and left once the outline is full, against the sum of the whole window: the largest
// direct size with a hard, the default and the softest edge, on an opaque block (which fills the outline
// after a few taps) beside varying, partial coverage, and with windows wholly inside a larger image
// around a transparent band.
TEST(BorderFilterTest, TheTapListGivesTheWholeWindowsOutline) {
    Image source = FilterTest::texturedImage(14, 12);
    for (std::uint32_t y = 0; y < 12; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) source.set(x, y, half(0.1f), half(0.3f), half(0.5f), 1);
    for (std::uint32_t y = 9; y < 12; ++y)
        for (std::uint32_t x = 8; x < 14; ++x) source.set(x, y, 0, 0, 0, 0);
    struct Case {
        int size, blur;
    };
    // Large enough that the windows of its middle lie wholly inside it.
    Image large = FilterTest::texturedImage(90, 86);
    for (std::uint32_t y = 20; y < 60; ++y)
        for (std::uint32_t x = 0; x < 90; ++x) large.set(x, y, 0, 0, 0, 0);
    const Px colour = {float(0x40) / 255, float(0xc0) / 255, 1, 1};
    for (const Case c : {Case{40, 0}, Case{40, 5}, Case{40, 100}, Case{17, 30}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", blur " << c.blur);
        const Image out = run(source, c.size, c.blur, 0x40c0ff);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.size, c.blur, colour, nullptr), FilterTest::kDirectForm));
    }
    SCOPED_TRACE("windows inside a larger image");
    EXPECT_TRUE(
        imagesMatch(run(large, 40, 5, 0x40c0ff), reference(large, 40, 5, colour, nullptr), FilterTest::kDirectForm));
}

// On the direct and on the reduced path the pattern takes the colour's place, tiled from the outline's
// top-left corner.
TEST(BorderFilterTest, APatternIsTiledFromTheCorner) {
    const Image source = shape();
    Image tile(2, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 2; ++x) tile.set(x, y, half(float(x)), half(float(y) / 2), 1, 1);
    Render::ResourceCache cache(1 << 20);
    cache.insert("tile", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(tile)), 96);
    const Image out = run(source, 3, 20, 0xff0000, L"*tile", &cache);
    EXPECT_TRUE(imagesMatch(out, reference(source, 3, 20, {}, &tile), Tolerance::absolute(3.0f / 1024, 1.0f / 1024)));
    const Image wide = run(source, 41, 20, 0xff0000, L"*tile", &cache);
    EXPECT_TRUE(imagesMatch(wide, wideReference(source, 41, 20, {}, &tile), FilterTest::kDirectForm));
}

TEST(BorderFilterTest, LargeSizesRunOnAReducedImage) {
    const Image source = ShaderTest::filledImage(24, 18, {0.2f, 0.4f, 0.6f, 1});
    for (const int s : {41, 100}) {
        SCOPED_TRACE(s);
        const Image out = run(source, s, 0, 0xffffff);
        const auto us = std::uint32_t(s);
        ASSERT_EQ(out.width, 24u + 2 * us);
        ASSERT_EQ(out.height, 18u + 2 * us);
        // The input sits unchanged in the middle; the outline reaches about s beyond its edge, and the
        // corner, √2 s away, stays clear.
        EXPECT_NEAR(out.at(us + 12, us + 9)[2], 0.6f, 2e-3f);
        EXPECT_GT(out.at(us + 12, 12)[3], 0.5f);
        EXPECT_EQ(out.at(0, 0)[3], 0.0f);
        for (const float v : out.pixels) ASSERT_TRUE(std::isfinite(v));
    }
}

// The wide outline's list of weighted taps against the grid of its definition: k = 2 and 3 on an
// image of partial coverage whose size k does not divide, hard and soft.
TEST(BorderFilterTest, TheWideTapListGivesTheWholeGridsOutline) {
    Image source = FilterTest::texturedImage(13, 11);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 9; x < 13; ++x) source.set(x, y, 0, 0, 0, 0);
    struct Case {
        int size, blur;
    };
    for (const Case c : {Case{41, 0}, Case{41, 100}, Case{100, 5}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", blur " << c.blur);
        const Image out = run(source, c.size, c.blur, 0xff8040);
        const Px colour = {1, float(0x80) / 255, float(0x40) / 255, 1};
        EXPECT_TRUE(imagesMatch(out, wideReference(source, c.size, c.blur, colour), FilterTest::kDirectForm));
    }
}

// The direct pass draws the input over the outline itself and skips the window under opaque pixels: every
// output pixel is still written, over storage left by an earlier frame, and the input sits unchanged in the
// middle.
TEST(BorderFilterTest, TheDirectPassWritesTheWholeOutputOverReusedStorage) {
    Image source = FilterTest::texturedImage(12, 9);
    for (std::uint32_t y = 2; y < 7; ++y)
        for (std::uint32_t x = 3; x < 9; ++x) source.set(x, y, half(0.1f), half(0.3f), half(0.5f), 1);
    const Px colour = {1, float(0x80) / 255, float(0x40) / 255, 1};
    for (const int size : {1, 5, 40}) {
        SCOPED_TRACE(size);
        const auto grown = std::uint32_t(2 * size);
        FilterTest::leaveUsedStorage(12 + grown, 9 + grown, 1);
        const Image out = run(source, size, 5, 0xff8040);
        EXPECT_TRUE(imagesMatch(out, reference(source, size, 5, colour, nullptr), FilterTest::kDirectForm));
        EXPECT_NEAR(out.at(std::uint32_t(size) + 5, std::uint32_t(size) + 4)[2], 0.5f, 1e-3f);
    }
}

TEST(BorderFilterTest, SizeZeroLeavesTheImage) {
    const Image source = shape();
    EXPECT_TRUE(imagesMatch(run(source, 0, 5, 0xffffff), source, GpuTest::kHalfAbsolute));
}

// An outline that would grow the image past the largest side is held there, and the input stays in its
// middle with the outline round it, both ends cut alike: each end of a long strip's outline is that of a
// short strip's, moved by the half of the growth that was cut. So on the direct path (サイズ 5 on 16380
// pixels: 16384, not 16390) and on the reduced one (サイズ 41 on 16350: 16384, not 16432).
TEST(BorderFilterTest, AnOutlineHeldAtTheLargestSideStaysRoundTheImage) {
    struct Case {
        std::uint32_t longWidth;
        int size;
    };
    for (const Case c : {Case{16380, 5}, Case{16350, 41}}) {
        SCOPED_TRACE(c.size);
        const ShaderTest::Px colour{0.2f, 0.4f, 0.6f, 1};
        const Image longOne = run(ShaderTest::filledImage(c.longWidth, 2, colour), c.size, 0, 0xffffff);
        const Image shortOne = run(ShaderTest::filledImage(200, 2, colour), c.size, 0, 0xffffff);
        ASSERT_EQ(longOne.width, Media::ResourceBuffer::kMaxSize);
        ASSERT_EQ(shortOne.width, 200u + 2 * c.size);
        ASSERT_EQ(longOne.height, shortOne.height);
        const auto cut = static_cast<std::uint32_t>(c.longWidth + 2 * c.size - longOne.width) / 2;
        const std::uint32_t n = 100;
        EXPECT_TRUE(imagesMatch(FilterTest::columnsOf(longOne, 0, n), FilterTest::columnsOf(shortOne, cut, n),
                                FilterTest::kDirectForm));
        EXPECT_TRUE(imagesMatch(FilterTest::columnsOf(longOne, longOne.width - n, n),
                                FilterTest::columnsOf(shortOne, shortOne.width - cut - n, n), FilterTest::kDirectForm));
    }
}

// An object with nothing to draw (an image of no size): the filter hands it back
// unchanged rather than failing the object over a texture of no width.
TEST(BorderFilterTest, AnEmptyImagePassesThrough) {
    for (const double size : {5.0, 100.0}) {
        SCOPED_TRACE(size);
        auto filter = FilterTest::instance<BorderFilter>();
        ASSERT_TRUE(filter);
        filter->size.setValue(size, 0);
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

// A picture file as the pattern, read through the program's readers and image cache: the outline shows it
// round the unchanged image; a missing file draws the outline in 縁色 instead.
class BorderFilterFile : public DrawTest::MediaFileDrawing {};

TEST_F(BorderFilterFile, APictureFilePatternFillsTheOutlineAndAMissingOneLeavesTheColour) {
    const std::uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const std::wstring picture = (registry->dir.path() / "red.png").wstring();
    Media::ImageService().saveToFile(picture, red, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                     Media::ImageService::Container::Png);
    auto border = std::dynamic_pointer_cast<BorderFilter>(make(BorderFilter::registryName));
    ASSERT_TRUE(border);
    border->size.setValue(2, 0);
    border->blur.setValue(0, 0);
    border->color.setRgb(0x0000ff);
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {border});
    // The white 8 × 4 image lies at (28, 16); its outline reaches 2 pixels beyond each edge.
    const auto expectOutline = [](const Image& frame, const Px& line) {
        for (const auto& [x, y] : {std::pair{31u, 14u}, std::pair{26u, 17u}, std::pair{37u, 18u}}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(frame.at(x, y)[k], line[k], 2e-3f);
        }
        EXPECT_NEAR(frame.at(31, 17)[2], 1, 2e-3f);
        EXPECT_NEAR(frame.at(31, 17)[1], 1, 2e-3f);
    };
    border->pattern.setFilePath(picture.c_str());
    expectOutline(renderFrame(), {1, 0, 0, 1});
    border->pattern.setFilePath((registry->dir.path() / "gone.png").wstring().c_str());
    expectOutline(renderFrame(), {0, 0, 1, 1});
}

}  // namespace
