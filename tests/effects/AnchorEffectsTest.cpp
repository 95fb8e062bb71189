// The anchor effect base and the X/Y and X/Y/Z families on real filters: the guards of slot 4, the
// restore of the section after slot 34 (also when it throws), the anchors of a moving X/Y filter, drags
// and the anchor events.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "effect/EffectTestSupport.h"
#include "effects/AnchorEffects.h"
#include "effects/BasicMove.h"
#include "effects/FixedMovement.h"
#include "effects/GroupControl.h"
#include "effects/LineClipFilter.h"
#include "media/RenderBuffer.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "render/RenderTestEffects.h"

namespace {

namespace Kind = Anchor::AnchorKind;
namespace Flag = Anchor::AnchorFlag;
using Effect::OutputView;

// An object of frames 0–20 with one section offset (10) on a 200 × 100 frame, the filter in its list.
class AnchorEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Effect::AnchorEffects::installAnchorHooks();
        object = RenderTest::addDrawnObject(scene, calls, "obj", 0, 0, 20);
        object->sections = {10};
        filter = std::make_shared<Effect::LineClipFilter>();
        object->effects.push_back(filter);
        target.width = 200;
        target.height = 100;
        section.scene = &scene;
        section.view.target = &target;
        section.anchorList = &anchors;
        section.setCurrentObject(object);
        section.filterObjects = std::make_shared<Render::RenderSection::ObjectList>(1, object);
        scene.setFocusObjectValue(object);
        control.display = {0, 0, 200, 100};
    }
    std::size_t countOf(std::uint32_t kind) const {
        std::size_t n = 0;
        for (const auto& item : anchors.items) n += item.kind == kind;
        return n;
    }

    const bool gpuReady = (RenderTest::gpu(), true);  // before the frame buffer
    Edit::Scene scene{0, 0};
    RenderTest::Calls calls;
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::LineClipFilter> filter;
    Media::RenderBuffer target;
    Anchor::AnchorList anchors;
    Render::RenderSection section;
    Anchor::AnchorControl control;
};

TEST_F(AnchorEffectsTest, GuardsOfTheAnchorPass) {
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool anchors;
    } cases[] = {
        {"focused and free", [] {}, true},
        {"display locked", [this] { filter->displayLock = 1; }, false},
        {"layer locked", [this] { scene.getLayerLane(0).layer->lock = 1; }, false},
        {"not focused", [this] { scene.setFocusObjectValue(nullptr); }, false},
        // Past the scene's lanes there is no layer to lock: the object's own layer counts, not lane 0.
        {"layer past the lanes",
         [this] {
             scene.getLayerLane(0).layer->lock = 1;
             object->layer = scene.getLaneCount() + 5;
         },
         true},
        // Last: the filter stays out of the object.
        {"not in the object", [this] { object->effects.pop_back(); }, false},
    };
    for (const auto& c : cases) {
        anchors.clear();
        c.setUp();
        filter->createAnchor(section, 64, 36);
        EXPECT_EQ(!anchors.empty(), c.anchors) << c.name;
        filter->displayLock = 0;
        object->layer = 0;
        scene.getLayerLane(0).layer->lock = 0;
        scene.setFocusObjectValue(object);
    }
}

