// 波紋 through the registered class: the rings against a CPU walk of the same wave (ring counts, gaps and
// the amplifier), the front moving with 速度, and the size kept with pixels from outside transparent.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "edit/Scene.h"
#include "effects/FilterFixture.h"
#include "effects/RippleFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::RippleFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

Px bilinear(const Image& in, float x, float y) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    const Px top = ShaderTest::lerp(ShaderTest::pixel(in, x0, y0), ShaderTest::pixel(in, x0 + 1, y0), tx);
    const Px bottom = ShaderTest::lerp(ShaderTest::pixel(in, x0, y0 + 1), ShaderTest::pixel(in, x0 + 1, y0 + 1), tx);
    return ShaderTest::lerp(top, bottom, ty);
}

struct Ripple {
    double cx = 1, cy = 0, width = 3, height = 4, speed = 30;
    int count = 0, gap = 0, amplifier = 0;
    double seconds = 1.0 / 3;
};

Image reference(const Image& in, const Ripple& r) {
    const float centerX = float(in.width) * 0.5f + float(r.cx), centerY = float(in.height) * 0.5f + float(r.cy);
    const float mx = float(1 / (2 * r.width)), my = float(r.height * 0.5);
    const float offset = float(r.seconds * r.speed);
    const int every = r.gap + 1, rings = r.count * every, amp = r.amplifier * every;
    Image out(in.width, in.height);
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float dx = px - centerX, dy = py - centerY, d = std::sqrt(dx * dx + dy * dy);
            Px v = ShaderTest::pixel(in, int(x), int(y));
            const float w = (offset - d) * mx;
            const int k = int(w) - (w < 0 ? 1 : 0);
            const bool moves = d > 0 && !(rings > 0 && (k < 0 || k >= rings)) && k % every == 0;
            if (moves) {
                const float a = (std::cos(6.283185307f * (w - float(k))) - 1) * my / d;
                float f = a;
                if (amp > 0) f = k < amp ? a * float(k) / float(amp) : a;
                if (amp < 0) f = k < -amp ? -a * (1 - float(k) / float(-amp)) : 0;
                v = bilinear(in, px + dx * f, py + dy * f);
            }
            out.set(x, y, half(v[0]), half(v[1]), half(v[2]), half(v[3]));
        }
    }
    return out;
}

// prepare may put movements on the items after their values are set.
Image run(const Image& source, const Ripple& r, const std::function<void(RippleFilter&)>& prepare = {}) {
    auto filter = FilterTest::instance<RippleFilter>();
    filter->centerX.setValue(r.cx, 0);
    filter->centerY.setValue(r.cy, 0);
    filter->width.setValue(r.width, 0);
    filter->height.setValue(r.height, 0);
    filter->speed.setValue(r.speed, 0);
    filter->count.value = r.count;
    filter->interval.value = r.gap;
    filter->amplifier.value = r.amplifier;
    if (prepare) prepare(*filter);
    Edit::Scene scene(0, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    Render::RenderSection section;
    section.scene = &scene;
    section.object.firstFrame = 5;
    section.object.lastFrame = 100;
    section.time = 5 + r.seconds * 30;
    return FilterTest::filter(*filter, source, section);
}

// A colour ramp across and down, opaque.
Image ramp() {
    Image image(20, 18);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            image.set(x, y, half(float(x) / 20), half(float(y) / 18), half(0.5f), 1);
    return image;
}

TEST(RippleFilterTest, RingsMoveThePixelsAlongTheirRadius) {
    const Image source = ramp();
    // Bilinear weights of 8-bit precision on the GPU.
    const Tolerance tolerance = Tolerance::absolute(4.0f / 1024, 1.5f / 1024);
    struct Case {
        const char* name;
        Ripple r;
    };
    const Case cases[] = {
        {"rings everywhere", {}},
        {"three rings", {.count = 3, .seconds = 1}},
        {"every second ring left out", {.gap = 1, .seconds = 1}},
        // Before the front has passed, the rings lie ahead of it (negative ring numbers).
        {"two of three rings left out ahead of the front", {.gap = 2, .seconds = 0.1}},
        {"two of three rings left out behind a backward front", {.speed = -20, .gap = 2}},
        {"growing rings", {.amplifier = 2, .seconds = 1}},
        {"fading rings", {.amplifier = -2, .seconds = 1}},
        {"negative height and speed", {.cx = -3, .cy = 2, .height = -6, .speed = -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.r);
        ASSERT_EQ(out.width, source.width);
        ASSERT_EQ(out.height, source.height);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.r), tolerance));
    }
}

