// ドロップシャドウ: the shadow in the object's image against a CPU model (coverage in the shadow colour,
// ぼかし's blur, the placing and the centre shift), and the shadow drawn as an object of its own through
// the render service.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "LightReference.h"
#include "effect/OutputView.h"
#include "effects/DropShadowFilter.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using DrawTest::Image;
using DrawTest::placedOver;
using DrawTest::Px;
using DrawTest::uniform;
using Effect::DropShadowFilter;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;

struct Shadow {
    int x = -3, y = 2;
    double density = 60;
    int spread = 1;
    std::uint32_t rgb = 0x204080;
};

Image reference(const Image& in, const Shadow& s) {
    Image shadow(in.width, in.height);
    const float k = float(s.density * 0.01);
    const Px colour = {float(s.rgb >> 16 & 255) / 255 * k, float(s.rgb >> 8 & 255) / 255 * k,
                       float(s.rgb & 255) / 255 * k, k};
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float a = in.at(x, y)[3];
            shadow.set(x, y, colour[0] * a, colour[1] * a, colour[2] * a, colour[3] * a);
        }
    }
    shadow = LightTest::blur(shadow, s.spread, 0);
    Image out(std::uint32_t(std::abs(s.x)) + shadow.width, std::uint32_t(std::abs(s.y)) + shadow.height);
    const int sx = s.x < 0 ? 0 : -s.x, sy = s.y < 0 ? 0 : -s.y;
    LightTest::placeAt(shadow, out, sx, sy, 4);
    LightTest::placeAt(in, out, sx + s.x - s.spread, sy + s.y - s.spread, 0);
    return LightTest::rounded(out);
}

class DropShadowFilterTest : public DrawTest::Drawing {
protected:
    std::shared_ptr<DropShadowFilter> shadowOf(const Shadow& s, bool separate = false) {
        auto filter = std::dynamic_pointer_cast<DropShadowFilter>(make(DropShadowFilter::registryName));
        EXPECT_NE(filter, nullptr);
        filter->x.setValue(s.x, 0);
        filter->y.setValue(s.y, 0);
        filter->density.setValue(s.density, 0);
        filter->spread.setValue(s.spread, 0);
        filter->color.setRgb(s.rgb);
        filter->separateObject.value = separate ? 1 : 0;
        return filter;
    }
    Image run(const Image& source, const Shadow& s, Render::RenderSection& section) {
        std::unique_ptr<Media::ResourceBuffer> out;
        shadowOf(s)->filterVideo(out, section, MediaTest::makeBuffer(source));
        return out ? MediaTest::readImage(*out) : Image();
    }
};

TEST_F(DropShadowFilterTest, TheShadowLiesBehindTheImageAtItsOffset) {
    Image source = uniform(6, 5, {0, 0, 0, 0});
    for (std::uint32_t y = 1; y < 4; ++y)
        for (std::uint32_t x = 1; x < 5; ++x) source.set(x, y, half(0.9f), half(0.7f), half(0.2f), 1);
    source.set(0, 0, half(0.25f), 0, 0, half(0.5f));
    const Tolerance tolerance = Tolerance::absolute(3.0f / 1024, 1.0f / 1024);
    struct Case {
        const char* name;
        Shadow s;
        std::uint32_t w, h;
        float centerX, centerY;
    };
    const Case cases[] = {
        {"left and down, blurred", {}, 11, 9, 1.5f, -1},
        {"right and up, sharp", {.x = 4, .y = -2, .density = 100, .spread = 0, .rgb = 0}, 10, 7, -2, 1},
        {"no offset", {.x = 0, .y = 0, .spread = 2}, 10, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::RenderSection section;
        const Image out = run(source, c.s, section);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.s), tolerance));
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], c.centerX);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterY], c.centerY);
    }
    // X −40, Y 24 and 拡散 10 on 100 × 100: (40 + 120) × (24 + 120).
    Render::RenderSection section;
    const Image big = run(uniform(100, 100, {1, 1, 1, 1}), {.x = -40, .y = 24, .spread = 10}, section);
    EXPECT_EQ(big.width, 160u);
    EXPECT_EQ(big.height, 144u);
}

TEST_F(DropShadowFilterTest, ASeparateShadowIsDrawnAsItsOwnObject) {
    // A white 8 × 8 object in the frame's middle, its black shadow 10 right and 6 down, unblurred.
    addObject(0, uniform(8, 8, {1, 1, 1, 1}), L"標準描画",
              {shadowOf({.x = 10, .y = 6, .density = 100, .spread = 0, .rgb = 0}, true)});
    const Image frame = renderFrame();
    ASSERT_EQ(frame.width, kWidth);
    const std::uint32_t cx = kWidth / 2, cy = kHeight / 2;
    // The object is unchanged in its place; its shadow shows beside it and covers the background.
    EXPECT_NEAR(frame.at(cx, cy)[0], 1, 2e-3f);
    EXPECT_NEAR(frame.at(cx + 10, cy + 6)[0], 0, 2e-3f);
    EXPECT_NEAR(frame.at(cx + 10, cy + 6)[3], 1, 2e-3f);
    EXPECT_NEAR(frame.at(cx - 10, cy - 6)[1], background[1], 2e-3f);
}

