// 基本出力 through the render service: a pixel copy whenever nothing needs resampling, the full drawing
// otherwise, never a group's placement nor a camera, and the layer's offset either way.

#include <cmath>
#include <limits>
#include <list>

#include "DrawingFixture.h"
#include "FixedMovement.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class SimpleOutputTest : public Drawing {};

// Every pixel of its own colour, so that a copy one pixel off shows.
Image ramp(std::uint32_t w, std::uint32_t h) {
    return picture(w, h, [&](std::uint32_t x, std::uint32_t y) {
        return Px{float(x + 1) / float(w + 1), float(y + 1) / float(h + 1), 0.5f, 1};
    });
}

TEST_F(SimpleOutputTest, CopiesPixelForPixelOrDrawsScaled) {
    // A 3 × 3 image cannot be centred on the even frame: drawn, it would straddle pixel edges and blur;
    // copied, its centre rounds to (32, 18) (offset -30.5 and -16.5, halves away from zero).
    const Image odd = checker(3, 3);
    const Px s = {0.75f, 0.25f, 0.5f, 1};
    struct Case {
        const char* name;
        Image image;
        std::vector<std::pair<const wchar_t*, double>> items;
        int blend;
        Image expected;
    };
    const std::vector<Case> cases = {
        {"an odd-sized image is copied unresampled", odd, {}, 0, placedOver(backgroundImage(), odd, 31, 17)},
        {"X 10.4 and Y -3 move the copy by whole pixels",
         odd,
         {{L"X", 10.4}, {L"Y", -3}},
         0,
         placedOver(backgroundImage(), odd, 41, 14)},
        {"透明度 fades the copy", odd, {{L"透明度", 50}}, 0, placedOver(backgroundImage(), odd, 31, 17, 0.5f)},
        // 加算 at k = 0.5: k (S + D) over D.
        {"a blend mode applies to the copy",
         uniform(2, 2, s),
         {{L"透明度", 50}},
         1,
         placedOver(backgroundImage(),
                    uniform(2, 2,
                            over(Px{0.5f * (s[0] + 0.25f), 0.5f * (s[1] + 0.75f), 0.5f * (s[2] + 0.5f), 0.5f},
                                 {0.25f, 0.75f, 0.5f, 1})),
                    31, 17)},
        // The glow texels have almost no alpha but a bright colour: drawn at all under 加算, they would add
        // k × their colour to the frame.
        {"texels below the alpha limit leave the frame under a blend mode",
         picture(4, 2,
                 [&](std::uint32_t x, std::uint32_t) {
                     return x < 2 ? s : Px{0.5f, 0.5f, 0.5f, 0.0005f};
                 }),
         {{L"透明度", 50}},
         1,
         placedOver(backgroundImage(),
                    uniform(2, 2,
                            over(Px{0.5f * (s[0] + 0.25f), 0.5f * (s[1] + 0.75f), 0.5f * (s[2] + 0.5f), 0.5f},
                                 {0.25f, 0.75f, 0.5f, 1})),
                    30, 17)},
        // Two pixels more than the frame on each side: the frame shows the image's middle.
        {"an image larger than the frame is cropped evenly about its centre",
         ramp(kWidth + 4, kHeight + 4),
         {},
         0,
         placedOver(backgroundImage(), ramp(kWidth + 4, kHeight + 4), -2, -2)},
        {"拡大率 50 goes through the scaled drawing",
         checker(8, 8),
         {{L"拡大率", 50}},
         0,
         placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 30, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = addObject(0, c.image, L"基本出力");
        for (const auto& [item, value] : c.items) setNumber(*object, item, value);
        setBlend(*object, c.blend);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.expected, kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

// A script may move X, Y, 拡大率 or 透明度 to any number: a place or an opacity that is no number counts 0,
// a place past any scene is held far out and an infinite zoom is the item's largest, instead of NaN or an
// out-of-range conversion reaching the copy or the drawing (the object vanished). A fractional place
// rounds to the nearest whole pixel, halves away from zero.
TEST_F(SimpleOutputTest, ItemsMovedToNoNumberOrPastAnyFloatDrawAsTheirSoundValues) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Image odd = checker(3, 3);
    const Px s = {0.75f, 0.25f, 0.5f, 1};
    const struct {
        const wchar_t* item;
        double moved;
        Image image;
        Image expected;
    } cases[] = {
        {L"X", kNaN, odd, placedOver(backgroundImage(), odd, 31, 17)},
        {L"Y", kNaN, odd, placedOver(backgroundImage(), odd, 31, 17)},
        {L"透明度", kNaN, odd, placedOver(backgroundImage(), odd, 31, 17)},
        {L"拡大率", kInf, uniform(2, 2, s), uniform(kWidth, kHeight, s)},
        {L"X", 1e300, odd, backgroundImage()},
        // Just short of a half, which a float would hold as the half itself, and halves away from zero.
        {L"X", 10.4999999, odd, placedOver(backgroundImage(), odd, 41, 17)},
        {L"Y", -2.5, odd, placedOver(backgroundImage(), odd, 31, 14)},
        {L"X", 2.5, odd, placedOver(backgroundImage(), odd, 34, 17)},
    };
    std::list<FilterTest::FixedMovement> scripts;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        scene().clear();
        auto object = addObject(0, c.image, L"基本出力");
        const FilterTest::FixedMovement& script = scripts.emplace_back(c.moved);
        for (Effect::EffectItem* item : object->effects[1]->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.expected, kHalfRelative));
    }
}