TEST(RippleFilterTest, RingCountsAndGapsLeaveTheRestAlone) {
    const Image source = ramp();
    // After one second the front is 30 pixels out; with three rings of 6 pixels only radii 12 to 30 move.
    const Image three = run(source, {.count = 3, .seconds = 1});
    int moved = 0, movedInside = 0;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const bool differs = std::fabs(three.at(x, y)[0] - source.at(x, y)[0]) > 2e-3f ||
                                 std::fabs(three.at(x, y)[1] - source.at(x, y)[1]) > 2e-3f;
            const float dx = float(x) + 0.5f - 11, dy = float(y) + 0.5f - 9;
            moved += differs ? 1 : 0;
            if (differs && std::sqrt(dx * dx + dy * dy) < 11.9f) ++movedInside;
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(movedInside, 0);
    // Before the front of counted rings arrives nothing moves (uncounted rings lie everywhere);
    // pixels pulled from beyond the edge are transparent.
    EXPECT_TRUE(imagesMatch(run(source, {.count = 2, .seconds = 0}), source, GpuTest::kHalfAbsolute));
    EXPECT_FALSE(imagesMatch(run(source, {.seconds = 0}), source, GpuTest::kHalfAbsolute));
    const Image strong = run(source, {.cx = 0, .width = 10, .height = -400, .speed = 100, .seconds = 0.3});
    EXPECT_LT(strong.at(0, 0)[3], 1.0f);
}

// A script may move any item to any number. One that is no number counts 0, an infinite one the nearer
// end of the item's range, a width below the range's narrowest ring that one, and a centre or speed far
// past any image stays a finite, unchanged image rather than NaN in every pixel.
TEST(RippleFilterTest, MovedValuesOutsideTheRangesActAsSoundOnes) {
    const Image source = ramp();
    const Tolerance tolerance = Tolerance::absolute(4.0f / 1024, 1.5f / 1024);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using Item = Effect::EffectItemNumber RippleFilter::*;
    struct Case {
        const char* name;
        Item item;
        double moved;
        Ripple sound;
    };
    const Case cases[] = {
        {"width no number", &RippleFilter::width, nan, {.width = 1}},
        {"width 0", &RippleFilter::width, 0, {.width = 1}},
        {"width below 0", &RippleFilter::width, -3, {.width = 1}},
        {"width infinite", &RippleFilter::width, inf, {.width = 400}},
        {"height no number", &RippleFilter::height, nan, {.height = 0}},
        {"height infinite", &RippleFilter::height, -inf, {.height = -400}},
        {"speed no number", &RippleFilter::speed, nan, {.speed = 0}},
        {"speed infinite", &RippleFilter::speed, inf, {.speed = 2000}},
        {"centre no number", &RippleFilter::centerX, nan, {.cx = 0}},
        {"centre infinite", &RippleFilter::centerY, inf, {.cy = 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.moved);
        const Image moved = run(source, {}, [&](RippleFilter& f) { (f.*c.item).assignMovement(script); });
        const Image sound = run(source, c.sound);
        ASSERT_EQ(moved.width, source.width);
        EXPECT_TRUE(imagesMatch(moved, sound, tolerance));
        // The sound value is one that shows: it differs from the default settings' result.
        EXPECT_FALSE(imagesMatch(sound, run(source, {}), tolerance));
    }
    // Far past any image the rings no longer reach the pixels (a centre) or lie at a front whose phase a
    // float cannot hold: the image stays finite.
    for (const auto& far : {std::pair<Item, double>{&RippleFilter::centerX, 1e30},
                            {&RippleFilter::speed, 1e300},
                            {&RippleFilter::height, 1e300},
                            {&RippleFilter::height, -1e300},
                            {&RippleFilter::width, 1e-300}}) {
        SCOPED_TRACE(far.second);
        const FilterTest::FixedMovement script(far.second);
        const Item item = far.first;
        const Image out = run(source, {}, [&](RippleFilter& f) { (f.*item).assignMovement(script); });
        ASSERT_EQ(out.width, source.width);
        for (std::uint32_t y = 0; y < out.height; ++y)
            for (std::uint32_t x = 0; x < out.width; ++x)
                for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(out.at(x, y)[k])) << x << "," << y;
    }
}

// A file may hold any integers. A gap so wide that no second ring fits leaves only the first ring, as a
// gap of 1000 does, and counts and amplifiers past int32 once multiplied by the gap stay as large.
TEST(RippleFilterTest, IntegersFromAFileBeyondTheRangesStayTheirMeaning) {
    const Image source = ramp();
    const Tolerance tolerance = Tolerance::absolute(4.0f / 1024, 1.5f / 1024);
    constexpr int kMost = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        Ripple file, sound;
    };
    // After a third of a second only ring 0 lies inside the image, after three seconds rings 0 to 15.
    const Case cases[] = {
        {"widest gap", {.count = 2, .gap = kMost}, {.count = 2, .gap = 1000}},
        {"many rings", {.count = (1 << 30) + 1, .gap = 3, .seconds = 3}, {.count = 1000, .gap = 3, .seconds = 3}},
        {"slow fading",
         {.gap = 3, .amplifier = -(1 << 30) - 1, .seconds = 3},
         {.gap = 3, .amplifier = -1000000, .seconds = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image sound = run(source, c.sound);
        EXPECT_TRUE(imagesMatch(run(source, c.file), sound, tolerance));
        EXPECT_FALSE(imagesMatch(sound, source, tolerance));
    }
}

}  // namespace
