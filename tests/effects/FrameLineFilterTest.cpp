// 枠線 through the registered class: the frame against a CPU walk of the same distances (gaps, rounded
// corners limited to half the smaller side, negative gaps over the image), the item's own colour bytes,
// a tiled pattern, and no image when the frame would have no size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "MediaFileFixture.h"
#include "SceneDrawingFixture.h"
#include "effect/OutputView.h"
#include "effects/FilterFixture.h"
#include "effects/FrameLineFilter.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"

namespace {

using Effect::FrameLineFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

struct Frame {
    int x = 0, y = 0, size = 2, round = 0;
    std::uint32_t rgb = 0xffffff;
};

Image reference(const Image& in, const Frame& f, const Image* tile) {
    const int w = int(in.width) + 2 * (f.x + f.size), h = int(in.height) + 2 * (f.y + f.size);
    const float cx = float(w) / 2, cy = float(h) / 2;
    const float dx = float(in.width + 1) / 2 + float(f.x + f.size), dy = float(in.height + 1) / 2 + float(f.y + f.size);
    const float radius = float(std::min({h / 2, w / 2, f.round})), len = float(f.size);
    const Px colour = {float(f.rgb >> 16 & 255) / 255, float(f.rgb >> 8 & 255) / 255, float(f.rgb & 255) / 255, 1};
    Image out(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float ex = dx - std::fabs(px - cx), ey = dy - std::fabs(py - cy), m = std::min(ex, ey);
            const float rx = ex - radius, ry = ey - radius;
            const float e = rx < 0 && ry < 0 ? std::min(radius - std::sqrt(rx * rx + ry * ry), m) : m;
            Px v{};
            const Px ink = tile ? ShaderTest::pixel(*tile, x % int(tile->width), y % int(tile->height)) : colour;
            if (e >= 0) {
                const float t = e - len;
                if (t < 0) {
                    v = ShaderTest::scale(ink, std::min(e, 1.0f));
                } else {
                    const float a = std::min(t, 1.0f);
                    v = ShaderTest::add(ShaderTest::scale(ShaderTest::pixel(in, x - f.x - f.size, y - f.y - f.size), a),
                                        ShaderTest::scale(ink, std::min(len, 1.0f) * (1 - a)));
                }
            }
            out.set(std::uint32_t(x), std::uint32_t(y), half(v[0]), half(v[1]), half(v[2]), half(v[3]));
        }
    }
    return out;
}

Image run(const Image& source, const Frame& f, const wchar_t* pattern = nullptr,
          Render::ResourceCache* cache = nullptr) {
    auto filter = FilterTest::instance<FrameLineFilter>();
    filter->x.setValue(f.x, 0);
    filter->y.setValue(f.y, 0);
    filter->size.setValue(f.size, 0);
    filter->roundness.setValue(f.round, 0);
    filter->color.setRgb(f.rgb);
    if (pattern) filter->pattern.setFilePath(pattern);
    Render::RenderSection section;
    section.resourceCache = cache;
    return FilterTest::filter(*filter, source, section);
}

TEST(FrameLineFilterTest, TheFrameLiesAroundTheImage) {
    Image source = ShaderTest::filledImage(10, 6, {0.3f, 0.5f, 0.7f, 1});
    source.set(0, 0, 0, 0, 0, 0);
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        Frame f;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {"touching", {}, 14, 10},
        {"with gaps, orange", {.x = 2, .y = 1, .size = 3, .rgb = 0xff8000}, 20, 14},
        {"rounded", {.x = 1, .y = 1, .size = 2, .round = 3}, 16, 12},
        {"round beyond half the height", {.size = 2, .round = 100}, 14, 10},
        {"negative gaps over the image", {.x = -2, .y = -1, .size = 3, .rgb = 0x00ff00}, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.f);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.f, nullptr), tolerance));
    }
    // サイズ 10 on a 100 × 50 image: 120 × 70 with the frame touching it.
    const Image big = run(ShaderTest::filledImage(100, 50, {0, 0, 0, 1}), {.size = 10});
    EXPECT_EQ(big.width, 120u);
    EXPECT_EQ(big.height, 70u);
    EXPECT_NEAR(big.at(5, 35)[0], 1.0f, 2e-3f);
    EXPECT_NEAR(big.at(10, 35)[0], 0.0f, 2e-3f);
}

TEST(FrameLineFilterTest, APatternFillsTheLineAndNoSizeGivesNoImage) {
    const Image source = ShaderTest::filledImage(6, 4, {0.3f, 0.5f, 0.7f, 1});
    Image tile(3, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) tile.set(x, y, half(float(x) / 2), half(float(y)), half(0.5f), 1);
    Render::ResourceCache cache(1 << 20);
    cache.insert("tile", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(tile)), 48);
    const Frame f{.x = 1, .size = 2, .round = 2};
    EXPECT_TRUE(imagesMatch(run(source, f, L"*tile", &cache), reference(source, f, &tile),
                            Tolerance::absolute(3.0f / 1024, 1.0f / 1024)));
    // Gaps of −5 on a 6-pixel-wide image with a line of 2: 6 + 2 (−5 + 2) = 0 pixels.
    const Image none = run(source, {.x = -5, .size = 2});
    EXPECT_EQ(none.width, 0u);
}