TEST_F(AnchorEffectsTest, MovingFilterShowsItsSectionPointsMarkerAndPath) {
    EffectTest::setPoints(filter->centerX, EffectTest::mode(L"直線移動"), {0, 50, 100});
    EffectTest::setPoints(filter->centerY, EffectTest::mode(L"直線移動"), {0, 0, 20});
    section.frame = 5;
    section.time = 5.5;
    Render::RenderSection::setObjectTime(section.sectionTime, *object, 5, 5.5);
    filter->createAnchor(section, 64, 36);

    ASSERT_GE(anchors.size(), 5u);
    const Anchor::AnchorItem& current = anchors.items[0];
    EXPECT_EQ(current.kind, Kind::kEffectPoint);
    EXPECT_EQ(current.index, Anchor::kObjectIndex);
    EXPECT_EQ(current.flags, Flag::kNotDrawn | Flag::kTooltip) << "a moving position is drawn by its marker";
    EXPECT_EQ(current.effect, filter);
    EXPECT_NEAR(current.origin.x, 27.5, 1e-3);  // 5.5 frames into the first section of 10
    EXPECT_EQ(anchors.items[1].kind, Kind::kColorMarker);
    EXPECT_FLOAT_EQ(anchors.items[1].points[0].x, current.points[0].x);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const Anchor::AnchorItem& point = anchors.items[2 + k];
        EXPECT_EQ(point.kind, Kind::kEffectPoint);
        EXPECT_EQ(point.index, k);
        EXPECT_EQ(point.flags, Flag::kSectionPoint | Flag::kTooltip);
        EXPECT_NEAR(point.origin.x, 50.0 * k, 1e-3);
    }
    ASSERT_EQ(countOf(Kind::kPath), 1u);
    const Anchor::AnchorItem& path = anchors.items.back();
    EXPECT_EQ(path.kind, Kind::kPath);
    EXPECT_EQ(path.effectKey, filter.get());
    EXPECT_EQ(path.points.size(), 32u * 2 + 1 + 1) << "65 samples and the inner boundary";
    EXPECT_EQ(countOf(Kind::kPathPoint), 0u) << "no edit service: DisplayObjectMovePoint reads as off";
    // The walk's time and frame are back for the effects after this one.
    EXPECT_DOUBLE_EQ(section.time, 5.5);
    EXPECT_EQ(section.frame, 5);
    EXPECT_EQ(section.sectionTime.index, 0);
}

// 座標 as a moving filter: its object point (not drawn, with the marker), one point per section point at
// the stored values rather than the movement's (the end at the item's last point), and the path. An item
// whose point count does not fit the sections offers no inner point.
TEST_F(AnchorEffectsTest, MovingMoveFilterShowsItsObjectPointSectionPointsAndPath) {
    struct Case {
        const char* name;
        std::vector<double> xs;
        std::vector<std::uint32_t> points;  // the indices of the section points expected
    };
    for (const Case& c : {Case{"three points for two sections", {0, 50, 100}, {0, 1, 2}},
                          Case{"four points for two sections", {0, 50, 100, 150}, {0, 2}}}) {
        SCOPED_TRACE(c.name);
        anchors.clear();
        section.view.values[OutputView::kPositionX] = 0;
        auto basic = std::make_shared<Effect::BasicMove>();
        object->effects.back() = basic;
        EffectTest::setPoints(basic->x, EffectTest::mode(L"直線移動"), c.xs);
        section.frame = 5;
        section.time = 5.5;
        Render::RenderSection::setObjectTime(section.sectionTime, *object, 5, 5.5);
        std::unique_ptr<Media::ResourceBuffer> out;
        basic->filterVideo(out, section, nullptr);
        const float moved = section.view.values[OutputView::kPositionX];
        basic->createAnchor(section, 64, 36);
        EXPECT_FLOAT_EQ(section.view.values[OutputView::kPositionX], moved) << "the view keeps the move";

        ASSERT_GE(anchors.size(), 2u + c.points.size());
        const Anchor::AnchorItem& current = anchors.items[0];
        EXPECT_EQ(current.kind, Kind::kObjectPoint);
        EXPECT_EQ(current.index, Anchor::kObjectIndex);
        EXPECT_TRUE(current.flags & Flag::kNotDrawn) << "a moving position is drawn by its marker";
        EXPECT_NEAR(current.origin.x, moved, 1e-3) << "where the object is drawn now";
        EXPECT_EQ(anchors.items[1].kind, Kind::kColorMarker);
        std::vector<std::uint32_t> seen;
        for (const Anchor::AnchorItem& item : anchors.items) {
            if (item.kind != Kind::kObjectPoint || !(item.flags & Flag::kSectionPoint)) continue;
            seen.push_back(item.index);
            EXPECT_FALSE(item.flags & Flag::kNotDrawn);
            // The end takes the item's last point.
            const double stored = item.index <= object->sections.size() ? c.xs[item.index] : c.xs.back();
            EXPECT_NEAR(item.origin.x, stored, 1e-3) << "point " << item.index;
        }
        EXPECT_EQ(seen, c.points);
        EXPECT_EQ(countOf(Kind::kPath), 1u);
        EXPECT_DOUBLE_EQ(section.time, 5.5) << "the walk's time is back";
    }
}

