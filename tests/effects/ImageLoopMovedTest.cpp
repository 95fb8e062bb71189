// 画像ループ with its counts and offsets moved by a script to numbers outside the items' range.

#include <gtest/gtest.h>

#include <limits>

#include "effects/FilterFixture.h"
#include "effects/ImageLoop.h"

namespace {

// Three columns of different colours over three rows: 10000 pixels is not a whole number of its sides, so
// an offset at the item's end shows.
FilterTest::Image columns() {
    FilterTest::Image image(3, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) {
            float* p = image.at(x, y);
            p[0] = 0.25f * float(x + 1), p[1] = 0.2f * float(y), p[2] = 0.5f, p[3] = 1;
        }
    return image;
}

// A script may move the items to any number: a count that is no number or below the range makes one copy
// and one far above it the most; an offset that is no number is none and an infinite one the item's end.
TEST(ImageLoopMovedTest, ValuesMovedOutOfRangeActAsTheNearestSoundOne) {
    using Effect::ImageLoop;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    FilterTest::expectMovedValuesActAs<ImageLoop>(columns(), &ImageLoop::columns,
                                                  {{inf, 100}, {nan, 1}, {1e300, 100}, {-inf, 1}, {-1e300, 1}}, nullptr,
                                                  GpuTest::kHalfRelative);
    FilterTest::expectMovedValuesActAs<ImageLoop>(columns(), &ImageLoop::rows, {{1e300, 100}, {nan, 1}}, nullptr,
                                                  GpuTest::kHalfRelative);
    FilterTest::expectMovedValuesActAs<ImageLoop>(
        columns(), &ImageLoop::offsetX, {{inf, 10000}, {nan, 0}, {-inf, -10000}}, nullptr, GpuTest::kHalfRelative);
    FilterTest::expectMovedValuesActAs<ImageLoop>(columns(), &ImageLoop::offsetY, {{-inf, -10000}, {nan, 0}}, nullptr,
                                                  GpuTest::kHalfRelative);
}

}  // namespace
