// リサイズ with its sizes moved by a script to numbers outside the items' range.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "effects/FilterFixture.h"
#include "effects/ResizeFilter.h"

namespace {

// Four columns of different colours over two rows.
FilterTest::Image columns() {
    FilterTest::Image image(4, 2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            float* p = image.at(x, y);
            p[0] = 0.125f * float(x + 1), p[1] = 0.2f * float(y), p[2] = 0.5f, p[3] = 1;
        }
    return image;
}

// A script may move the sizes to any number: an infinite one scales as the item's far end does (it made
// the side overflow to no image), one that is no number or below the range draws nothing. A plain value
// beside each shows that the match is with the value used.
TEST(ResizeFilterMovedTest, SizesMovedOutOfRangeActAsTheNearestSoundOne) {
    using Effect::ResizeFilter;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::function<void(ResizeFilter&)> pixels = [](ResizeFilter& f) { f.pixelSize.value = 1; };
    FilterTest::expectMovedValuesActAs<ResizeFilter>(columns(), &ResizeFilter::zoom, {{inf, 10000}, {50, 50}}, nullptr,
                                                     GpuTest::kHalfRelative);
    FilterTest::expectMovedValuesActAs<ResizeFilter>(columns(), &ResizeFilter::y, {{inf, 10000}, {50, 50}}, nullptr,
                                                     GpuTest::kHalfRelative);
    FilterTest::expectMovedValuesActAs<ResizeFilter>(columns(), &ResizeFilter::x, {{inf, 10000}, {6, 6}}, pixels,
                                                     GpuTest::kHalfRelative);

    struct Hidden {
        Effect::EffectItemNumber ResizeFilter::*item;
        double value;
        bool pixelSize;
    };
    const Hidden hidden[] = {{&ResizeFilter::zoom, nan, false}, {&ResizeFilter::zoom, -inf, false},
                             {&ResizeFilter::x, nan, false},    {&ResizeFilter::y, -1e300, false},
                             {&ResizeFilter::x, nan, true},     {&ResizeFilter::y, -inf, true}};
    for (const Hidden& c : hidden) {
        SCOPED_TRACE(c.value);
        std::shared_ptr<ResizeFilter> resize = FilterTest::instance<ResizeFilter>();
        ASSERT_TRUE(resize);
        resize->pixelSize.value = c.pixelSize;
        const FilterTest::FixedMovement script(c.value);
        ((*resize).*c.item).assignMovement(script);
        EXPECT_EQ(FilterTest::filter(*resize, columns()).width, 0u);
    }
}

}  // namespace