// The motion path samples 32 per section (2 sections' worth when every position item ignores its
// midpoints) plus one at each inner boundary, and is left out when a movement has no path.
TEST_F(AnchorEffectsTest, MotionPathSamplesPerSectionAndBoundary) {
    object->sections = {5, 10, 15};
    section.setCurrentObject(object);
    const std::uint32_t ignore = Effect::EffectItemNumber::kIgnoreMidpoints;
    const struct {
        const char* name;
        const wchar_t* modeX;
        std::uint32_t flagsX, flagsY;
        std::size_t samples;  // 0: no path
    } cases[] = {
        {"four sections", L"直線移動", 0, 0, 32 * 4 + 1 + 3},
        {"every item ignores its midpoints", L"直線移動", ignore, ignore, 32 * 2 + 1 + 3},
        {"only X ignores its midpoints", L"直線移動", ignore, 0, 32 * 4 + 1 + 3},
        {"X moves at random: no path", L"ランダム移動", 0, 0, 0},
    };
    for (const auto& c : cases) {
        anchors.clear();
        EffectTest::setPoints(filter->centerX, EffectTest::mode(c.modeX), {0, 10, 20, 30, 40}, c.flagsX);
        EffectTest::setPoints(filter->centerY, EffectTest::mode(L"直線移動"), {0, 0, 0, 0, 8}, c.flagsY);
        filter->createAnchor(section, 64, 36);
        ASSERT_EQ(countOf(Kind::kPath), c.samples ? 1u : 0u) << c.name;
        if (c.samples) {
            EXPECT_EQ(anchors.items.back().points.size(), c.samples) << c.name;
        }
    }
}

// A section boundary between two regular samples (7 between 6.875 and 7.1875 on a 64-step walk of frames
// 0–20) is sampled exactly, in order between them: the path passes through the section point itself.
TEST_F(AnchorEffectsTest, MotionPathPassesThroughTheSectionBoundary) {
    object->sections = {7};
    section.setCurrentObject(object);
    EffectTest::setPoints(filter->centerX, EffectTest::mode(L"直線移動"), {0, 70, 200});
    EffectTest::setPoints(filter->centerY, EffectTest::mode(L"直線移動"), {0, 0, 0});
    filter->createAnchor(section, 64, 36);

    const Anchor::AnchorItem* point = nullptr;
    for (const auto& item : anchors.items) {
        if (item.kind == Kind::kEffectPoint && item.index == 1) point = &item;
    }
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(countOf(Kind::kPath), 1u);
    const Anchor::AnchorItem& path = anchors.items.back();
    ASSERT_EQ(path.points.size(), 32u * 2 + 1 + 1);
    EXPECT_NEAR(path.points[23].x, point->points[0].x, 1e-5) << "the boundary follows the 23rd regular sample";
    EXPECT_NEAR(path.points[23].y, point->points[0].y, 1e-5);
    EXPECT_LT(path.points[22].x, path.points[23].x);
    EXPECT_LT(path.points[23].x, path.points[24].x);
}

// The placement effects make their anchors themselves: the X/Y current and section point bodies are not
// theirs to call.
TEST_F(AnchorEffectsTest, PlacementEffectsHaveNoXYPointBodies) {
    Effect::GroupControl group;
    const struct {
        const char* place;
        std::function<void()> call;
    } cases[] = {
        {"Effect::AnchorEffectBase::setCurrentAnchor",
         [&] { group.setCurrentAnchor(section, filter, Anchor::kObjectIndex, 0); }},
        {"Effect::AnchorEffectBase::setSectionAnchor", [&] { group.setSectionAnchor(section, filter, 0, 0); }},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.place << " did not throw";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("not implement."), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(anchors.empty());
}

TEST_F(AnchorEffectsTest, ThrowingAnchorPassStillPutsTheSectionBack) {
    struct Throwing : Effect::LineClipFilter {
        void makeAnchor(Render::RenderSection& s, const std::shared_ptr<EffectBase>&, std::uint32_t,
                        std::uint32_t) override {
            Effect::AnchorEffects::moveSectionTo(s, 17, 17);
            s.view.values[OutputView::kPositionX] = 999;
            throw std::runtime_error("broken anchor");
        }
    };
    auto throwing = std::make_shared<Throwing>();
    object->effects.push_back(throwing);
    section.frame = 3;
    section.time = 3.25;
    section.view.values[OutputView::kPositionX] = 7;
    EXPECT_THROW(throwing->createAnchor(section, 64, 36), std::runtime_error);
    EXPECT_DOUBLE_EQ(section.time, 3.25);
    EXPECT_EQ(section.frame, 3);
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kPositionX], 7);
}

