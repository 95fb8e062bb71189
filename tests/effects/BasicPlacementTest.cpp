// The placement filters of 基本効果 (座標, 拡大率, 透明度, 回転) on a render section's view: each changes
// the view the output will read and hands the image on untouched; filters in a row add up. 座標's
// object point in the edit preview's anchor list.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "edit/Scene.h"
#include "effect/Movements.h"
#include "effects/BasicAlpha.h"
#include "effects/BasicAngle.h"
#include "effects/BasicMove.h"
#include "effects/BasicScale.h"
#include "effects/FixedMovement.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "render/RenderTestEffects.h"

namespace {

using Effect::OutputView;

// Runs the filters in order on a section whose view starts from the walk's initial view changed by
// prepare, and checks that each hands its image on.
Render::SectionView runFilters(const std::vector<std::shared_ptr<Effect::EffectBase>>& filters,
                               const std::function<void(Render::SectionView&)>& prepare = {}) {
    RenderTest::gpu();
    Render::RenderSection section;
    if (prepare) prepare(section.view);
    for (const auto& filter : filters) {
        auto image = std::make_unique<Media::ResourceBuffer>(0u, 0u);
        Media::ResourceBuffer* const passed = image.get();
        std::unique_ptr<Media::ResourceBuffer> out;
        filter->filterVideo(out, section, std::move(image));
        EXPECT_EQ(out.get(), passed) << "the image goes on as it is";
    }
    return section.view;
}

std::shared_ptr<Effect::BasicMove> move(double x, double y, double z) {
    auto e = std::make_shared<Effect::BasicMove>();
    e->x.setValue(x, 0);
    e->y.setValue(y, 0);
    e->z.setValue(z, 0);
    return e;
}

std::shared_ptr<Effect::BasicScale> scaling(double all, double x, double y, double z) {
    auto e = std::make_shared<Effect::BasicScale>();
    e->zoom.setValue(all, 0);
    e->x.setValue(x, 0);
    e->y.setValue(y, 0);
    e->z.setValue(z, 0);
    return e;
}

std::shared_ptr<Effect::BasicAlpha> fading(double percent) {
    auto e = std::make_shared<Effect::BasicAlpha>();
    e->transparency.setValue(percent, 0);
    return e;
}

std::shared_ptr<Effect::BasicAngle> turning(double x, double y, double z) {
    auto e = std::make_shared<Effect::BasicAngle>();
    e->x.setValue(x, 0);
    e->y.setValue(y, 0);
    e->z.setValue(z, 0);
    return e;
}

struct Case {
    const char* name;
    std::vector<std::shared_ptr<Effect::EffectBase>> filters;
    std::function<void(Render::SectionView&)> prepare;
    std::vector<std::pair<int, float>> expected;  // value index, value
};

TEST(BasicPlacementTest, FiltersChangeTheSectionViewAndAddUp) {
    const std::vector<Case> cases = {
        {"two 座標 with X 100 move 200 on top of what the view had",
         {move(100, 0, 0), move(100, -20, 5)},
         [](Render::SectionView& v) { v.values[OutputView::kPositionX] = 30; },
         {{OutputView::kPositionX, 230}, {OutputView::kPositionY, -20}, {OutputView::kPositionZ, 5}}},
        {"拡大率 50 with X 200 keeps the width and halves the height and depth",
         {scaling(50, 200, 100, 100)},
         {},
         {{OutputView::kScaleX, 1.0f}, {OutputView::kScaleY, 0.5f}, {OutputView::kScaleZ, 0.5f}}},
        {"拡大率 multiplies an earlier scale",
         {scaling(200, 100, 100, 100), scaling(100, 50, 100, 25)},
         {},
         {{OutputView::kScaleX, 1.0f}, {OutputView::kScaleY, 2.0f}, {OutputView::kScaleZ, 0.5f}}},
        {"透明度 25 multiplies the alpha by 0.75, twice in a row",
         {fading(25), fading(25)},
         [](Render::SectionView& v) { v.values[OutputView::kAlpha] = 0.8f; },
         {{OutputView::kAlpha, 0.8f * 0.75f * 0.75f}}},
        {"透明度 100 leaves nothing of the alpha", {fading(100)}, {}, {{OutputView::kAlpha, 0.0f}}},
        {"回転 adds degrees on each axis",
         {turning(10, -20, 370), turning(5, 0, -10)},
         [](Render::SectionView& v) { v.values[OutputView::kRotationZ] = 45; },
         {{OutputView::kRotationX, 15}, {OutputView::kRotationY, -20}, {OutputView::kRotationZ, 405}}},
        {"defaults change nothing",
         {move(0, 0, 0), scaling(100, 100, 100, 100), fading(0), turning(0, 0, 0)},
         {},
         {{OutputView::kPositionX, 0},
          {OutputView::kScaleX, 1},
          {OutputView::kScaleY, 1},
          {OutputView::kAlpha, 1},
          {OutputView::kRotationZ, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Render::SectionView view = runFilters(c.filters, c.prepare);
        for (const auto& [index, value] : c.expected) EXPECT_FLOAT_EQ(view.values[index], value) << "value " << index;
    }
}

// A script may move any item of 拡大率, 透明度 or 回転 to any number. No number scales by 0 or turns by none, an
// infinite factor is the nearer end of its item's range and a product past any sensible scale is held, an
// infinite turn is none and one past any float keeps its direction: the view the output draws from stays
// finite.
TEST(BasicPlacementTest, ItemsMovedToAnyNumberLeaveTheViewFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const FilterTest::FixedMovement noNumber(nan), endless(inf), belowAll(-inf), far(1.0e300);
    auto scaled = scaling(100, 100, 100, 100);
    scaled->x.assignMovement(endless);
    scaled->y.assignMovement(far);
    scaled->z.assignMovement(belowAll);
    Render::SectionView view = runFilters({scaled});
    EXPECT_FLOAT_EQ(view.values[OutputView::kScaleX], 100.0f) << "the item's end, 10000 %";
    EXPECT_FLOAT_EQ(view.values[OutputView::kScaleY], 65536.0f) << "held where it is still a number";
    EXPECT_FLOAT_EQ(view.values[OutputView::kScaleZ], 0.0f) << "the item's start, 0 %";
    auto none = scaling(100, 100, 100, 100);
    none->zoom.assignMovement(noNumber);
    auto zeroTimesEndless = scaling(0, 100, 100, 100);
    zeroTimesEndless->x.assignMovement(endless);
    view = runFilters({none});
    for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ})
        EXPECT_FLOAT_EQ(view.values[i], 0.0f) << "no number scales by 0, value " << i;
    view = runFilters({zeroTimesEndless});
    EXPECT_FLOAT_EQ(view.values[OutputView::kScaleX], 0.0f) << "0 % of the largest factor";

    // 透明度 far past its end: the alpha is held where it is still a number, so that a later 透明度 100
    // still leaves nothing of it rather than no number.
    auto faded = fading(0);
    faded->transparency.assignMovement(far);
    view = runFilters({faded, fading(100)});
    EXPECT_FLOAT_EQ(view.values[OutputView::kAlpha], 0.0f);
    view = runFilters({faded});
    EXPECT_TRUE(std::isfinite(view.values[OutputView::kAlpha]));

    auto turned = turning(0, 0, 0);
    turned->x.assignMovement(noNumber);
    turned->y.assignMovement(endless);
    turned->z.assignMovement(far);
    view = runFilters({turned}, [](Render::SectionView& v) {
        v.values[OutputView::kRotationX] = 10;
        v.values[OutputView::kRotationY] = -20;
    });
    EXPECT_FLOAT_EQ(view.values[OutputView::kRotationX], 10.0f);
    EXPECT_FLOAT_EQ(view.values[OutputView::kRotationY], -20.0f);
    EXPECT_FLOAT_EQ(view.values[OutputView::kRotationZ], static_cast<float>(std::fmod(1.0e300, 360.0)))
        << "a whole number of turns nearer 0";
}

TEST(BasicPlacementTest, ItemsAreReadAtTheSectionTime) {
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    auto filter = move(0, 0, 0);
    filter->x.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    filter->x.setValue(0, 0);
    filter->x.setValue(100, 1);
    Render::RenderSection section;
    section.frame = 5;
    section.time = 5;
    section.setCurrentObject(object);
    std::unique_ptr<Media::ResourceBuffer> out;
    filter->filterVideo(out, section, nullptr);
    EXPECT_NEAR(section.view.values[OutputView::kPositionX], 50.0f, 1e-3f);
}

// The object point of 座標 sits where the object is drawn: the output's own X plus every 座標. The
// anchor pass leaves the view as the filter chain left it, for the anchors of the later effects.
TEST(BasicPlacementTest, MoveAnchorIsTheObjectPointOfTheMovedObject) {
    RenderTest::gpu();
    Edit::Scene scene(0, 0);
    RenderTest::Calls calls;
    auto object = RenderTest::addDrawnObject(scene, calls, "obj", 0, 0, 10);
    auto output = std::static_pointer_cast<RenderTest::RecordingEffect>(object->effects[1]);
    output->viewX = 40;
    auto first = move(100, 0, 0), second = move(-30, 20, 0);
    // The filters stand in the object's list: anchors are made only for effects found there.
    object->effects.insert(object->effects.end(), {first, second});
    Media::RenderBuffer target;
    target.width = 200;
    target.height = 100;
    Anchor::AnchorList anchors;
    Render::RenderSection section;
    section.scene = &scene;
    section.view.target = &target;
    section.anchorList = &anchors;
    section.setCurrentObject(object);
    section.filterObjects = std::make_shared<Render::RenderSection::ObjectList>(1, object);

    std::unique_ptr<Media::ResourceBuffer> out;
    first->filterVideo(out, section, nullptr);
    second->filterVideo(out, section, nullptr);
    // A filter of an object that is not focused makes no anchors and leaves the view alone.
    first->createAnchor(section, 10, 10);
    EXPECT_EQ(anchors.size(), 0u);
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kPositionX], 70);

