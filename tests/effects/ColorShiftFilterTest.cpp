// 色ずれ through the registered class: the six kinds against a CPU bilinear shift, whole-pixel shifts
// (which load texels) against it on a textured image, the growth by the shift (none across a filter
// object) up to the far ends of ずれ幅 and 角度, and 強さ mixing with the unshifted image, also past 100.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "DrawingFixture.h"
#include "effect/OutputView.h"
#include "effects/ColorShiftFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::ColorShiftFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

// A bilinear sample at pixel coordinates (x, y), transparent outside.
Px bilinear(const Image& in, float x, float y) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    const Px top = ShaderTest::lerp(ShaderTest::pixel(in, x0, y0), ShaderTest::pixel(in, x0 + 1, y0), tx);
    const Px bottom = ShaderTest::lerp(ShaderTest::pixel(in, x0, y0 + 1), ShaderTest::pixel(in, x0 + 1, y0 + 1), tx);
    return ShaderTest::lerp(top, bottom, ty);
}

// The shift of two channels by ±(dx, dy) pixels in an image grown by (ex, ey).
Image reference(const Image& in, int kind, float dx, float dy, int ex, int ey, float alpha) {
    const float shifts[3][3] = {{1, -1, 0}, {1, 0, -1}, {0, 1, -1}};  // R, G, B per kind % 3
    const float* k = shifts[kind % 3];
    Image out(in.width + 2 * std::uint32_t(ex), in.height + 2 * std::uint32_t(ey));
    for (std::uint32_t qy = 0; qy < out.height; ++qy) {
        for (std::uint32_t qx = 0; qx < out.width; ++qx) {
            const float px = float(qx) + 0.5f - float(ex), py = float(qy) + 0.5f - float(ey);
            const Px r = bilinear(in, px + k[0] * dx, py + k[0] * dy);
            const Px g = bilinear(in, px + k[1] * dx, py + k[1] * dy);
            const Px b = bilinear(in, px + k[2] * dx, py + k[2] * dy);
            const float a = (r[3] + g[3] + b[3]) / 3;
            const float scale = kind < 3 ? a : 1;
            const Px shifted = {r[0] * scale, g[1] * scale, b[2] * scale, a};
            const Px plain = ShaderTest::pixel(in, int(std::floor(px)), int(std::floor(py)));
            const Px v = ShaderTest::lerp(plain, shifted, alpha);
            out.set(qx, qy, half(v[0]), half(v[1]), half(v[2]), half(v[3]));
        }
    }
    return out;
}

Image run(const Image& source, double width, double angle, double strength, int kind, bool filterObject = false) {
    auto filter = FilterTest::instance<ColorShiftFilter>();
    filter->width.setValue(width, 0);
    filter->angle.setValue(angle, 0);
    filter->strength.setValue(strength, 0);
    filter->type.value = kind;
    Render::RenderSection section;
    section.filterObjectMode = filterObject ? 1 : 0;
    return FilterTest::filter(*filter, source, section);
}

// A white-ish square with a coloured column on transparent ground.
Image scene() {
    Image image = ShaderTest::filledImage(9, 7, {0, 0, 0, 0});
    for (std::uint32_t y = 2; y < 5; ++y) {
        for (std::uint32_t x = 3; x < 6; ++x) image.set(x, y, half(0.9f), half(0.8f), half(0.7f), 1);
        image.set(4, y, half(0.2f), half(0.6f), 1, 1);
    }
    return image;
}

TEST(ColorShiftFilterTest, EveryKindShiftsItsTwoChannelsApart) {
    const Image source = scene();
    // Bilinear weights of 8-bit precision on the GPU.
    const Tolerance tolerance = Tolerance::absolute(6.0f / 1024, 2.0f / 1024);
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // 角度 90: dx = −2, |dy| below 0.001, so the image grows by 2 left and right only.
        EXPECT_TRUE(imagesMatch(run(source, 2, 90, 100, kind), reference(source, kind, -2, 0, 2, 0, 1), tolerance));
    }
    // A kind the list lacks (a damaged file's) leaves the image as it is, at its size.
    for (const int kind : {-1, 6}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_TRUE(imagesMatch(run(source, 2, 90, 100, kind), source, FilterTest::kDirectForm));
    }
    struct Case {
        const char* name;
        double width, angle, strength;
        int kind;
        float dx, dy;
        int ex, ey;
    };
    const Case cases[] = {
        {"vertical half pixel", 1.5, 0, 100, 1, 0, 1.5f, 0, 2},
        {"half strength", 2, 90, 50, 3, -2, 0, 2, 0},
        {"strength 0 places the input", 3, 180, 0, 2, 0, -3, 0, 3},
        {"diagonal", 2, 45, 100, 4, -std::sqrt(2.0f), std::sqrt(2.0f), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(imagesMatch(run(source, c.width, c.angle, c.strength, c.kind),
                                reference(source, c.kind, c.dx, c.dy, c.ex, c.ey, float(c.strength) / 100), tolerance));
    }
}

