// 極座標変換 through the registered class: the ring against a CPU walk of the same mapping and sampling
// (columns round the centre, wrapped with floor; rows outwards), the square output size and the view's
// centre, the swirl, and a finite result at the centre pixel where atan2(0, 0) is asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "effect/OutputView.h"
#include "effects/FilterFixture.h"
#include "effects/PolarFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::PolarFilter;
using FilterTest::Image;
using GpuTest::Tolerance;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::Px;

constexpr double kPi = 3.141592653589793;

// Bilinear at texture coordinates: mirrored across, transparent above and below.
Px sample(const Image& in, float u, float v) {
    const int w = int(in.width);
    const float fx = u * float(w) - 0.5f, fy = v * float(in.height) - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    auto mirror = [w](int x) {
        const int period = 2 * w;
        x = ((x % period) + period) % period;
        return x < w ? x : period - 1 - x;
    };
    auto at = [&](int x, int y) { return ShaderTest::pixel(in, mirror(x), y); };
    const Px top = ShaderTest::lerp(at(x0, y0), at(x0 + 1, y0), tx);
    const Px bottom = ShaderTest::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return ShaderTest::lerp(top, bottom, ty);
}

struct Polar {
    double inner = 0, zoom = 100, rotation = 0, swirl = 0;
};

Image reference(const Image& in, const Polar& p) {
    const double w = in.width, h = in.height, c = p.inner;
    const double outer = p.zoom / 100 * (w + h) / kPi + c;
    double degrees = p.rotation;
    while (degrees < 0) degrees += 360;
    const float pix = float(degrees * kPi / 180 + 3.5 * kPi), pia = float(p.swirl * 2 * kPi / (outer - c));
    const float pio = float(std::min(std::fabs(double(pia) * w * 2 * std::sqrt(2.0) / (2 * kPi)), w));
    const float kx = float(w / (2 * kPi)), ky = float((h + c) / outer), rs = float(outer);
    const auto side = static_cast<std::uint32_t>(std::ceil(2 * outer));
    Image out(side, side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const float dx = float(x) + 0.5f - rs, dy = float(y) + 0.5f - rs;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float theta = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
            float u = (pix + pia * (rs - r) - theta) * kx;
            u -= float(w) * std::floor(u / float(w));
            const float v = r * ky - float(c);
            const float f = std::fabs(kx * 1.41421356f / std::max(r, 1.0f) + pio);
            Px value;
            if (f < 1.05f) {
                value = sample(in, u / float(w), v / float(h));
            } else {
                const int n = std::min(int(f / 2 + 1.5f), 16);
                value = {};
                for (int i = 0; i < n; ++i) {
                    const float at = (u + ((float(i) + 0.5f) / float(n) - 0.5f) * f) / float(w);
                    value = ShaderTest::add(value, sample(in, at, v / float(h) - 1 / (4 * float(h))));
                    value = ShaderTest::add(value, sample(in, at, v / float(h) + 1 / (4 * float(h))));
                }
                value = ShaderTest::scale(value, 1.0f / float(2 * n));
            }
            out.set(x, y, half(value[0]), half(value[1]), half(value[2]), half(value[3]));
        }
    }
    return out;
}

Image run(const Image& source, const Polar& p, Render::RenderSection& section) {
    auto filter = FilterTest::instance<PolarFilter>();
    filter->centerWidth.setValue(p.inner, 0);
    filter->zoom.setValue(p.zoom, 0);
    filter->rotation.setValue(p.rotation, 0);
    filter->swirl.setValue(p.swirl, 0);
    return FilterTest::filter(*filter, source, section);
}

Image run(const Image& source, const Polar& p) {
    Render::RenderSection section;
    return run(source, p, section);
}

// Columns of four colours, rows fading in alpha towards the bottom.
Image bands() {
    Image image(16, 8);
    const Px colours[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (std::uint32_t y = 0; y < 8; ++y) {
        const float a = 1 - float(y) / 10;
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Px& c = colours[x / 4];
            image.set(x, y, half(c[0] * a), half(c[1] * a), half(c[2] * a), half(a));
        }
    }
    return image;
}

