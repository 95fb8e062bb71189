// モザイク through the registered class on an 8 × 8 gradient: blocks placed symmetrically about the centre
// (their means taken with rows and columns clamped into the image, as the box reductions do), the tile
// bevel, サイズ 1 passing through and a size larger than the image.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/MosaicFilter.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

Image gradient(std::uint32_t w, std::uint32_t h) {
    std::vector<Px> pixels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) pixels.push_back({x / 8.0f, y / 8.0f, 0.5f, 1});
    return ShaderTest::makeImage(w, h, pixels);
}

// The block of pixel coordinate v: the grid starts at o - n, so block b covers o + (b - 1) n .. o + b n - 1.
int blockOf(int v, int n, int o) { return int((v + 0.5f + float(n - o)) / float(n)); }

Image reference(const Image& source, int n, bool tiled) {
    const int w = int(source.width), h = int(source.height);
    const int ox = (w % (2 * n)) / 2, oy = (h % (2 * n)) / 2;
    auto mean = [&](int bx, int by) {
        Px sum = {0, 0, 0, 0};
        for (int y = by * n + oy - n; y < by * n + oy; ++y)
            for (int x = bx * n + ox - n; x < bx * n + ox; ++x)
                sum = ShaderTest::add(sum, ShaderTest::pixelClamped(source, x, y));
        return ShaderTest::scale(sum, 1.0f / float(n * n));
    };
    Image out(source.width, source.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = blockOf(x, n, ox), by = blockOf(y, n, oy);
            Px c = mean(bx, by);
            if (tiled) {
                float k = 1;
                if (blockOf(x + 1, n, ox) != bx || blockOf(y + 1, n, oy) != by)
                    k = 0.75f;
                else if (blockOf(x - 1, n, ox) != bx || blockOf(y - 1, n, oy) != by)
                    k = 1.25f;
                for (int i = 0; i < 3; ++i) c[std::size_t(i)] *= k;
            }
            out.set(std::uint32_t(x), std::uint32_t(y), c[0], c[1], c[2], c[3]);
        }
    return out;
}

Image run(const Image& source, double size, bool tiled) {
    auto filter = FilterTest::instance<Effect::MosaicFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->size.setValue(size, 0);
    filter->tiled.value = tiled ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

TEST(MosaicFilterTest, BlocksAndTiles) {
    const Image g8 = gradient(8, 8), g6x5 = gradient(6, 5);
    struct Case {
        const char* name;
        const Image* source;
        int size;
        bool tiled;
    };
    for (const Case& c : {
             Case{"サイズ 4 on 8 × 8: four blocks", &g8, 4, false},
             Case{"サイズ 3: the grid centred, partial blocks at the edges", &g8, 3, false},
             Case{"サイズ 2 tiled", &g8, 2, true},
             Case{"サイズ 3 tiled", &g8, 3, true},
             Case{"サイズ 20, larger than the image", &g8, 20, false},
             Case{"an odd size image", &g6x5, 2, false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(*c.source, c.size, c.tiled), reference(*c.source, c.size, c.tiled),
                                            ShaderTest::kHalfAbsolute));
    }
}

TEST(MosaicFilterTest, ASizeOfOnePassesThroughAndTwiceTheSizeSplitsAtTheCentre) {
    const Image g8 = gradient(8, 8);
    EXPECT_TRUE(ShaderTest::imagesMatch(run(g8, 1, false), g8, ShaderTest::kHalfAbsolute));
    // 8 is a multiple of 2 × 4: blocks 0..3 and 4..7, the means of columns 0..3 and 4..7.
    const Image blocks = run(g8, 4, false);
    ASSERT_EQ(blocks.width, 8u);
    EXPECT_NEAR(blocks.at(3, 0)[0], 1.5f / 8, 1e-3);
    EXPECT_NEAR(blocks.at(4, 0)[0], 5.5f / 8, 1e-3);
}

// A script may move サイズ far past the item's range. Past the image the grid still lies about its centre,
// and the clamped rows and columns of each block repeat the image's edges, so each quarter takes the colour
// of its corner; no number, or one far below zero, passes the image through as サイズ 1 does.
TEST(MosaicFilterTest, ASizeMovedFarPastTheRangeEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The bevel darkens the last row and column before the centre and lightens the first after it.
    auto corners = [](const Image& source, bool tiled) {
        Image out(source.width, source.height);
        const int w = int(source.width), h = int(source.height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Px c = ShaderTest::pixel(source, x < w / 2 ? 0 : w - 1, y < h / 2 ? 0 : h - 1);
                float k = 1;
                if (tiled && (x == w / 2 - 1 || y == h / 2 - 1))
                    k = 0.75f;
                else if (tiled && (x == w / 2 || y == h / 2))
                    k = 1.25f;
                out.set(std::uint32_t(x), std::uint32_t(y), c[0] * k, c[1] * k, c[2] * k, c[3]);
            }
        return out;
    };
    const Image g8 = gradient(8, 8), g7x5 = gradient(7, 5);
    struct Case {
        const char* name;
        double size;
        bool tiled;
        const Image* source;
        bool blocks;
    };
    for (const Case& c : {
             Case{"beyond 32 bits", 3.0e9, false, &g8, true},
             Case{"infinite, tiled", inf, true, &g7x5, true},
             Case{"a thousand million", 1.0e9, false, &g7x5, true},
             Case{"no number", nan, false, &g8, false},
             Case{"far below zero", -3.0e9, false, &g8, false},
         }) {
        SCOPED_TRACE(c.name);
        static std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
        movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.size));
        auto filter = FilterTest::instance<Effect::MosaicFilter>();
        ASSERT_TRUE(filter);
        filter->size.assignMovement(*movements.back());
        filter->tiled.value = c.tiled ? 1 : 0;
        const auto started = std::chrono::steady_clock::now();
        const Image result = FilterTest::filter(*filter, *c.source);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_TRUE(ShaderTest::imagesMatch(result, c.blocks ? corners(*c.source, c.tiled) : *c.source,
                                            ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