// Also where オフスクリーン描画 draws the object with the output's view before the output copies it.
TEST_F(SimpleOutputTest, IgnoresTheGroupBothWays) {
    addShiftingGroup(0);
    for (const bool offscreen : {false, true}) {
        SCOPED_TRACE(offscreen ? "placed offscreen first" : "output alone");
        const auto filters = [&] {
            return offscreen ? std::vector{make(L"オフスクリーン描画")}
                             : std::vector<std::shared_ptr<Effect::EffectBase>>{};
        };
        auto copied = addObject(1, columns(), L"基本出力", filters());
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
        scene().detachObject(*copied);
        auto scaled = addObject(1, checker(8, 8), L"基本出力", filters());
        setNumber(*scaled, L"拡大率", 50);
        EXPECT_TRUE(imagesMatch(renderFrame(),
                                placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 30, 16),
                                kHalfRelative));
        scene().detachObject(*scaled);
        refreshLanes();
    }
}

// A camera seen from the side shows a flat object edge on, that is not at all: 基本出力 is drawn as if there
// were no camera, copied and scaled alike.
TEST_F(SimpleOutputTest, IgnoresTheCameraBothWays) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    refreshLanes();
    setNumber(*camera, L"X", 1024, 0);
    setNumber(*camera, L"Z", 0, 0);
    auto edgeOn = addObject(1, columns());
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "the camera looks from the side";
    scene().detachObject(*edgeOn);
    auto copied = addObject(1, columns(), L"基本出力");
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    scene().detachObject(*copied);
    auto scaled = addObject(1, checker(8, 8), L"基本出力");
    setNumber(*scaled, L"拡大率", 50);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 30, 16),
                            kHalfRelative));
}

// The layer's own X and Y offset moves the object either way: the copy by whole pixels, the drawing by the
// layer's translation.
TEST_F(SimpleOutputTest, FollowsTheLayerOffsetBothWays) {
    auto copied = addObject(0, columns(), L"基本出力");
    scene().updateLayerLanes();
    scene().findLayerLane(0)->layer->x = 5;
    scene().findLayerLane(0)->layer->y = 3;
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 35, 20), kHalfRelative));
    scene().detachObject(*copied);
    auto scaled = addObject(0, checker(8, 8), L"基本出力");
    setNumber(*scaled, L"拡大率", 50);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 35, 19),
                            kHalfRelative));
}

// オフスクリーン描画 draws the object into the frame-sized image with the output's X and 拡大率 already
// applied: the output then copies that image where it stands, neither moving nor zooming it a second time.
TEST_F(SimpleOutputTest, AnObjectPlacedOffscreenIsCopiedWhereItStands) {
    struct Case {
        const char* name;
        Image image;
        double zoom;
        Image expected;
    };
    const std::vector<Case> cases = {
        {"copied", columns(), 100, placedOver(backgroundImage(), columns(), 40, 17)},
        {"scaled", checker(8, 8), 50, placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 40, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = addObject(0, c.image, L"基本出力", {make(L"オフスクリーン描画")});
        setNumber(*object, L"X", 10);
        setNumber(*object, L"拡大率", c.zoom);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.expected, kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

}  // namespace
