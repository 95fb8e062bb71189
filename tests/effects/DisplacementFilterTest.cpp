// ディスプレイスメントマップ through the registered class with maps from temporary images of the render: a
// grey map moves nothing, a red one moves every pixel by its amount, the scale and turn methods with
// neutral amounts, and the cases that leave the image as it is.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "effects/DisplacementFilter.h"
#include "effects/FilterFixture.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"

namespace {

using Effect::DisplacementFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

struct Map {
    std::int32_t method = DisplacementFilter::kMove;
    double moveX = 0, moveY = 0, scale = 0, turn = 0, size = 200, aspect = 0;
    bool fit = true;
    const wchar_t* map = L"*grey";
};

Image ramp() {
    Image image(24, 6);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) image.set(x, y, half(float(x) / 24), half(float(y) / 6), half(0.5f), 1);
    return image;
}

Image run(const Image& source, const Map& m) {
    static Render::ResourceCache* cache = [] {
        auto* made = new Render::ResourceCache(1 << 20);
        made->insert("grey",
                     std::shared_ptr<Media::ResourceBuffer>(
                         MediaTest::makeBuffer(ShaderTest::filledImage(64, 64, {0.5f, 0.5f, 0.5f, 1}))),
                     32768);
        made->insert("red",
                     std::shared_ptr<Media::ResourceBuffer>(
                         MediaTest::makeBuffer(ShaderTest::filledImage(64, 64, {1, 0, 0, 1}))),
                     32768);
        return made;
    }();
    auto filter = FilterTest::instance<DisplacementFilter>();
    filter->method.value = m.method;
    filter->moveX.setValue(m.moveX, 0);
    filter->moveY.setValue(m.moveY, 0);
    filter->scale.setValue(m.scale, 0);
    filter->turn.setValue(m.turn, 0);
    filter->size.setValue(m.size, 0);
    filter->aspect.setValue(m.aspect, 0);
    filter->blur.setValue(0, 0);
    filter->fitImage.value = m.fit ? 1 : 0;
    filter->map.setFilePath(m.map);
    Render::RenderSection section;
    section.resourceCache = cache;
    return FilterTest::filter(*filter, source, section);
}

TEST(DisplacementFilterTest, AGreyMapMovesNothingAndARedMapMovesByItsAmount) {
    const Image source = ramp();
    for (const Map& m : {Map{.moveX = 10, .moveY = -7}, Map{.method = DisplacementFilter::kScale, .scale = 50},
                         Map{.method = DisplacementFilter::kRotate, .turn = 30}}) {
        SCOPED_TRACE(m.method);
        EXPECT_TRUE(imagesMatch(run(source, m), source, kHalfAbsolute));
    }
    // Red: (1 − 0.5, 0 − 0.5) × (2 × 10, 0): every pixel shows the one 10 to its right. The map is fine
    // enough that its border blends with the transparent outside only in the last column and row, which
    // are left out.
    const Image moved = run(source, {.moveX = 10, .map = L"*red"});
    for (std::uint32_t y = 0; y + 1 < source.height; ++y) {
        for (std::uint32_t x = 0; x + 1 < source.width; ++x) {
            const float expected = x + 10 < source.width ? source.at(x + 10, y)[0] : 0.0f;
            ASSERT_NEAR(moved.at(x, y)[0], expected, 3e-3f) << x << "," << y;
            ASSERT_NEAR(moved.at(x, y)[3], x + 10 < source.width ? 1.0f : 0.0f, 3e-3f) << x << "," << y;
        }
    }
    // Turning by a red map with no amount, and rotating the neutral map, change nothing either.
    EXPECT_TRUE(
        imagesMatch(run(source, {.method = DisplacementFilter::kRotate, .map = L"*red"}), source, kHalfAbsolute));
}

TEST(DisplacementFilterTest, NoMapNoSizeOrAFlatAspectLeaveTheImage) {
    const Image source = ramp();
    for (const Map& m : {Map{.moveX = 10, .map = L"*missing"}, Map{.moveX = 10, .size = 0, .map = L"*red"},
                         Map{.moveX = 10, .aspect = 100, .fit = false, .map = L"*red"}}) {
        EXPECT_TRUE(imagesMatch(run(source, m), source, kHalfAbsolute));
    }
}

}  // namespace
