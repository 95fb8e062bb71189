// The filters whose outputs and working images take released texture storage: each, through the
// registered class, gives over storage left full of a loud colour exactly what it gives over storage that
// starts transparent (as fresh storage does), so no pixel of the old contents survives its passes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/BasicExpand.h"
#include "effects/BasicInvert.h"
#include "effects/BasicRotate.h"
#include "effects/BloomFilter.h"
#include "effects/ClipFilter.h"
#include "effects/DiffusionFilter.h"
#include "effects/DropShadowFilter.h"
#include "effects/FilterFixture.h"
#include "effects/GlowFilter.h"
#include "effects/ImageLoop.h"
#include "effects/LightFilter.h"
#include "media/ResourceBuffer.h"

namespace {

using FilterTest::Image;

// Holds a recipe rather than a finished filter: the test calls make three times per case, once to
// learn the output size and once in each compared run, so the settings are applied again every
// time.
struct Case {
    std::string name;
    std::function<std::shared_ptr<Effect::EffectBase>()> make;
};

template <typename T>
std::function<std::shared_ptr<Effect::EffectBase>()> with(std::function<void(T&)> set) {
    // T appears only inside std::function, so it cannot be deduced from a lambda and callers must
    // name it; the generic lambda's auto& then becomes T&. The setter is captured by copy because
    // the returned function outlives this call.
    return [set]() -> std::shared_ptr<Effect::EffectBase> {
        std::shared_ptr<T> filter = FilterTest::instance<T>();
        set(*filter);
        return filter;
    };
}

// The filter's output with storage of the input's and the output's size left in the colour first.
Image runOver(const Case& c, const Image& source, std::uint32_t outWidth, std::uint32_t outHeight,
              const float (&colour)[4]) {
    // The storage has to be left before the filter runs, or there is nothing for its passes to
    // pick up. Both sizes are prepared since a filter's output may differ in size from its input.
    FilterTest::leaveUsedStorage(source.width, source.height, 3, colour);
    FilterTest::leaveUsedStorage(outWidth, outHeight, 3, colour);
    std::shared_ptr<Effect::EffectBase> filter = c.make();
    return FilterTest::filter(*filter, source);
}

TEST(ReusedStorageTest, UsedStorageLeavesNoTraceInTheOutput) {
    const std::vector<Case> cases = {
        {"drop shadow", with<Effect::DropShadowFilter>([](auto& f) {
             f.x.setValue(5, 0);
             f.y.setValue(-3, 0);
             f.spread.setValue(2, 0);
         })},
        {"diffusion", with<Effect::DiffusionFilter>([](auto& f) { f.spread.setValue(3, 0); })},
        {"bloom", with<Effect::BloomFilter>([](auto& f) {
             f.spread.setValue(10, 0);
             f.threshold.setValue(20, 0);
         })},
        {"light", with<Effect::LightFilter>([](auto& f) { f.spread.setValue(3, 0); })},
        {"light, running sums",
         with<Effect::LightFilter>([](auto& f) { f.spread.setValue(Effect::LightFilter::kRunningSumRadius, 0); })},
        {"glow streaks", with<Effect::GlowFilter>([](auto& f) {
             f.spread.setValue(4, 0);
             f.threshold.setValue(20, 0);
             f.blur.setValue(0, 0);
         })},
        {"glow halo", with<Effect::GlowFilter>([](auto& f) {
             f.shape.value = 0;
             f.spread.setValue(6, 0);
             f.threshold.setValue(20, 0);
         })},
        {"glow without a streak", with<Effect::GlowFilter>([](auto& f) {
             f.shape.value = 6;
             f.ratio.setValue(0, 0);
             f.spread.setValue(4, 0);
             f.blur.setValue(0, 0);
         })},
        {"flip", with<Effect::BasicInvert>([](auto& f) { f.flipVertical.value = 1; })},
        {"quarter turn", with<Effect::BasicRotate>([](auto& f) { f.quarterTurns.setValue(1, 0); })},
        {"half turn", with<Effect::BasicRotate>([](auto& f) { f.quarterTurns.setValue(2, 0); })},
        {"expand", with<Effect::BasicExpand>([](auto& f) {
             f.top.setValue(2, 0);
             f.left.setValue(3, 0);
         })},
        {"clip", with<Effect::ClipFilter>([](auto& f) {
             f.top.setValue(2, 0);
             f.left.setValue(1, 0);
         })},
        {"tile", with<Effect::ImageLoop>([](auto& f) {
             f.columns.setValue(2, 0);
             f.offsetX.setValue(3, 0);
         })},
    };
    static constexpr float kTransparent[4] = {0, 0, 0, 0};
    // The sides differ, so a filter that swaps width and height gives an output size unlike the
    // source's, and runOver prepares both.
    const Image source = FilterTest::texturedImage(14, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This run serves only to measure the output, so no row of the table has to state its
        // expected size.
        std::shared_ptr<Effect::EffectBase> sizing = c.make();
        const Image first = FilterTest::filter(*sizing, source);
        // An empty output would let the comparison below pass without checking a single pixel.
        ASSERT_GT(first.width, 0u);
        // The baseline goes through the same preparation as the run after it, so the two differ
        // only in the colour left behind.
        const Image fresh = runOver(c, source, first.width, first.height, kTransparent);
        const Image used = runOver(c, source, first.width, first.height, FilterTest::kLeftColour);
        // The sizes are compared before the pixels because 14 x 10 and 10 x 14 both hold 140
        // pixels, which the pixel data alone could not tell apart.
        ASSERT_EQ(used.width, fresh.width);
        ASSERT_EQ(used.height, fresh.height);
        // Exact equality, with no tolerance, lets even a faint remainder of the old colour fail
        // the case.
        EXPECT_EQ(used.pixels, fresh.pixels);
    }
}

}  // namespace
