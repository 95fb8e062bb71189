// ディスプレイスメントマップ through the registered class with maps from temporary images of the render: a
// grey map moves nothing, a red one moves every pixel by its amount, scales or turns it about the map centre,
// the scale and turn methods with neutral amounts change nothing, and the cases that leave the image as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "effects/DisplacementFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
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
    double x = 0, rotation = 0;  // the map centre from the image centre, and its turn
    double blur = 0;
    bool fit = true;
    const wchar_t* map = L"*grey";
};

Image ramp() {
    Image image(24, 6);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 24; ++x) image.set(x, y, half(float(x) / 24), half(float(y) / 6), half(0.5f), 1);
    return image;
}

// Grey (no movement) on the left, red and green rising steeply on the right: pixels there span several
// source pixels.
Image steepMap() {
    Image map(64, 64);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            map.set(x, y, x < 32 ? 0.5f : half(float(x - 32) / 31), half(x < 32 ? 0.5f : float(y) / 63), 0.5f, 1);
    return map;
}

// Grey (no movement) on the left half, red on the right.
Image halfMap() {
    Image map(64, 64);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) map.set(x, y, x < 32 ? 0.5f : 1.0f, x < 32 ? 0.5f : 0.0f, 0, 1);
    return map;
}

// prepare may put movements on the items after their values are set.
Image run(const Image& source, const Map& m, const std::function<void(DisplacementFilter&)>& prepare = {}) {
    static Render::ResourceCache* cache = [] {
        auto* made = new Render::ResourceCache(1 << 20);
        made->insert("grey",
                     std::shared_ptr<Media::ResourceBuffer>(
                         MediaTest::makeBuffer(ShaderTest::filledImage(64, 64, {0.5f, 0.5f, 0.5f, 1}))),
                     32768);
        made->insert("steep", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(steepMap())), 32768);
        made->insert("half", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(halfMap())), 32768);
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
    filter->x.setValue(m.x, 0);
    filter->rotation.setValue(m.rotation, 0);
    filter->blur.setValue(m.blur, 0);
    filter->fitImage.value = m.fit ? 1 : 0;
    filter->map.setFilePath(m.map);
    if (prepare) prepare(*filter);
    Render::RenderSection section;
    section.resourceCache = cache;
    return FilterTest::filter(*filter, source, section);
}

