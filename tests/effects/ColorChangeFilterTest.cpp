// 特定色域変換 through the registered class (the registered クロマキー selects the range): pixels inside the
// range take the after colour with their luminance scaled, pixels outside keep theirs, transparent pixels
// come out transparent black, a black before colour divides by its floor of 0.001, and an unset colour
// passes the image through.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/ColorChangeFilter.h"
#include "effects/FilterFixture.h"

namespace {

using FilterTest::Image;

Image run(const Image& source, std::uint32_t before, std::uint32_t after, bool beforeUnset = false,
          bool afterUnset = false) {
    auto filter = FilterTest::instance<Effect::ColorChangeFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->before.setRgb(before);
    filter->before.noColor = beforeUnset ? 1 : 0;
    filter->after.setRgb(after);
    filter->after.noColor = afterUnset ? 1 : 0;
    filter->boundary.setValue(0, 0);
    return FilterTest::filter(*filter, source);
}

// Green, half-transparent green, red, blue, nothing.
const Image kSource =
    ShaderTest::makeImage(5, 1, {{0, 1, 0, 1}, {0, 0.5f, 0, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}});

TEST(ColorChangeFilterTest, TheRangeTakesTheAfterColour) {
    struct Case {
        const char* name;
        std::uint32_t before, after;
        bool beforeUnset, afterUnset;
        Image expected;
    };
    // Green's luminance 0.587 scaled by red's 0.299 over green's 0.587 is red's own: green becomes red.
    const std::vector<Case> cases = {
        {"green becomes red, the rest stays", 0x00ff00, 0xff0000, false, false,
         ShaderTest::makeImage(5, 1, {{1, 0, 0, 1}, {0.5f, 0, 0, 0.5f}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}})},
        {"an unset before colour passes through", 0x00ff00, 0xff0000, true, false, kSource},
        {"an unset after colour passes through", 0x00ff00, 0xff0000, false, true, kSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(kSource, c.before, c.after, c.beforeUnset, c.afterUnset), c.expected,
                                            ShaderTest::kHalfAbsolute));
    }
}

TEST(ColorChangeFilterTest, ABlackBeforeColourDividesByItsFloor) {
    // Black under a black key: luminance 0 stays 0 (0 / 0.001), the chroma becomes red's (U -0.169, V 0.5)
    // all but the key map's opacity k: the key's saturation floor 0.001 less the range 96 / 256 of it, times 8.
    const Image result = run(ShaderTest::filledImage(1, 1, {0, 0, 0, 1}), 0x000000, 0xff0000);
    const float k = 8 * (0.001f - 0.001f * 96 / 256);
    const float u = -0.169f * (1 - k), v = 0.5f * (1 - k);
    const Image expected = ShaderTest::filledImage(1, 1, {1.402f * v, -0.344f * u - 0.714f * v, 1.772f * u, 1});
    EXPECT_TRUE(ShaderTest::imagesMatch(result, expected, ShaderTest::kHalfAbsolute));
    for (float v : result.pixels) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