// Drawn through the renderer, the object stays where it stood without its shadow and the shadow lies (x, y)
// from it, whether the shadow is part of the object's image or an object of its own; on both sides of
// the image.
TEST_F(DropShadowFilterTest, TheObjectStaysInPlaceOnTheScreen) {
    const Image white = uniform(8, 8, {1, 1, 1, 1});
    const int left = int(kWidth / 2) - 4, top = int(kHeight / 2) - 4;
    struct Case {
        int x, y;
        bool separate;
    };
    const Case cases[] = {{10, 6, false}, {-12, 5, false}, {7, -9, false}, {-12, 5, true}};
    const std::shared_ptr<DropShadowFilter> filter = shadowOf({.density = 100, .spread = 0, .rgb = 0});
    addObject(0, white, L"標準描画", {filter});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.separate ? " separate" : ""));
        filter->x.setValue(c.x, 0);
        filter->y.setValue(c.y, 0);
        filter->separateObject.value = c.separate ? 1 : 0;
        const Image expected = placedOver(
            placedOver(backgroundImage(), uniform(8, 8, {0, 0, 0, 1}), left + c.x, top + c.y), white, left, top);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, GpuTest::kHalfAbsolute));
    }
}

// A script may give 濃さ any number: one that is no number casts no shadow, as 0 does, and any other casts
// it as the nearest value of the range, so that no NaN reaches the image and the shadow's alpha is a
// coverage (past 100 it turned the frame below negative where drawn over it).
TEST_F(DropShadowFilterTest, ADensityThatIsNoNumberOrInfiniteActsAsTheNearestSoundOne) {
    Image source = uniform(6, 5, {0, 0, 0, 0});
    for (std::uint32_t y = 1; y < 4; ++y)
        for (std::uint32_t x = 1; x < 5; ++x) source.set(x, y, half(0.9f), half(0.7f), half(0.2f), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double moved, sound;
    };
    std::vector<Image> sound;
    for (const Case c : {Case{nan, 0}, Case{inf, 100}, Case{-inf, 0}, Case{250, 100}, Case{1e300, 100}, Case{-5, 0},
                         Case{-1e300, 0}}) {
        SCOPED_TRACE(c.moved);
        Render::RenderSection plainSection, scriptedSection;
        sound.push_back(run(source, {.density = c.sound}, plainSection));
        std::shared_ptr<DropShadowFilter> scripted = shadowOf({});
        const FilterTest::FixedMovement script(c.moved);
        scripted->density.assignMovement(script);
        std::unique_ptr<Media::ResourceBuffer> out;
        scripted->filterVideo(out, scriptedSection, MediaTest::makeBuffer(source));
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), sound.back(), GpuTest::kHalfAbsolute));
    }
    // Not a trivial match: the full shadow differs from none.
    EXPECT_FALSE(imagesMatch(sound[0], sound[1], GpuTest::kHalfAbsolute));
}

// A result that would be wider than the largest side is held there: the centre moves to the image's middle
// in it, so that the image still stays where it was on the screen (X −40 on 16370 pixels: the image at 40
// in 16384, not 16410, so its middle lies 33 pixels right of the result's, not 20).
TEST_F(DropShadowFilterTest, AResultHeldAtTheLargestSideKeepsTheImageInPlace) {
    Render::RenderSection section;
    const Image out =
        run(uniform(16370, 2, {1, 1, 1, 1}), {.x = -40, .y = 0, .density = 100, .spread = 0, .rgb = 0}, section);
    ASSERT_EQ(out.width, Media::ResourceBuffer::kMaxSize);
    EXPECT_EQ(out.at(39, 1)[3], 1.0f);  // the shadow
    EXPECT_EQ(out.at(40, 1)[0], 1.0f);  // the image from here
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 33);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterY], 0);
}

// A shadow whose blur could not grow past the largest side (16380 + 2 × 10 pixels) grew less than 拡散:
// the image still lies over its shadow's middle, from the result's left edge, and the centre stays.
TEST_F(DropShadowFilterTest, AShadowHeldAtTheLargestSideKeepsTheImageOverIt) {
    Render::RenderSection section;
    const Image out =
        run(uniform(16380, 2, {1, 1, 1, 1}), {.x = 0, .y = 0, .density = 100, .spread = 10, .rgb = 0}, section);
    ASSERT_EQ(out.width, 16380u);
    ASSERT_EQ(out.height, 22u);
    for (const std::uint32_t x : {0u, 5u, 16379u}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(out.at(x, 10)[0], 1.0f);
        EXPECT_EQ(out.at(x, 11)[3], 1.0f);
    }
    EXPECT_EQ(out.at(5, 9)[0], 0.0f);  // the shadow alone above the image
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 0);
    EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterY], 0);
}

// An object with nothing to draw (an image of no size): the shadow hands it back unchanged
// (and draws no shadow object of it) rather than failing the object over a texture of no width.
TEST_F(DropShadowFilterTest, AnEmptyImagePassesThrough) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate" : "in the image");
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        std::unique_ptr<Media::ResourceBuffer> out;
        shadowOf({}, separate)->filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(0, 0));
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->empty());
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

}  // namespace
