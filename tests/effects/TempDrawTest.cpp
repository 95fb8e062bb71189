// オフスクリーン描画 through the render service: the filters after it see the object placed in a
// transparent frame-sized image, and the output copies that image into the frame with the object's
// transparency.

#include <limits>
#include <list>

#include "DrawingFixture.h"
#include "FixedMovement.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class TempDrawTest : public Drawing {};

TEST_F(TempDrawTest, LaterFiltersWorkInFrameCoordinates) {
    const Image transparent = uniform(kWidth, kHeight, {0, 0, 0, 0});
    // X 10 and a quarter turn: the turned 2 × 4 columns stand at (41, 16).
    const Image placed = placedOver(transparent, turnedColumns(), 41, 16);
    struct Case {
        const char* name;
        int offscreenPasses;
        double transparency;
    };
    for (const Case& c : {Case{"one pass", 1, 0}, Case{"a second pass hands the image on", 2, 0},
                          Case{"the copy keeps the object's transparency", 1, 50}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        for (int i = 0; i < c.offscreenPasses; ++i) filters.push_back(make(L"オフスクリーン描画"));
        Image seen;
        filters.push_back(std::make_shared<WatchFilter>(
            [&](Media::ResourceBuffer& image, Render::RenderSection&) { seen = MediaTest::readImage(image); }));
        auto object = addObject(0, columns(), L"標準描画", filters);
        setNumber(*object, L"X", 10);
        setNumber(*object, L"Z軸回転", 90);
        setNumber(*object, L"透明度", c.transparency);
        const Image frame = renderFrame();
        EXPECT_TRUE(imagesMatch(seen, placed, kHalfRelative)) << "what the later filter sees";
        EXPECT_TRUE(
            imagesMatch(frame, placedOver(backgroundImage(), turnedColumns(), 41, 16, float(1 - c.transparency * 0.01)),
                        kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

// The copy into the frame takes the output's blend mode: 加算 at 透明度 50 adds half the object's colour
// to the frame under it and leaves the rest of the frame, where the image is transparent, as it was.
TEST_F(TempDrawTest, TheCopyBlendsWithTheFrameByTheOutputsMode) {
    const Px s = {0.5f, 0.25f, 0.75f, 1};
    auto object = addObject(0, uniform(4, 2, s), L"標準描画", {make(L"オフスクリーン描画")});
    setNumber(*object, L"X", 6);
    setNumber(*object, L"透明度", 50);
    setBlend(*object, 1);
    const Px d = background;
    const Px added = {d[0] + 0.5f * s[0], d[1] + 0.5f * s[1], d[2] + 0.5f * s[2], 1};
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(4, 2, added), 36, 17), kHalfRelative));
}

// A filter after the drawing may move the placed image by a script's value: a place that is no number counts
// 0 for the copy as for the outputs' items, in the plain copy and in a blend mode's, instead of an offset
// that is no integer (the image vanished).
TEST_F(TempDrawTest, ACopyMovedToNoNumberStandsWhereZeroPutsIt) {
    const FilterTest::FixedMovement noNumber(std::numeric_limits<double>::quiet_NaN());
    for (const wchar_t* item : {L"X", L"Y"}) {
        for (int blend : {0, 1}) {
            SCOPED_TRACE(testing::Message() << System::wideToUtf8(item) << " blend " << blend);
            scene().clear();
            auto object = addObject(0, columns(), L"標準描画", {make(L"オフスクリーン描画"), make(L"座標")});
            setNumber(*object, L"X", 6);
            setBlend(*object, blend);
            const Image atZero = renderFrame();
            for (Effect::EffectItem* i : object->effects[3]->items)
                if (i->name == item) dynamic_cast<Effect::EffectItemNumber&>(*i).assignMovement(noNumber);
            EXPECT_TRUE(imagesMatch(renderFrame(), atZero, kHalfRelative));
            EXPECT_FALSE(imagesMatch(atZero, backgroundImage(), kHalfRelative)) << "the image is drawn";
        }
    }
    scene().clear();
}

// After the filter the image has the frame's size, so the output's anchors are taken before it, at the
// object's own size; the filters' anchors are not shown (a point of 斜めクリッピング would sit at the frame's
// centre, not on the object).
TEST_F(TempDrawTest, AnchorsAreTheOutputsAtTheObjectsOwnSize) {
    auto object = addObject(0, uniform(16, 8, {1, 0, 0, 1}), L"標準描画",
                            {make(L"オフスクリーン描画"), make(L"斜めクリッピング")});
    setNumber(*object, L"X", 6);
    edit().setFocusObject(object);
    Anchor::AnchorControl control;
    editPreviewAnchors(control);
    const Anchor::AnchorItem* outline = nullptr;
    for (const Anchor::AnchorItem& item : control.anchors.items) {
        EXPECT_NE(item.effectKey, object->effects[3].get()) << "an anchor of the filter after the drawing";
        if (item.kind == Anchor::AnchorKind::kPolygon && item.effectKey == object->effects[1].get()) outline = &item;
    }
    ASSERT_NE(outline, nullptr) << "the output's outline";
    // 16 pixels wide about x = 32 + 6.
    const auto [left, right] = screenXRange(*outline);
    EXPECT_NEAR(left, 30, 0.01);
    EXPECT_NEAR(right, 46, 0.01);
}

// Inside an image composite the object is drawn in the composite's own image, which the composite's output
// then places: the object lands where it would without the filter, moved once by its own X and once by the
// composite's, and a filter after it sees it placed about the composite's centre.
TEST_F(TempDrawTest, InsideAnImageCompositeTheObjectIsPlacedOnce) {
    const Image transparent = uniform(kWidth, kHeight, {0, 0, 0, 0});
    struct Case {
        const char* name;
        bool offscreen;
        double transparency;
    };
    for (const Case& c : {Case{"drawn directly", false, 0}, Case{"drawn off-screen", true, 0},
                          Case{"off-screen with its transparency", true, 50}}) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto composite = addComposite(0, 1);
        setNumber(*composite, L"X", 6);
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        if (c.offscreen) filters.push_back(make(L"オフスクリーン描画"));
        Image seen;
        filters.push_back(std::make_shared<WatchFilter>(
            [&](Media::ResourceBuffer& image, Render::RenderSection&) { seen = MediaTest::readImage(image); }));
        auto object = addObject(1, columns(), L"標準描画", filters);
        setNumber(*object, L"X", 10);
        setNumber(*object, L"Z軸回転", 90);
        setNumber(*object, L"透明度", c.transparency);
        const Image frame = renderFrame();
        // X 10 and a quarter turn put the turned columns at (41, 16) about the composite's centre; the
        // composite's X 6 moves them to (47, 16) in the frame.
        if (c.offscreen) {
            EXPECT_TRUE(imagesMatch(seen, placedOver(transparent, turnedColumns(), 41, 16), kHalfRelative))
                << "what the later filter sees";
        }
        EXPECT_TRUE(
            imagesMatch(frame, placedOver(backgroundImage(), turnedColumns(), 47, 16, float(1 - c.transparency * 0.01)),
                        kHalfRelative));
    }
    scene().clear();
}

// A filter that puts a fixed picture in place of its image.
class ReplaceFilter : public Effect::EffectBase {
public:
    explicit ReplaceFilter(Image image) : image_(std::move(image)) {
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト置換";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::ResourceBuffer>&&) override {
        out = MediaTest::makeBuffer(image_);
    }

private:
    Image image_;
};

// An image that a later filter made larger than the frame is copied with its centre on the frame's centre,
// cropped alike on both sides; the output's own X does not move the copy.
TEST_F(TempDrawTest, ALargerImageIsCroppedAboutItsCentre) {
    const Image large = picture(kWidth + 6, kHeight + 4, [](std::uint32_t x, std::uint32_t y) {
        return Px{float(x) / 128, float(y) / 64, 0.5f, 1};
    });
    auto object = addObject(0, uniform(4, 2, {1, 0, 0, 1}), L"標準描画",
                            {make(L"オフスクリーン描画"), std::make_shared<ReplaceFilter>(large)});
    setNumber(*object, L"X", 6);
    const Image cropped =
        picture(kWidth, kHeight, [&](std::uint32_t x, std::uint32_t y) { return pixelOf(large, x + 3, y + 2); });
    EXPECT_TRUE(imagesMatch(renderFrame(), cropped, kHalfRelative));
}

// On a group control's further effects the filter runs while the group is the current object; the drawing
// is still the grouped object's, placed by its own output and the group, and the group is current again for
// the effects after it.
TEST_F(TempDrawTest, OnAGroupItDrawsTheGroupedObject) {
    addShiftingGroup(0);
    const std::shared_ptr<Edit::Object> group = scene().getLayerLane(0).objects.front();
    group->effects.push_back(make(L"オフスクリーン描画"));
    Image seen;
    std::shared_ptr<Edit::Object> currentAfter;
    group->effects.push_back(
        std::make_shared<WatchFilter>([&](Media::ResourceBuffer& image, Render::RenderSection& section) {
            seen = MediaTest::readImage(image);
            currentAfter = section.currentObject;
        }));
    auto object = addObject(1, columns(), L"標準描画");
    setNumber(*object, L"X", 10);
    setNumber(*object, L"Z軸回転", 90);
    const Image frame = renderFrame();
    // The group moves it 10 further right than X 10 alone (41, 16).
    EXPECT_TRUE(
        imagesMatch(seen, placedOver(uniform(kWidth, kHeight, {0, 0, 0, 0}), turnedColumns(), 51, 16), kHalfRelative));
    EXPECT_TRUE(imagesMatch(frame, placedOver(backgroundImage(), turnedColumns(), 51, 16), kHalfRelative));
    EXPECT_EQ(currentAfter, group);
}

}  // namespace
