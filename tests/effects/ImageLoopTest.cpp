// 画像ループ through the object drawing: the tiled image as a pixel table with and without an offset, and
// the separate copies drawn side by side, each with its own index.

#include "DrawingFixture.h"
#include "effect/EffectItemCheck.h"

namespace {

using namespace DrawTest;

struct Seen {
    Image image;
    std::int32_t index = 0;
    std::int32_t count = 0;
};

class ImageLoopTest : public Drawing {
protected:
    // The object's images after 画像ループ with the items set, caught by a watch filter behind it (one a
    // copy when the copies are separate), and the frame.
    std::vector<Seen> loop(const Image& source, std::vector<std::pair<const wchar_t*, double>> numbers,
                           bool separate = false) {
        std::vector<Seen> seen;
        auto effect = make(L"画像ループ");
        auto watch = std::make_shared<WatchFilter>([&](Media::ResourceBuffer& image, Render::RenderSection& section) {
            seen.push_back({MediaTest::readImage(image), section.individualIndex, section.count});
        });
        addObject(0, source, L"標準描画", {effect, watch});
        for (Effect::EffectItem* item : effect->items) {
            for (auto& [name, value] : numbers)
                if (item->name == name) dynamic_cast<Effect::EffectItemNumber*>(item)->setValue(value, 0);
            if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(item); check && item->name == L"個別オブジェクト")
                check->value = separate;
        }
        frame = renderFrame();
        return seen;
    }
    Image frame;
};

TEST_F(ImageLoopTest, TilesRepeatTheImageShiftedByTheOffsetWithWrapAround) {
    const Image c = columns();  // 4 × 2
    struct Case {
        const char* name;
        double across, down, offsetX;
        std::uint32_t shift;  // tile pixel x shows source pixel (x + shift) mod 4
    };
    const Case cases[] = {
        {"3 across, 2 down", 3, 2, 0, 0},
        {"half a tile of offset", 2, 1, 2, 2},
        {"a negative offset wraps the other way", 1, 1, -1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Seen> seen = loop(c, {{L"横回数", k.across}, {L"縦回数", k.down}, {L"オフセットX", k.offsetX}});
        ASSERT_EQ(seen.size(), 1u);
        const Image expected =
            picture(4 * std::uint32_t(k.across), 2 * std::uint32_t(k.down),
                    [&](std::uint32_t x, std::uint32_t y) { return pixelOf(c, (x + k.shift) % 4, y % 2); });
        EXPECT_TRUE(GpuTest::imagesMatch(seen[0].image, expected, GpuTest::kHalfRelative));
        scene().clear();
    }
}

TEST_F(ImageLoopTest, SeparateCopiesAreDrawnAroundTheirOwnCentresWithTheirOwnIndex) {
    const Image c = columns();
    std::vector<Seen> seen = loop(c, {{L"横回数", 2}}, true);
    // Two copies of the image, not one wide image; indices 0 and 1 of 2.
    ASSERT_EQ(seen.size(), 2u);
    for (std::int32_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(GpuTest::imagesMatch(seen[std::size_t(k)].image, c, GpuTest::kHalfRelative));
        EXPECT_EQ(seen[std::size_t(k)].index, k);
        EXPECT_EQ(seen[std::size_t(k)].count, 2);
    }
    // The object's centre is the frame's (32, 18): the copies' centres half a width left and right of it.
    const Image expected = placedOver(placedOver(backgroundImage(), c, 28, 17), c, 32, 17);
    EXPECT_TRUE(GpuTest::imagesMatch(frame, expected, GpuTest::kHalfRelative));
    // Each copy is the image scrolled by the offsets, wrapping round.
    scene().clear();
    seen = loop(c, {{L"横回数", 2}, {L"オフセットX", 1}, {L"オフセットY", 1}}, true);
    ASSERT_EQ(seen.size(), 2u);
    const Image scrolled =
        picture(4, 2, [&](std::uint32_t x, std::uint32_t y) { return pixelOf(c, (x + 1) % 4, (y + 1) % 2); });
    for (const Seen& copy : seen) EXPECT_TRUE(GpuTest::imagesMatch(copy.image, scrolled, GpuTest::kHalfRelative));
}

}  // namespace