    scene.setFocusObjectValue(object);
    first->createAnchor(section, 10, 10);
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kPositionX], 70);
    ASSERT_EQ(anchors.size(), 1u);
    const Anchor::AnchorItem& point = anchors.items[0];
    EXPECT_EQ(point.kind, Anchor::AnchorKind::kObjectPoint);
    EXPECT_EQ(point.index, Anchor::kObjectIndex);
    EXPECT_EQ(point.effect, first);
    EXPECT_EQ(point.effectKey, first.get());
    EXPECT_EQ(point.object, object);
    // The focus object with a fixed position: drawn.
    EXPECT_EQ(point.flags, Anchor::AnchorFlag::kTooltip);
    EXPECT_FLOAT_EQ(point.origin.x, 110);  // 40 + 100 - 30
    EXPECT_FLOAT_EQ(point.origin.y, 20);
    EXPECT_FLOAT_EQ(point.current.x, point.origin.x);
    // On a 200-pixel-wide frame x = 110 projects to 110 / 100 in device coordinates.
    EXPECT_NEAR(point.points[0].x, 1.1f, 1e-5f);
    EXPECT_NEAR(point.points[0].y, -0.4f, 1e-5f);

    second->createAnchor(section, 10, 10);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(anchors.items[1].effect, second);
    EXPECT_FLOAT_EQ(anchors.items[1].origin.x, 110) << "the second 座標 marks the same drawn position";
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kPositionX], 70);
}

}  // namespace
