// 振動 on the CPU: golden offsets worked from the hash by hand, identical replays, other layers, indices
// and frame ranges shaking differently, and a period of one frame moving in both modes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "effect/EffectService.h"
#include "effect/OutputView.h"
#include "effects/DeclarationTable.h"
#include "effects/FixedMovement.h"
#include "effects/QuakeFilter.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace {

using Effect::OutputView;
using Effect::QuakeFilter;

struct Shake {
    std::int32_t first = 10, last = 99, layer = 2, index = 0;
    double time = 14;
    double period = 4, x = 10, y = 20, z = 5;
    bool random = true, complex = false;
};

// The view's position after the filter, starting from (100, 50, 7); script, when given, moves X.
std::array<float, 3> run(const Shake& s, const Effect::MovementBase* script = nullptr) {
    QuakeFilter filter;
    filter.period.setValue(s.period, 0);
    filter.x.setValue(s.x, 0);
    filter.y.setValue(s.y, 0);
    filter.z.setValue(s.z, 0);
    if (script) filter.x.assignMovement(*script);
    filter.randomStrength.value = s.random ? 1 : 0;
    filter.complex.value = s.complex ? 1 : 0;
    Render::RenderSection section;
    section.object.firstFrame = s.first;
    section.object.lastFrame = s.last;
    section.setLayer(s.layer);
    section.individualIndex = s.index;
    section.time = s.time;
    section.frame = static_cast<std::int32_t>(s.time);
    section.view.values[OutputView::kPositionX] = 100;
    section.view.values[OutputView::kPositionY] = 50;
    section.view.values[OutputView::kPositionZ] = 7;
    std::unique_ptr<Media::ResourceBuffer> out;
    filter.filterVideo(out, section, nullptr);
    return {section.view.values[OutputView::kPositionX] - 100, section.view.values[OutputView::kPositionY] - 50,
            section.view.values[OutputView::kPositionZ] - 7};
}

TEST(QuakeFilterTest, OffsetsFollowTheHash) {
    struct Case {
        const char* name;
        Shake s;
        std::array<float, 3> expected;
    };
    // Worked from the hash in unsigned 64-bit arithmetic outside the program.
    const Case cases[] = {
        {"a whole period: the sine is 0", {.time = 14}, {0, 0, 0}},
        {"three quarters into the second period", {.time = 17}, {-6.50812795f, -1.50370957f, -3.50673707f}},
        {"complex, periods 6, 3 and 1",
         {.time = 15, .period = 6, .y = -20, .complex = true},
         {-1.47929026f, 2.70975091f, -0.0772541802f}},
        {"complex later",
         {.time = 23, .period = 6, .y = -20, .complex = true},
         {2.78131299f, -13.2199444f, 0.821731408f}},
        {"period 1 without random strength moves",
         {.first = 0, .last = 50, .layer = 0, .time = 3, .period = 1, .y = 10, .z = 0, .random = false},
         {-10, -10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 3> d = run(c.s);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[std::size_t(i)], c.expected[std::size_t(i)], 1e-4f) << i;
    }
}

TEST(QuakeFilterTest, ReplaysAgreeAndOtherObjectsDiffer) {
    const Shake base{.time = 17};
    EXPECT_EQ(run(base), run(base));
    std::set<std::array<float, 3>> seen{run(base)};
    for (Shake other : {Shake{.layer = 3, .time = 17}, Shake{.index = 1, .time = 17}, Shake{.first = 9, .time = 16},
                        Shake{.last = 98, .time = 17}}) {
        EXPECT_TRUE(seen.insert(run(other)).second) << other.layer << " " << other.index << " " << other.first;
    }
}

TEST(QuakeFilterTest, APeriodOfOneMovesEveryFrameInBothModes) {
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random);
        for (double t = 10; t < 14; ++t) {
            const std::array<float, 3> d = run({.time = t, .period = 1, .random = random});
            EXPECT_NE(d[0], 0.0f) << t;
        }
        // Without random strength it swings from +X to −X.
        if (!random) {
            EXPECT_FLOAT_EQ(run({.time = 10, .period = 1, .random = false})[0], 10);
            EXPECT_FLOAT_EQ(run({.time = 11, .period = 1, .random = false})[0], -10);
        }
    }
}

TEST(QuakeFilterTest, TheRegisteredFilterPassesTheImage) {
    DeclarationTest::TestRegistry program;
    std::shared_ptr<Effect::EffectBase> made = program.service().createEffect(QuakeFilter::registryName);
    ASSERT_NE(std::dynamic_pointer_cast<QuakeFilter>(made), nullptr);
    Render::RenderSection section;
    section.object.lastFrame = 20;
    section.time = 3;
    std::unique_ptr<Media::ResourceBuffer> out;
    made->filterVideo(out, section, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(section.view.values[OutputView::kPositionX], 0.0f);
}

// A script may move X to any number: one that is no number shakes as 0 does, an infinite one as the
// nearer end of the range, also at a whole period where the sine is 0 (no infinity times 0).
TEST(QuakeFilterTest, AStrengthThatIsNoNumberOrInfiniteShakesAsASoundOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double moved, sound;
    };
    for (const Case c : {Case{nan, 0}, Case{inf, 500}, Case{-inf, -500}}) {
        for (const double time : {14.0, 17.0, 19.0}) {
            SCOPED_TRACE(std::to_string(c.moved) + " at " + std::to_string(time));
            const FilterTest::FixedMovement script(c.moved);
            const std::array<float, 3> moved = run({.time = time}, &script), sound = run({.time = time, .x = c.sound});
            for (const float v : moved) ASSERT_TRUE(std::isfinite(v));
            EXPECT_EQ(moved, sound);
        }
    }
    // The sound values shake differently, so the match shows which was used.
    EXPECT_NE(run({.time = 17, .x = 0}), run({.time = 17, .x = 500}));
    // One past any float is kept (it is finite) and shakes the object far out, held there as a move is:
    // where the wave is not at 0 the object lies that far off, either way.
    for (const double far : {1e300, -1e300}) {
        SCOPED_TRACE(far);
        const FilterTest::FixedMovement script(far);
        const float moved = run({.time = 15}, &script)[0];
        ASSERT_TRUE(std::isfinite(moved));
        EXPECT_FLOAT_EQ(std::fabs(moved), 1.0e9f);
    }
}

}  // namespace