// A frame that would grow the image past the largest side is held there, and the image stays in its middle
// with the frame round it, both sides cut alike: each end of a long strip's frame (サイズ 10 on 16380
// pixels: 16384, not 16400) is that of a short strip's, moved by the half of the growth that was cut.
TEST(FrameLineFilterTest, AFrameHeldAtTheLargestSideStaysRoundTheImage) {
    const ShaderTest::Px colour{0.3f, 0.5f, 0.7f, 1};
    const Frame f{.size = 10, .rgb = 0xff8000};
    const Image longOne = run(ShaderTest::filledImage(16380, 2, colour), f);
    const Image shortOne = run(ShaderTest::filledImage(60, 2, colour), f);
    ASSERT_EQ(longOne.width, Media::ResourceBuffer::kMaxSize);
    ASSERT_EQ(shortOne.width, 80u);
    const std::uint32_t cut = (16400 - Media::ResourceBuffer::kMaxSize) / 2, n = 30;
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    EXPECT_TRUE(imagesMatch(FilterTest::columnsOf(longOne, 0, n), FilterTest::columnsOf(shortOne, cut, n), tolerance));
    EXPECT_TRUE(imagesMatch(FilterTest::columnsOf(longOne, longOne.width - n, n),
                            FilterTest::columnsOf(shortOne, shortOne.width - cut - n, n), tolerance));
}

// A line width a script moves below 0 draws no line, as 0 does (it cut into the image instead), and one
// that is no number or infinite below the range likewise.
TEST(FrameLineFilterTest, ALineWidthBelowZeroDrawsNoLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Image source = ShaderTest::filledImage(10, 6, {0.3f, 0.5f, 0.7f, 1});
    source.set(0, 0, 0, 0, 0, 0);
    const std::function<void(FrameLineFilter&)> prepare = [](FrameLineFilter& filter) {
        filter.x.setValue(2, 0);
        filter.y.setValue(1, 0);
    };
    FilterTest::expectMovedValuesActAs<FrameLineFilter>(source, &FrameLineFilter::size,
                                                        {{-3, 0}, {4, 4}, {nan, 0}, {-inf, 0}, {-1e300, 0}}, prepare,
                                                        Tolerance::absolute(3.0f / 1024, 1.0f / 1024));
}

// An object with nothing to draw (an image of no size): the filter hands it back
// unchanged rather than failing the object over a texture of no width.
TEST(FrameLineFilterTest, AnEmptyImagePassesThrough) {
    for (const double gap : {-20.0, 0.0, 8.0}) {
        SCOPED_TRACE(gap);
        auto filter = FilterTest::instance<FrameLineFilter>();
        ASSERT_TRUE(filter);
        filter->x.setValue(gap, 0);
        filter->y.setValue(gap, 0);
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

// A picture file as the pattern, read through the program's readers and image cache: the line shows it
// tiled, round the unchanged image; a missing file draws the line in 枠色 instead.
class FrameLineFilterFile : public DrawTest::MediaFileDrawing {};

TEST_F(FrameLineFilterFile, APictureFilePatternFillsTheLineAndAMissingOneLeavesTheColour) {
    const std::uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const std::wstring picture = (registry->dir.path() / "red.png").wstring();
    Media::ImageService().saveToFile(picture, red, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                     Media::ImageService::Container::Png);
    auto frame = std::dynamic_pointer_cast<FrameLineFilter>(make(FrameLineFilter::registryName));
    ASSERT_TRUE(frame);
    frame->size.setValue(2, 0);
    frame->color.setRgb(0x0000ff);
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {frame});
    // The framed object, 12 × 8, in the frame's middle: a line of 2 round the white image.
    const auto framed = [this](const ShaderTest::Px& line) {
        return DrawTest::placedOver(DrawTest::placedOver(backgroundImage(), DrawTest::uniform(12, 8, line), 26, 14),
                                    DrawTest::uniform(8, 4, {1, 1, 1, 1}), 28, 16);
    };
    frame->pattern.setFilePath(picture.c_str());
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), framed({1, 0, 0, 1}), GpuTest::kHalfRelative));
    frame->pattern.setFilePath((registry->dir.path() / "gone.png").wstring().c_str());
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), framed({0, 0, 1, 1}), GpuTest::kHalfRelative));
}

// A scene as the pattern, rendered through the render service and the program's scene hook: the line shows
// the scene's frame at the object's time.
using FrameLineFilterScene = DrawTest::SceneDrawing;

TEST_F(FrameLineFilterScene, ASceneAsThePatternFillsTheLineAtTheObjectsTime) {
    Edit::Scene& inner = redSceneTurningBlue(1, 5, 14);
    auto frame = std::dynamic_pointer_cast<FrameLineFilter>(make(FrameLineFilter::registryName));
    ASSERT_TRUE(frame);
    frame->size.setValue(2, 0);
    frame->pattern.setFilePath(L"");
    frame->pattern.scene = 1;
    ASSERT_TRUE(frame->isReferenceScene(inner));
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {frame});
    for (const auto& [at, line] :
         {std::pair{0, ShaderTest::Px{1, 0, 0, 1}}, std::pair{6, ShaderTest::Px{0, 0, 1, 1}}}) {
        SCOPED_TRACE(at);
        const Image expected =
            DrawTest::placedOver(DrawTest::placedOver(backgroundImage(), DrawTest::uniform(12, 8, line), 26, 14),
                                 DrawTest::uniform(8, 4, {1, 1, 1, 1}), 28, 16);
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(at), expected, GpuTest::kHalfRelative));
    }
}

}  // namespace