TEST_F(AnchorEffectsTest, DragsMoveThePositionItemsUnderTheMouse) {
    filter->createAnchor(section, 64, 36);
    ASSERT_EQ(anchors.size(), 1u);
    const struct {
        const char* name;
        std::int32_t dx, dy;
        bool singular;
        double x, y;
    } cases[] = {
        {"10 pixels right at 100 %", 10, 0, false, 10, 0},
        {"down is minus y on screen, plus y in items", 0, 6, false, 0, 6},
        {"through a zoom of 0 nothing changes", 10, 5, true, 0, 0},
    };
    for (const auto& c : cases) {
        filter->centerX.setValue(0, 0);
        filter->centerY.setValue(0, 0);
        Anchor::AnchorEvent event =
            Anchor::AnchorEvent::fromItem(&control, anchors.items[0], Anchor::AnchorEvent::kDrag);
        if (c.singular) event.matrix = Media::Matrix4::scaling(0, 0, 1);
        event.totalX = c.dx;
        event.totalY = c.dy;
        EXPECT_TRUE(filter->anchorEvent(event));
        EXPECT_NEAR(filter->centerX.pointValue(0), c.x, 0.11) << c.name;
        EXPECT_NEAR(filter->centerY.pointValue(0), c.y, 0.11) << c.name;
        // The step's current point follows, so a second step of the same total moves nothing more.
        filter->anchorEvent(event);
        EXPECT_NEAR(filter->centerX.pointValue(0), c.x, 0.11) << c.name << " again";
    }
}

// Zoomed in, a pixel is less than a step of the items: a drag of many small steps still moves the items by
// the pointer's whole way (to the items' step), neither falling behind (a third of a unit per pixel, once
// 0.3) nor running ahead (a quarter, once 0.3) of the pointer.
TEST_F(AnchorEffectsTest, ADragOfSmallStepsKeepsTheItemsUnderThePointer) {
    const struct {
        float perPixel;  // world units per pixel across and down
        std::int32_t pixels;
    } cases[] = {{1.0f / 3, 30}, {0.25f, 40}, {0.125f, 80}, {3.0f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perPixel);
        filter->centerX.setValue(0, 0);
        filter->centerY.setValue(0, 0);
        anchors.clear();
        filter->createAnchor(section, 64, 36);
        ASSERT_EQ(anchors.size(), 1u);
        Anchor::AnchorEvent event =
            Anchor::AnchorEvent::fromItem(&control, anchors.items[0], Anchor::AnchorEvent::kDrag);
        // The display of 200 × 100 spans two clip units each way; down on screen is plus y in the items.
        event.matrix = Media::Matrix4::scaling(0.01f / c.perPixel, -0.02f / c.perPixel, 1);
        event.matrix.m[3][3] = 1;
        for (std::int32_t step = 1; step <= c.pixels; ++step) {
            event.totalX = step;
            event.totalY = step;
            filter->anchorEvent(event);
        }
        EXPECT_NEAR(filter->centerX.pointValue(0), c.pixels * c.perPixel, 0.051);
        EXPECT_NEAR(filter->centerY.pointValue(0), c.pixels * c.perPixel, 0.051);
        // And back to the press: the items are where they started.
        for (std::int32_t step = c.pixels - 1; step >= 0; --step) {
            event.totalX = step;
            event.totalY = step;
            filter->anchorEvent(event);
        }
        EXPECT_NEAR(filter->centerX.pointValue(0), 0, 0.051);
        EXPECT_NEAR(filter->centerY.pointValue(0), 0, 0.051);
    }
}