// A shift by whole pixels (角度 a multiple of 90, ずれ幅 whole) loads its texels instead of sampling them:
// against the bilinear shift on an image with detail at every scale, each kind, both sides of 強さ 100.
TEST(ColorShiftFilterTest, WholePixelShiftsMatchTheBilinearShift) {
    const Image source = FilterTest::texturedImage(40, 30);
    struct Case {
        double width, angle, strength;
        int kind;
    };
    const Case cases[] = {{5, 90, 100, 0}, {3, 0, 100, 4},   {2, 180, 50, 2},   {7, -90, 100, 5},
                          {1, 270, 30, 1}, {4, 450, 100, 3}, {23, -90, 100, 2}, {17, 180, 60, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.angle) + ", kind " + std::to_string(c.kind));
        const double theta = c.angle * 3.141592653589793 / 180;
        const float dx = float(-std::sin(theta) * c.width), dy = float(std::cos(theta) * c.width);
        const int ex = int(std::ceil(std::fabs(dx) - 0.001f)), ey = int(std::ceil(std::fabs(dy) - 0.001f));
        EXPECT_TRUE(imagesMatch(run(source, c.width, c.angle, c.strength, c.kind),
                                reference(source, c.kind, dx, dy, ex, ey, float(c.strength) / 100),
                                FilterTest::kDirectForm));
    }
    // The whole-pixel passes take their offsets from the sampled ones: the class's constants stay 48 bytes.
    const std::shared_ptr<ColorShiftFilter::CommonResource> shared = ColorShiftFilter::makeCommonResource();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->constants.buffer->desc().byteWidth, 48u);
}

// The far ends of ずれ幅 and 角度: the image grows by the whole width, and the shifted channels of the tiny
// image land that far out on either side. The turn is taken in 32-bit floats, whose ten turns miss a whole
// turn by enough that a width of 2000 also grows the image by a pixel across the shift.
TEST(ColorShiftFilterTest, TheFarthestShiftsGrowTheImageByTheirWidth) {
    const Image source = scene();
    struct Case {
        double width, angle, strength;
        int kind;
        std::uint32_t w, h;
    };
    const Case cases[] = {{2000, 90, 100, 0, 4009, 7},
                          {2000, -3600, 100, 5, 11, 4007},
                          {2000, 3600, 40, 1, 11, 4007},
                          {0, -3600, 100, 3, 9, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.angle));
        const auto theta = float(c.angle * 3.141592653589793 / 180);
        const float d = float(c.width), dx = -std::sin(theta) * d, dy = std::cos(theta) * d;
        const int ex = int(std::ceil(std::fabs(dx) - 0.001f)), ey = int(std::ceil(std::fabs(dy) - 0.001f));
        const Image out = run(source, c.width, c.angle, c.strength, c.kind);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.kind, dx, dy, ex, ey, float(c.strength) / 100),
                                Tolerance::absolute(6.0f / 1024, 2.0f / 1024)));
    }
}

// A script may move 強さ past 100: the mix with the unshifted image goes on beyond the shift (twice as far at
// 200) instead of stopping at the shifted image; sampled and whole-pixel shifts alike.
TEST(ColorShiftFilterTest, AStrengthPast100MixesBeyondTheShift) {
    const Image source = scene();
    const Tolerance tolerance = Tolerance::absolute(12.0f / 1024, 4.0f / 1024);
    const FilterTest::FixedMovement twice(200);
    for (const double width : {1.5, 2.0}) {
        SCOPED_TRACE(std::to_string(width));
        auto filter = FilterTest::instance<ColorShiftFilter>();
        filter->width.setValue(width, 0);
        filter->strength.assignMovement(twice);
        filter->type.value = 1;
        const int grown = int(std::ceil(width - 0.001));
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, source),
                                reference(source, 1, -float(width), 0, grown, 0, 2), tolerance));
    }
}