TEST(DisplacementFilterTest, AGreyMapMovesNothingAndARedMapMovesByItsAmount) {
    const Image source = ramp();
    // The default ぼかし blurs the map through the registered blur; a blurred grey map is still neutral.
    for (const Map& m : {Map{.moveX = 10, .moveY = -7}, Map{.moveX = 10, .moveY = -7, .blur = 5},
                         Map{.method = DisplacementFilter::kScale, .scale = 50},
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
    // ぼかし fades the red map's border into the transparent outside: the first column moves less, while
    // the middle still moves by the whole amount.
    const Image blurred = run(source, {.moveX = 10, .blur = 5, .map = L"*red"});
    EXPECT_GT(std::fabs(blurred.at(0, 2)[0] - moved.at(0, 2)[0]), 0.01f);
    for (std::uint32_t x = 7; x < 12; ++x) EXPECT_NEAR(blurred.at(x, 2)[0], source.at(x + 10, 2)[0], 3e-3f) << x;
    // Turning by a red map with no amount, and rotating the neutral map, change nothing either.
    EXPECT_TRUE(
        imagesMatch(run(source, {.method = DisplacementFilter::kRotate, .map = L"*red"}), source, kHalfAbsolute));
}

// A red map, (1 − 0.5, 0 − 0.5) everywhere, with amounts: 拡大変形 moves each pixel by that times its
// offset from the map centre (scaled about the centre), 回転変形 turns the pixel's corners about the centre
// by an angle small enough for one sample. The ramp's values are linear, so one linear sample at a source
// point is (x − 0.5) / 24, (y − 0.5) / 6 there.
TEST(DisplacementFilterTest, ScaleAndTurnByARedMapMoveAboutTheMapCentre) {
    const Image source = ramp();
    const float cx = 12, cy = 3;  // the map centre: the image's (X and Y 0)
    struct Case {
        const char* name;
        Map map;
        std::function<std::pair<float, float>(float, float)> from;  // pixel centre → source point
    };
    const float s = 0.5f, len = 2 / (s + 1) - 2;               // 拡大変形 50 %
    const float phi = 0.5f * (0.7f / 100 * -4 * 3.14159265f);  // 回転変形 0.7 %, red 0.5 of it
    const auto turned = [](float x, float y, float a) {
        return std::pair<float, float>{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
    };
    const Case cases[] = {
        {"拡大変形 50 %",
         {.method = DisplacementFilter::kScale, .scale = 50, .map = L"*red"},
         [&](float px, float py) {
             return std::pair<float, float>{px + 0.5f * len * (px - cx), py - 0.5f * len * (py - cy)};
         }},
        {"回転変形 0.7 %",
         {.method = DisplacementFilter::kRotate, .turn = 0.7, .map = L"*red"},
         [&](float px, float py) {
             // The bounding box of the four turned corners of the pixel's square, less the square.
             const float qx = px - cx, qy = py - cy;
             float loX = 1e9f, loY = 1e9f, hiX = -1e9f, hiY = -1e9f;
             for (const auto& [ox, oy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
                 const auto [x, y] = turned(qx + ox, qy + oy, phi);
                 loX = std::min(loX, x), loY = std::min(loY, y), hiX = std::max(hiX, x), hiY = std::max(hiY, y);
             }
             return std::pair<float, float>{px + (loX + hiX) / 2 - qx - 0.5f, py + (loY + hiY) / 2 - qy - 0.5f};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image moved = run(source, c.map);
        int checked = 0;
        float largest = 0;
        for (std::uint32_t y = 1; y + 2 < source.height; ++y) {
            for (std::uint32_t x = 1; x + 2 < source.width; ++x) {
                const auto [sx, sy] = c.from(float(x) + 0.5f, float(y) + 0.5f);
                if (sx < 0.5f || sx > 23.5f || sy < 0.5f || sy > 5.5f) continue;
                ASSERT_NEAR(moved.at(x, y)[0], (sx - 0.5f) / 24, 3e-3f) << x << "," << y;
                // Within a twentieth of a pixel in each direction.
                ASSERT_NEAR(moved.at(x, y)[1], (sy - 0.5f) / 6, 8e-3f) << x << "," << y;
                largest = std::max(largest, std::abs(sx - (float(x) + 0.5f)) + std::abs(sy - (float(y) + 0.5f)));
                ++checked;
            }
        }
        EXPECT_GT(checked, 30);
        EXPECT_GT(largest, 0.3f) << "the pixels did move";
    }
}

// 移動変形 as defined, on the CPU: the four map samples of each pixel, the moved footprint's middle sampled
// once where it spans about a pixel and its walk of up to 16 × 16 samples averaged where it spans more.
Image moveReference(const Image& source, const Image& map, float moveX, float moveY) {
    const float w = float(source.width), h = float(source.height);
    Image out(source.width, source.height);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float u = (px - w / 2) / w + 0.5f, v = (py - h / 2) / h + 0.5f;
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (const auto& [du, dv] : {std::pair{0.0f, 0.0f}, {1 / w, 0.0f}, {0.0f, 1 / h}, {1 / w, 1 / h}}) {
                const ShaderTest::Px m = ShaderTest::sampleBorder(map, u + du, v + dv);
                const float d[2] = {(m[0] - m[3] / 2) * 2 * moveX, (m[1] - m[3] / 2) * 2 * moveY};
                for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], d[k]), hi[k] = std::max(hi[k], d[k]);
            }
            const float cx = px + (lo[0] + hi[0]) / 2, cy = py + (lo[1] + hi[1]) / 2;
            const float fx = hi[0] - lo[0], fy = hi[1] - lo[1];
            ShaderTest::Px c{};
            if (fx < 1.05f && fy < 1.05f) {
                c = ShaderTest::sampleBorder(source, cx / w, cy / h);
            } else {
                const int nx = std::min(int(fx / 2 + 1.5f), 16), ny = std::min(int(fy / 2 + 1.5f), 16);
                for (int j = 0; j < ny; ++j)
                    for (int i = 0; i < nx; ++i) {
                        const float ax = cx + ((float(i) + 0.5f) / float(nx) - 0.5f) * fx;
                        const float ay = cy + ((float(j) + 0.5f) / float(ny) - 0.5f) * fy;
                        c = ShaderTest::add(c, ShaderTest::sampleBorder(source, ax / w, ay / h));
                    }
                c = ShaderTest::scale(c, 1.0f / float(nx * ny));
            }
            out.set(x, y, half(c[0]), half(c[1]), half(c[2]), half(c[3]));
        }
    }
    return out;
}

// Pixels of one sample beside pixels whose footprint is walked, in one frame: each gets its own form.
TEST(DisplacementFilterTest, PlainPixelsAndWalkedFootprintsSitSideBySide) {
    const Image source = FilterTest::texturedImage(24, 10);
    const Image steep = steepMap();
    for (const auto& [moveX, moveY] : {std::pair{20.0, 0.0}, {40.0, 25.0}, {-30.0, 60.0}}) {
        SCOPED_TRACE(testing::Message() << "X " << moveX << ", Y " << moveY);
        const Image out = run(source, {.moveX = moveX, .moveY = moveY, .map = L"*steep"});
        EXPECT_TRUE(
            imagesMatch(out, moveReference(source, steep, float(moveX), float(moveY)), FilterTest::kDirectForm));
    }
}

TEST(DisplacementFilterTest, NoMapNoSizeOrAFlatAspectLeaveTheImage) {
    const Image source = ramp();
    for (const Map& m : {Map{.moveX = 10, .map = L"*missing"}, Map{.moveX = 10, .size = 0, .map = L"*red"},
                         Map{.moveX = 10, .aspect = 100, .fit = false, .map = L"*red"},
                         // Without a map even an unknown method leaves the image.
                         Map{.method = 3, .moveX = 10, .map = L"*missing"}}) {
        EXPECT_TRUE(imagesMatch(run(source, m), source, kHalfAbsolute));
    }
    // With a map an unknown method draws nothing.
    const Image none = run(source, {.method = 3, .moveX = 10, .map = L"*red"});
    EXPECT_EQ(none.width, 0u);
}

// Without 元のサイズに合わせる the map is サイズ pixels square about the image centre moved by X, squeezed by
// 縦横比 and turned by 回転: only the pixels under its red move, the rest keep their own colour.
TEST(DisplacementFilterTest, AMapOfItsOwnSizeMovesOnlyThePixelsItCovers) {
    const Image source = ramp();
    struct Case {
        const char* name;
        double size, aspect, x, rotation;
        const wchar_t* map;
        float from, to;  // the centres of the columns under red
    };
    const Case cases[] = {
        {"ten pixels about the centre", 10, 0, 0, 0, L"*red", 7, 17},
        {"moved left by six", 10, 0, -6, 0, L"*red", 1, 11},
        {"half as wide", 12, 50, 0, 0, L"*red", 9, 15},
        {"red on the right half", 24, 0, 0, 0, L"*half", 12, 30},
        {"turned half round: red on the left", 24, 0, 0, 180, L"*half", -6, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = run(source, {.moveX = 1.5,
                                       .size = c.size,
                                       .aspect = c.aspect,
                                       .x = c.x,
                                       .rotation = c.rotation,
                                       .fit = false,
                                       .map = c.map});
        ASSERT_EQ(out.width, source.width);
        int moved = 0;
        for (std::uint32_t x = 0; x + 1 < source.width; ++x) {
            const float centre = float(x) + 0.5f;
            // Pixels more than a pixel inside the red move by 1.5 (those that reach the image's last column
            // are left out); at the red's edge the map blends.
            if (centre > c.from + 1 && centre < c.to - 1 && centre + 1.5f < 23.5f) {
                ++moved;
                EXPECT_NEAR(out.at(x, 2)[0], (centre + 1.5f - 0.5f) / 24, 3e-3f) << x;
            } else if (centre < c.from - 1 || centre > c.to + 1) {
                EXPECT_NEAR(out.at(x, 2)[0], source.at(x, 2)[0], 2e-3f) << x;
            }
        }
        EXPECT_GE(moved, 3);
    }
}

// A script may move any item to any number: one that is no number acts as 0, an infinite one as the nearer
// end of its range (a turn as none), and one past any float moves the pixels far outside the image (or
// puts the map there), in every method; the image stays a number everywhere.
TEST(DisplacementFilterTest, MovedValuesOutsideTheRangesActAsSoundOnes) {
    const Image source = ramp();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using Item = Effect::EffectItemNumber DisplacementFilter::*;
    const Map moving{.moveX = 6, .moveY = 3, .map = L"*red"},
        scaling{.method = DisplacementFilter::kScale, .scale = 40, .map = L"*red"},
        turning{.method = DisplacementFilter::kRotate, .turn = 2, .map = L"*red"};
    struct Case {
        const char* name;
        Map base;
        Item item;
        double moved;
        Map sound;
    };
    const auto with = [](Map m, const std::function<void(Map&)>& change) {
        change(m);
        return m;
    };
    const Case cases[] = {
        {"X no number", moving, &DisplacementFilter::x, nan, moving},
        {"Y no number", moving, &DisplacementFilter::y, nan, moving},
        {"X infinite: the map far off", moving, &DisplacementFilter::x, inf, with(moving, [](Map& m) { m.x = 5000; })},
        {"回転 no number", moving, &DisplacementFilter::rotation, nan, moving},
        {"回転 infinite", turning, &DisplacementFilter::rotation, -inf, turning},
        {"変形X no number", moving, &DisplacementFilter::moveX, nan, with(moving, [](Map& m) { m.moveX = 0; })},
        {"変形Y infinite", moving, &DisplacementFilter::moveY, inf, with(moving, [](Map& m) { m.moveY = 5000; })},
        {"拡大変形 no number", scaling, &DisplacementFilter::scale, nan, with(scaling, [](Map& m) { m.scale = 0; })},
        {"拡大変形 infinite", scaling, &DisplacementFilter::scale, -inf,
         with(scaling, [](Map& m) { m.scale = -5000; })},
        {"回転変形 no number", turning, &DisplacementFilter::turn, nan, with(turning, [](Map& m) { m.turn = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.moved);
        const Image moved = run(source, c.base, [&](DisplacementFilter& f) { (f.*c.item).assignMovement(script); });
        const Image sound = run(source, c.sound);
        ASSERT_EQ(moved.width, source.width);
        EXPECT_TRUE(imagesMatch(moved, sound, kHalfAbsolute));
    }
    // Far past any float: a move or scale takes every pixel away from inside the image (transparent there),
    // a turn or a map centre stays a number.
    const struct {
        const char* name;
        Map base;
        Item item;
        double moved;
        bool cleared;
    } far[] = {
        {"X", moving, &DisplacementFilter::x, 1e300, false},
        {"Y", scaling, &DisplacementFilter::y, -1e300, false},
        {"変形X", moving, &DisplacementFilter::moveX, 1e300, true},
        {"変形Y", moving, &DisplacementFilter::moveY, -1e12, true},
        {"拡大変形", scaling, &DisplacementFilter::scale, -1e300, true},
        {"拡大縦横", scaling, &DisplacementFilter::scaleAspect, 1e300, true},
        {"回転変形", turning, &DisplacementFilter::turn, 1e300, false},
    };
    for (const auto& c : far) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.moved);
        const Image out = run(source, c.base, [&](DisplacementFilter& f) { (f.*c.item).assignMovement(script); });
        ASSERT_EQ(out.width, source.width);
        for (std::uint32_t y = 0; y < out.height; ++y) {
            for (std::uint32_t x = 0; x < out.width; ++x) {
                for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(out.at(x, y)[k])) << x << "," << y;
                // Only the map's blended border (the outer pixels) can pull a pixel from inside.
                if (c.cleared && x > 1 && y > 1 && x + 2 < out.width && y + 2 < out.height) {
                    ASSERT_NEAR(out.at(x, y)[3], 0, 1e-3f) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