TEST_F(AnchorEffectsTest, XYZDragMovesZAndEventTypes) {
    auto basic = std::make_shared<Effect::BasicMove>();
    Anchor::AnchorEvent event;
    event.control = &control;
    event.object = object;
    event.effect = basic;
    event.index = Anchor::kObjectIndex;
    event.type = Anchor::AnchorEvent::kDrag;
    event.matrix = Media::Matrix4::scaling(0.01f, 0.02f, 1);
    event.matrix.m[3][3] = 1;
    event.origin = {0, 0, 0, 1};
    event.current = event.origin;
    event.totalX = 10;
    EXPECT_TRUE(basic->anchorEvent(event));
    EXPECT_NEAR(basic->x.pointValue(0), 10, 0.011);
    EXPECT_NEAR(event.current.x, 10, 1e-3);

    event.type = Anchor::AnchorEvent::kRightPress;
    EXPECT_FALSE(basic->anchorEvent(event));
    event.type = Anchor::AnchorEvent::kKey;
    EXPECT_TRUE(basic->anchorEvent(event)) << "keys are taken (and do nothing for a filter)";
}

// Whether a section point shows is asked of each item's movement for the point that item would move there:
// 中心X, a single point of 移動量指定, moves its only point (0) at section point 2, and so that anchor
// stands even though 中心Y's 瞬間移動 cannot move its last point.
TEST_F(AnchorEffectsTest, ASectionPointShowsWhereTheItemsChosenPointIsMovable) {
    EffectTest::setPoints(filter->centerX, EffectTest::mode(L"移動量指定"), {30});
    EffectTest::setPoints(filter->centerY, EffectTest::mode(L"瞬間移動"), {0, 10, 20});
    ASSERT_EQ(filter->centerX.values().size(), 1u);
    filter->createAnchor(section, 64, 36);
    std::vector<std::uint32_t> shown;
    for (const auto& item : anchors.items)
        if (item.flags & Flag::kSectionPoint) shown.push_back(item.index);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 2}));

    // Dragged, that anchor moves 中心X's point as the pointer goes.
    const auto last = std::find_if(anchors.items.begin(), anchors.items.end(), [](const Anchor::AnchorItem& a) {
        return (a.flags & Flag::kSectionPoint) && a.index == 2;
    });
    ASSERT_NE(last, anchors.items.end());
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *last, Anchor::AnchorEvent::kDrag);
    event.totalX = 10;
    EXPECT_TRUE(filter->anchorEvent(event));
    EXPECT_NEAR(filter->centerX.pointValue(0), 40, 0.11);
    EXPECT_NEAR(filter->centerY.pointValue(2), 20, 0.11);
}

// 座標 asks the same of X, Y and Z: X, a single point of 移動量指定, moves its only point at section point 2,
// where Y's 瞬間移動 cannot move its last point, so that anchor stands and a drag of it moves X.
TEST_F(AnchorEffectsTest, ACoordinateSectionPointShowsWhereAnItemsPointIsMovable) {
    auto basic = std::make_shared<Effect::BasicMove>();
    object->effects.back() = basic;
    EffectTest::setPoints(basic->x, EffectTest::mode(L"移動量指定"), {30});
    EffectTest::setPoints(basic->y, EffectTest::mode(L"瞬間移動"), {0, 10, 20});
    ASSERT_EQ(basic->x.values().size(), 1u);
    std::unique_ptr<Media::ResourceBuffer> out;
    basic->filterVideo(out, section, nullptr);
    basic->createAnchor(section, 64, 36);
    std::vector<std::uint32_t> shown;
    for (const auto& item : anchors.items) {
        if (item.kind == Kind::kObjectPoint && (item.flags & Flag::kSectionPoint)) shown.push_back(item.index);
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 2}));

    const auto last = std::find_if(anchors.items.begin(), anchors.items.end(), [](const Anchor::AnchorItem& a) {
        return (a.flags & Flag::kSectionPoint) && a.index == 2;
    });
    ASSERT_NE(last, anchors.items.end());
    EXPECT_NEAR(last->origin.x, 30, 1e-3) << "X's stored point, not its movement's value at the end";
    EXPECT_NEAR(last->origin.y, 20, 1e-3);
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *last, Anchor::AnchorEvent::kDrag);
    event.totalX = 10;
    EXPECT_TRUE(basic->anchorEvent(event));
    EXPECT_NEAR(basic->x.pointValue(0), 40, 0.11);
    EXPECT_NEAR(basic->y.pointValue(2), 20, 0.11);
}

