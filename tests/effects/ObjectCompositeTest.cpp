// 画像合成(オブジェクト) through the render service: the objects of its range are gathered into one image,
// which its own output places and fades as a whole; the objects after the range draw into the frame. The
// size the gathered image needs is checked on its own, corners at or behind the eye included.

#include <cmath>

#include "DrawingFixture.h"
#include "FixedMovement.h"
#include "effect/EffectItemInteger.h"
#include "effects/CameraOption.h"
#include "effects/ObjectComposite.h"
#include "render/ViewMatrices.h"
#include "system/IniFile.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ObjectCompositeTest : public Drawing {};

TEST_F(ObjectCompositeTest, GathersItsLayersAndPlacesThemAsOneImage) {
    auto composite = addComposite(0, 2);
    setNumber(*composite, L"X", 10);
    setNumber(*composite, L"透明度", 50);
    const Image red = uniform(4, 2, {1, 0, 0, 1});
    const Image blue = uniform(4, 2, {0, 0, 1, 1});
    // Two overlapping objects inside: faded as one image, the red one does not show through the blue.
    auto a = addObject(1, red);
    setNumber(*a, L"X", -6);
    auto b = addObject(2, blue);
    setNumber(*b, L"X", -4);
    auto outside = addObject(3, columns());
    setNumber(*outside, L"X", 20);

    Image gathered = uniform(12, 2, {0, 0, 0, 0});
    gathered = placedOver(gathered, red, 0, 0);
    gathered = placedOver(gathered, blue, 2, 0);
    // In the frame: the gathered objects 10 to the right of where they stood, at half opacity.
    Image expected = placedOver(backgroundImage(), gathered, 32 + 10 - 6 - 2, 17, 0.5f);
    expected = placedOver(expected, columns(), 32 + 20 - 2, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
}

// Each object that needs more room than the gathered image has grows it on both sides: what the earlier
// objects drew stays where they stood, also when the image grows in one direction only.
TEST_F(ObjectCompositeTest, GrowingKeepsWhatWasGatheredInPlace) {
    auto composite = addComposite(0, 3);
    setNumber(*composite, L"X", 3);
    const Image red = uniform(4, 2, {1, 0, 0, 1});
    const Image blue = uniform(4, 2, {0, 0, 1, 1});
    const Image green = uniform(2, 2, {0, 1, 0, 1});
    addObject(1, red);  // 6 × 4 around the centre
    auto wide = addObject(2, blue);
    setNumber(*wide, L"X", 10);  // 26 × 4: wider only
    auto low = addObject(3, green);
    setNumber(*low, L"Y", 6);  // 26 × 16: taller only
    Image expected = placedOver(backgroundImage(), red, 32 + 3 - 2, 17);
    expected = placedOver(expected, blue, 32 + 3 + 10 - 2, 17);
    expected = placedOver(expected, green, 32 + 3 - 1, 18 + 6 - 1);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
}

// 裏面を表示しない culls the back of an object gathered into the composite as it does in the frame.
TEST_F(ObjectCompositeTest, GatheredObjectsShowTheirBackUnlessCulled) {
    addComposite(0, 1);
    auto turned = addObject(1, uniform(4, 2, {1, 0, 0, 1}), L"標準描画", {make(L"カメラ制御オプション")});
    setNumber(*turned, L"Y軸回転", 180);
    auto& option = dynamic_cast<Effect::CameraOption&>(*turned->effects[2]);
    EXPECT_TRUE(
        imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(4, 2, {1, 0, 0, 1}), 30, 17), kHalfRelative))
        << "its back is shown";
    option.cullBackFaces.value = 1;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "its back is culled";
}

TEST_F(ObjectCompositeTest, AnEmptyRangeDrawsNothing) {
    addComposite(0, 1);
    addObject(2, columns());
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
}

// A script may move 透明度 past 100: the object is then fully transparent in the gathered image as in the
// frame, not drawn with an alpha below zero that takes its colours away from the objects it covers. Below
// 0 it is opaque, not drawn with an alpha above one that subtracts what it covers (a negative red here).
TEST_F(ObjectCompositeTest, AnObjectFadedPastEitherEndOfItsTransparencyStaysWithinOpaqueAndClear) {
    const Image red = uniform(4, 2, {1, 0, 0, 1});
    const Image blue = uniform(4, 2, {0, 0, 1, 1});
    for (const auto& [transparency, shown] : {std::pair{150.0, &red}, std::pair{-50.0, &blue}}) {
        SCOPED_TRACE(transparency);
        addComposite(0, 2);
        addObject(1, red);
        auto over = addObject(2, blue);
        const FilterTest::FixedMovement script(transparency);
        for (Effect::EffectItem* item : over->effects[1]->items)
            if (item->name == L"透明度") dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), *shown, 30, 17), kHalfRelative));
        scene().clear();
    }
}

