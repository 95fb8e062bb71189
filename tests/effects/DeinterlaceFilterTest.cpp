// インターレース解除 through the registered class: 奇数 and 偶数 rebuild the other field's rows from their
// neighbours, 二重化 blends every row with both, rows beyond the image repeat its edge.

#include <gtest/gtest.h>

#include <vector>

#include "effects/DeinterlaceFilter.h"
#include "effects/FilterFixture.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

Image rows(const std::vector<float>& values) {
    std::vector<Px> pixels;
    for (float v : values) pixels.insert(pixels.end(), 2, Px{v, v, v, 1});
    return ShaderTest::makeImage(2, std::uint32_t(values.size()), pixels);
}

Image run(const Image& source, int method) {
    auto filter = FilterTest::instance<Effect::DeinterlaceFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->method.value = method;
    return FilterTest::filter(*filter, source);
}

TEST(DeinterlaceFilterTest, RebuildsOneFieldOrBlendsBoth) {
    const Image four = rows({0, 0.6f, 0.8f, 0.2f});
    struct Case {
        const char* name;
        const Image* source;
        int method;
        Image expected;
    };
    const Image one = rows({0.6f});
    const std::vector<Case> cases = {
        // The last row's lower neighbour is itself.
        {"奇数 keeps rows 0 and 2", &four, 0, rows({0, 0.4f, 0.8f, 0.5f})},
        {"偶数 keeps rows 1 and 3", &four, 1, rows({0.3f, 0.6f, 0.4f, 0.2f})},
        {"二重化 blends each row with both neighbours", &four, 2, rows({0.15f, 0.5f, 0.6f, 0.35f})},
        {"one row repeats itself", &one, 1, one},
        {"one row, 二重化", &one, 2, one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(*c.source, c.method), c.expected, ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