// A script may hold 中心X at any number while the user drags its anchor. Where the position is too large for
// a float to tell one pixel's step from rounding noise, the drag leaves the stored point where it was (a
// ten-pixel step at 1e30 threw it to -5000); the other axis, and a position of ordinary size, still
// follow the pointer.
TEST_F(AnchorEffectsTest, DragsOfAnAnchorHeldFarAwayByAScriptKeepTheStoredPoint) {
    const struct {
        double held;
        double x;
    } cases[] = {{100, 22}, {-4000, 22}, {1e30, 12}, {-1e30, 12}, {3e9, 12}, {1e12, 12}};
    for (const auto& c : cases) {
        const FilterTest::FixedMovement fixed(c.held);
        filter->centerX.assignMovement(fixed);
        filter->centerX.setValue(12, 0);
        filter->centerY.setValue(0, 0);
        anchors.clear();
        filter->createAnchor(section, 64, 36);
        ASSERT_EQ(anchors.size(), 1u) << c.held;
        Anchor::AnchorEvent event =
            Anchor::AnchorEvent::fromItem(&control, anchors.items[0], Anchor::AnchorEvent::kDrag);
        for (const std::int32_t step : {4, 10}) {
            event.totalX = step;
            event.totalY = step / 2;
            EXPECT_TRUE(filter->anchorEvent(event));
        }
        EXPECT_NEAR(filter->centerX.pointValue(0), c.x, 0.11) << c.held;
        EXPECT_NEAR(filter->centerY.pointValue(0), 5, 0.11) << c.held;
        filter->centerX.assignMovement(Effect::Movements::noMove());
    }
}

// 座標 keeps X and Y to a hundredth over ±100000, and its anchor stands where the object is drawn: far out
// in that range (where a float's spacing is coarser than a hundredth but still far below a pixel) a drag
// still moves the items by the pointer's way, and back.
TEST_F(AnchorEffectsTest, ACoordinateFilterFarOutInItsRangeStillFollowsTheDrag) {
    for (const float held : {9000.0f, -50000.0f, 99900.0f}) {
        SCOPED_TRACE(held);
        auto basic = std::make_shared<Effect::BasicMove>();
        basic->x.setValue(held, 0);
        basic->y.setValue(held, 0);
        Anchor::AnchorEvent event;
        event.control = &control;
        event.object = object;
        event.effect = basic;
        event.index = Anchor::kObjectIndex;
        event.type = Anchor::AnchorEvent::kDrag;
        // A pixel is one unit across and down (down on screen is minus y here).
        event.matrix = Media::Matrix4::scaling(0.01f, 0.02f, 1);
        event.matrix.m[3][3] = 1;
        event.origin = {held, held, 0, 1};
        event.current = event.origin;
        for (const std::int32_t step : {4, 10, 25}) {
            event.totalX = step;
            event.totalY = step;
            EXPECT_TRUE(basic->anchorEvent(event));
        }
        EXPECT_NEAR(basic->x.pointValue(0), held + 25, 0.05);
        EXPECT_NEAR(basic->y.pointValue(0), held - 25, 0.05);
        event.totalX = 0;
        event.totalY = 0;
        basic->anchorEvent(event);
        EXPECT_NEAR(basic->x.pointValue(0), held, 0.05) << "back at the press";
        EXPECT_NEAR(basic->y.pointValue(0), held, 0.05);
    }
}

TEST(AnchorSectionPointTest, FramesOfSectionPoints) {
    Edit::Object object;
    object.start = 100;
    object.end = 200;
    object.sections = {30, 60};
    const struct {
        std::int64_t k;
        std::int32_t frame;
    } cases[] = {{-1, 100}, {0, 100}, {1, 130}, {2, 160}, {3, 200}, {9, 200}};
    for (const auto& c : cases) EXPECT_EQ(Effect::AnchorEffects::sectionPointFrame(object, c.k), c.frame) << c.k;
}

}  // namespace