// A project file may hold a count below the item's range: such a composite covers no layer wherever it
// stands, the first layer included, and the objects below it draw straight into the frame.
TEST_F(ObjectCompositeTest, ACountBelowZeroFromAFileCoversNoLayer) {
    for (const std::int32_t layer : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "composite on layer " << layer);
        scene().clear();
        auto composite = addComposite(layer, 1);
        System::IniFile file;
        file.loadMemory("[effect]\r\neffect.name=画像合成(オブジェクト)\r\n対象レイヤー数=-2\r\n");
        composite->effects[0]->loadIniSectionParameter(file.getSection("effect"));
        ASSERT_EQ(composite->effects[0]->getLayerRange()->value, -2);
        refreshLanes();
        // Moved and faded, the composite would show where the objects below were gathered into it.
        setNumber(*composite, L"X", 10);
        setNumber(*composite, L"透明度", 50);
        setNumber(*addObject(layer + 1, columns()), L"X", -6);
        setNumber(*addObject(layer + 2, uniform(4, 2, {0, 0, 1, 1})), L"X", 8);
        Image expected = placedOver(backgroundImage(), columns(), 32 - 6 - 2, 17);
        expected = placedOver(expected, uniform(4, 2, {0, 0, 1, 1}), 32 + 8 - 2, 17);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
    }
}

// A composite with its clipping switch on clips with what it gathered: the next object shows only inside
// the gathered shape, the gathered object itself is not seen, and the object after that draws unclipped.
TEST_F(ObjectCompositeTest, AClippingCompositeClipsTheNextObjectToWhatItGathered) {
    auto composite = addComposite(0, 1);
    composite->clipping = 1;
    auto gathered = addObject(1, uniform(4, 2, {1, 0, 0, 1}));
    setNumber(*gathered, L"X", -10);
    const Image green = uniform(kWidth, kHeight, {0, 1, 0, 1});
    addObject(2, green);
    const Image blue = uniform(4, 2, {0, 0, 1, 1});
    auto after = addObject(3, blue);
    setNumber(*after, L"X", 20);
    Image expected = placedOver(backgroundImage(), uniform(4, 2, {0, 1, 0, 1}), 32 - 10 - 2, 17);
    expected = placedOver(expected, blue, 32 + 20 - 2, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
}

TEST(ObjectCompositeSize, GrowsSymmetricallyAndIgnoresCornersBehindTheEye) {
    struct Case {
        const char* name;
        float x, z;
        std::array<std::uint32_t, 2> current, expected;
    };
    // A 4 × 2 image: corners at x ± 2 and y ± 1 from its position.
    const Case cases[] = {
        {"centred", 0, 0, {0, 0}, {6, 4}},
        {"off centre grows both sides", 10, 0, {0, 0}, {26, 4}},
        {"smaller than the current size", 0, 0, {40, 30}, {40, 30}},
        // Twice as far from the eye: half the size on the screen.
        {"far", 20, 1024, {0, 0}, {44, 2}},
        {"behind the eye", 10, -2048, {8, 8}, {8, 8}},
        {"at the eye", 10, -1024, {0, 0}, {0, 0}},
        // Just in front of the eye the projection is huge: cut to the largest texture.
        {"next to the eye", 10, -1023.999f, {0, 0}, {16384, 16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::SectionView view = Render::SectionView::initial();
        view.values[Effect::OutputView::kPositionX] = c.x;
        view.values[Effect::OutputView::kPositionZ] = c.z;
        const Media::Matrix4 m =
            Media::multiplyMatrix(Render::getObjectMatrix(view), Render::getScreenMatrix(view, 1, 1));
        EXPECT_EQ(Effect::ObjectComposite::neededSize(m, 4, 2, c.current), c.expected);
    }
    // A box of less than a pixel in its own units (a model's), made pixels by the object's scale: sized
    // from what it covers on the screen, 5 × 3 pixels.
    Render::SectionView view = Render::SectionView::initial();
    view.values[Effect::OutputView::kScaleX] = view.values[Effect::OutputView::kScaleY] = 100;
    const Media::Matrix4 m = Media::multiplyMatrix(Render::getObjectMatrix(view), Render::getScreenMatrix(view, 1, 1));
    EXPECT_EQ(Effect::ObjectComposite::neededSize(m, 0.05f, 0.03f, {0, 0}), (std::array<std::uint32_t, 2>{6, 4}));
}

}  // namespace