TEST(PolarFilterTest, TheImageWrapsRoundTheCentre) {
    const Image source = bands();
    // Bilinear weights of 8-bit precision on the GPU.
    const Tolerance tolerance = Tolerance::absolute(6.0f / 1024, 2.0f / 1024);
    struct Case {
        const char* name;
        Polar p;
        std::uint32_t side;
    };
    const Case cases[] = {
        {"plain", {}, 16},
        // Most of the square takes one sample; the footprint averages meet it on a ring near the centre,
        // inside blocks of pixels that take both.
        {"wide ring", {0, 400, 0, 0}, 62},
        {"inner width and zoom", {10, 200, 0, 0}, 51},
        // The seam between the last and the first column is a hard edge: no pixel centre may lie on it.
        {"turned back", {0, 150, -40, 0}, 23},
        {"swirl", {2, 120, 30, 0.5}, 23},
        {"negative swirl", {0, 100, 0, -2}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, c.p);
        EXPECT_EQ(out.width, c.side);
        EXPECT_EQ(out.height, c.side);
        EXPECT_TRUE(imagesMatch(out, reference(source, c.p), tolerance));
        for (const float v : out.pixels) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(PolarFilterTest, MakesASquareAboutTheObjectCentre) {
    const Image source = ShaderTest::filledImage(400, 300, {0.5f, 0.5f, 0.5f, 1});
    Render::RenderSection section;
    section.view.values[Effect::OutputView::kCenterX] = 12;
    section.view.values[Effect::OutputView::kCenterY] = -7;
    const Image out = run(source, {}, section);
    // ceil(2 × 700 / π)
    EXPECT_EQ(out.width, 446u);
    EXPECT_EQ(out.height, 446u);
    EXPECT_EQ(section.view.values[Effect::OutputView::kCenterX], 0.0f);
    EXPECT_EQ(section.view.values[Effect::OutputView::kCenterY], 0.0f);
    // Inside the ring the flat image shows, outside the corners nothing.
    EXPECT_NEAR(out.at(223, 100)[3], 1.0f, 2e-3f);
    EXPECT_EQ(out.at(0, 0)[3], 0.0f);
}

// The ring's centre stays on the object's centre when the square is cut at the largest side an image can
// have (16384): a 4000 square at the largest zoom (a ring about 40700 across) and a full-HD image with the
// widest centre (about 19300 across); the centre keeps the sub-pixel place it has in an uncut square.
TEST(PolarFilterTest, ARingPastTheLargestSideIsCutAlikeOnEverySide) {
    struct Case {
        const char* name;
        double width, height, inner, zoom;
        std::uint32_t side;
    };
    const Case cases[] = {
        {"uncut", 400, 300, 0, 100, 446},
        {"4000 square at 800 %", 4000, 4000, 0, 800, Media::ResourceBuffer::kMaxSize},
        {"full HD at 800 %, inner 2000", 1920, 1080, 2000, 800, Media::ResourceBuffer::kMaxSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolarFilter::Constants k;
        std::uint32_t side = 0;
        ASSERT_TRUE(PolarFilter::ringConstants(c.width, c.height, c.inner, c.zoom, 0, 0, k, side));
        EXPECT_EQ(side, c.side);
        const double outer = c.zoom / 100 * (c.width + c.height) / kPi + c.inner;
        EXPECT_NEAR(k.rsize, outer, 1e-2);
        // The ring's centre lies as far from the square's centre as in the whole, uncut square.
        EXPECT_NEAR(double(k.center) - side / 2.0, outer - std::ceil(2 * outer) / 2, 1e-2);
    }
    // Without a cut the centre is the outer radius, bit for bit, as the image tests above draw it.
    PolarFilter::Constants k;
    std::uint32_t side = 0;
    ASSERT_TRUE(PolarFilter::ringConstants(16, 8, 2, 120, 30, 0.5, k, side));
    EXPECT_EQ(k.center, k.rsize);
    EXPECT_FALSE(PolarFilter::ringConstants(16, 8, 0, 0, 0, 0, k, side));
}

// A script may give 渦巻 any number: one that is no number swirls nothing, as 0 does, an infinite one acts
// as the nearer end of the range, and one too large for a float still leaves every pixel a number. 回転
// likewise: one that is no number or infinite turns nothing.
TEST(PolarFilterTest, ASwirlOrTurnThatIsNoNumberOrFarOutActsAsASoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(PolarFilter&)> prepare = [](PolarFilter& filter) { filter.zoom.setValue(150, 0); };
    FilterTest::expectMovedValuesActAs<PolarFilter>(bands(), &PolarFilter::swirl, {{nan, 0}, {inf, 8}, {-inf, -8}},
                                                    prepare, Tolerance::absolute(6.0f / 1024, 2.0f / 1024));
    // A turn far past ten turns either way turns as much as the same angle within one turn.
    FilterTest::expectMovedValuesActAs<PolarFilter>(bands(), &PolarFilter::rotation,
                                                    {{3.6e14 + 40, 40}, {-3.6e14 - 100, 260}, {nan, 0}, {inf, 0}},
                                                    prepare, Tolerance::absolute(6.0f / 1024, 2.0f / 1024));
    std::shared_ptr<PolarFilter> filter = FilterTest::instance<PolarFilter>();
    ASSERT_TRUE(filter);
    const FilterTest::FixedMovement script(1e300);
    filter->swirl.assignMovement(script);
    const Image out = FilterTest::filter(*filter, bands());
    ASSERT_EQ(out.width, 16u);
    for (const float v : out.pixels) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