// Values past any float: a width is held far out, past any image (both shifted channels fall outside it,
// also where a sine of 0 meets it), and a strength where the mix stays a half float; each acts as the
// held value does and every pixel stays a number.
TEST(ColorShiftFilterTest, ValuesPastAnyFloatActAsHeldOnes) {
    const Image source = scene();
    struct Case {
        const char* name;
        Effect::EffectItemNumber ColorShiftFilter::*item;
        double angle, moved, held;
    };
    const Case cases[] = {
        {"width, vertical shift", &ColorShiftFilter::width, 0, 1e300, 4194304},
        {"width, horizontal shift", &ColorShiftFilter::width, 90, -1e300, -4194304},
        {"strength", &ColorShiftFilter::strength, 90, 1e300, 1638400},
        {"strength below", &ColorShiftFilter::strength, 90, -1e300, -1638400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moved = [&](double value) {
            auto filter = FilterTest::instance<ColorShiftFilter>();
            filter->angle.setValue(c.angle, 0);
            const FilterTest::FixedMovement script(value);
            ((*filter).*c.item).assignMovement(script);
            return FilterTest::filter(*filter, source);
        };
        const Image far = moved(c.moved), held = moved(c.held);
        ASSERT_GT(far.width, 0u);
        for (const float v : far.pixels) ASSERT_TRUE(std::isfinite(v));
        EXPECT_TRUE(imagesMatch(far, held, ShaderTest::kHalfAbsolute));
    }
}

TEST(ColorShiftFilterTest, GrowthFollowsTheShiftExceptInAFilterObject) {
    const Image source = scene();
    struct Case {
        double width, angle;
        bool filterObject;
        std::uint32_t w, h;
    };
    for (const Case c :
         {Case{5, 90, false, 19, 7}, Case{5, 0, false, 9, 17}, Case{5, 90, true, 9, 7}, Case{0, 90, false, 9, 7}}) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.angle));
        const Image out = run(source, c.width, c.angle, 100, 0, c.filterObject);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
    }
}

// An object with nothing to draw (an image of no size): the filter hands it back
// unchanged rather than failing the object over a texture of no width.
TEST(ColorShiftFilterTest, AnEmptyImagePassesThrough) {
    for (const double width : {0.0, 5.0}) {
        SCOPED_TRACE(width);
        auto filter = FilterTest::instance<ColorShiftFilter>();
        ASSERT_TRUE(filter);
        filter->width.setValue(width, 0);
        Render::RenderSection section;
        section.view.values[Effect::OutputView::kCenterX] = 3;
        FilterTest::expectEmptyImagePassesThrough(*filter, section);
        EXPECT_FLOAT_EQ(section.view.values[Effect::OutputView::kCenterX], 3);
    }
}

// 色ずれ on an object of a scene, drawn by the render service: 角度 90 and ずれ幅 5 grow the image by 5 on the
// left and right only, and the object's unshifted pixels stay where they were.
class ColorShiftFilterScene : public DrawTest::Drawing {};

TEST_F(ColorShiftFilterScene, TheShiftedObjectGrowsSidewaysAboutItsPlace) {
    const Image object = DrawTest::checker(8, 8);
    struct Case {
        double width, angle, strength;
        int kind;
        float dx, dy;
        int ex, ey;
    };
    for (const Case c : {Case{5, 90, 100, 0, -5, 0, 5, 0}, Case{2, 0, 60, 5, 0, 2, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.kind));
        TearDown();
        SetUp();
        auto shift = std::dynamic_pointer_cast<ColorShiftFilter>(make(ColorShiftFilter::registryName));
        ASSERT_TRUE(shift);
        shift->width.setValue(c.width, 0);
        shift->angle.setValue(c.angle, 0);
        shift->strength.setValue(c.strength, 0);
        shift->type.value = c.kind;
        addObject(0, object, L"標準描画", {shift});
        const Image shifted = reference(object, c.kind, c.dx, c.dy, c.ex, c.ey, float(c.strength) / 100);
        // The 8 × 8 object lies at (28, 14) - (36, 22) of the 64 × 36 frame.
        EXPECT_TRUE(imagesMatch(renderFrame(), DrawTest::placedOver(backgroundImage(), shifted, 28 - c.ex, 14 - c.ey),
                                Tolerance::absolute(8.0f / 1024, 4.0f / 1024)));
    }
}

}  // namespace
