// エッジ抽出 and シャープ in rendered frames, through the render service and the registry's own effects: as
// a filter of an object (the edges inside the object's image, the sharpened object) and as a filter object
// over the frame drawn so far (the edges of everything below it, nothing where the frame is flat).

#include <string>

#include "DrawingFixture.h"

namespace {

using namespace DrawTest;

class EdgeSharpenFrameTest : public Drawing {
protected:
    // 8 × 8 opaque, columns 0 to 3 at grey `left`, 4 to 7 at grey `right`; drawn at columns 28 to 35.
    static Image halves(float left, float right) {
        return picture(8, 8, [&](std::uint32_t x, std::uint32_t) {
            const float v = x < 4 ? left : right;
            return Px{v, v, v, 1};
        });
    }
    static void expectPixel(const Image& image, std::uint32_t x, const Px& expected) {
        const Px p = pixelOf(image, x, 18);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(p[i], expected[i], 2e-3) << "column " << x << " channel " << i;
    }
};

constexpr Px kWhite = {1, 1, 1, 1};

TEST_F(EdgeSharpenFrameTest, EdgesInsideTheObject) {
    addObject(0, halves(0, 1), L"標準描画", {make(L"エッジ抽出")});
    const Image image = renderFrame(0);
    ASSERT_EQ(image.width, kWidth);
    // Inside the object only the two columns at the step show the edge colour; its flat parts let the
    // background through.
    for (std::uint32_t x = 20; x < 44; ++x) expectPixel(image, x, x == 31 || x == 32 ? kWhite : background);
}

// Under a filter object the frame's edges are those of the background against the object's black half
// (Y 0.572 × 3, past 1), of the step and of the white half against the background; all else is transparent.
TEST_F(EdgeSharpenFrameTest, EdgesOfTheFrameBelowAFilterObject) {
    const Px none = {0, 0, 0, 0};
    addObject(0, halves(0, 1));
    auto filterObject = scene().createEmptyObject(1, 0, 99);
    filterObject->effects = {make(L"フィルタオブジェクト"), make(L"エッジ抽出")};
    refreshLanes();
    const Image image = renderFrame(0);
    ASSERT_EQ(image.width, kWidth);
    for (std::uint32_t x = 0; x < kWidth; ++x)
        expectPixel(image, x, x == 27 || x == 28 || x == 31 || x == 32 || x == 35 || x == 36 ? kWhite : none);
}

TEST_F(EdgeSharpenFrameTest, SharpensTheObjectAndTheFrameBelowAFilterObject) {
    auto sharpen = make(L"シャープ");
    addObject(0, halves(0.25f, 0.75f), L"標準描画", {sharpen});
    Image image = renderFrame(0);
    ASSERT_EQ(image.width, kWidth);
    // Each half pushed away from the other towards the step, never past 0 or the alpha.
    for (std::uint32_t x = 28; x < 35; ++x) {
        const float here = pixelOf(image, x, 18)[0], next = pixelOf(image, x + 1, 18)[0];
        if (x != 31) {
            EXPECT_LT(next, here) << x;
        }
    }
    EXPECT_LT(pixelOf(image, 31, 18)[0], 0.2f);
    EXPECT_GT(pixelOf(image, 32, 18)[0], 0.8f);
    expectPixel(image, 27, background);
    expectPixel(image, 36, background);

    // Under a filter object the whole frame is sharpened: far from the object the flat background stays, next
    // to it the background is pushed away from the object's halves.
    for (Effect::EffectItem* item : sharpen->items)
        if (item->name == L"強さ") dynamic_cast<Effect::EffectItemNumber&>(*item).setValue(0, 0);
    auto filterObject = scene().createEmptyObject(1, 0, 99);
    filterObject->effects = {make(L"フィルタオブジェクト"), make(L"シャープ")};
    refreshLanes();
    image = renderFrame(0);
    ASSERT_EQ(image.width, kWidth);
    for (std::uint32_t x : {0u, 10u, 20u, 42u, 50u, 63u}) expectPixel(image, x, background);
    EXPECT_GT(pixelOf(image, 27, 18)[1], background[1] + 0.05f) << "the background beside the dark half brightens";
    EXPECT_LT(pixelOf(image, 36, 18)[0], background[0] - 0.05f) << "the background beside the light half darkens";
    for (std::uint32_t x = 0; x < kWidth; ++x)
        for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(pixelOf(image, x, 18)[i], pixelOf(image, x, 18)[3]) << x;
}

}  // namespace
