// The placement effects' anchors through the real render service: the edit-preview frame of a scene with
// a placed picture and an X/Y filter yields the outline, the cross marker and the filter's point, and the
// gestures on them (move, axis drag, snap, resize, keypad) change the output's items.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DrawingFixture.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectTestSupport.h"
#include "effect/MoveEffect.h"
#include "effects/AnchorEffects.h"
#include "effects/BasicOutput.h"
#include "effects/ClipFilter.h"
#include "effects/FixedMovement.h"
#include "effects/LineClipFilter.h"
#include "media/resource/ResourceService.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "support/LogCapture.h"

namespace {

namespace Kind = Anchor::AnchorKind;
namespace Flag = Anchor::AnchorFlag;

class PlacementAnchors : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        object = addObject(0, DrawTest::uniform(16, 8, {1, 0, 0, 1}), L"標準描画", {make(L"斜めクリッピング")});
        output = std::dynamic_pointer_cast<Effect::MoveEffect>(object->effects[1]);
        filter = std::dynamic_pointer_cast<Effect::LineClipFilter>(object->effects[2]);
        ASSERT_TRUE(output && filter);
        edit().setFocusObject(object);
        control.display = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        // The object setting window shows the focused object, as it does in the program.
        Effect::AnchorEffects::settingWindowTarget = [this] {
            Effect::AnchorEffects::SettingWindowTarget shown;
            shown.object = scene().getFocusObject();
            return shown;
        };
    }
    void TearDown() override {
        Effect::AnchorEffects::settingWindowTarget = [] { return Effect::AnchorEffects::SettingWindowTarget{}; };
        Drawing::TearDown();
    }
    // The anchors of the edit-preview frame, laid out on a display of the scene's size.
    void renderAnchors(std::int32_t frame = 0) {
        Anchor::AnchorList got;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, frame,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { std::swap(got.items, list.items); });
        render->video().flush();
        control.takeAnchors(got);
    }
    const Anchor::AnchorItem* find(std::uint32_t kind, const Effect::EffectBase* owner) const {
        for (const auto& item : control.anchors.items) {
            if (item.kind == kind && item.effectKey == owner) return &item;
        }
        return nullptr;
    }
    // One drag step of (dx, dy) pixels on a record, inside an edit section as the preview runs it.
    void drag(const Anchor::AnchorItem& item, std::int32_t dx, std::int32_t dy, bool shift = false) {
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, item, Anchor::AnchorEvent::kDrag);
        event.totalX = dx;
        event.totalY = dy;
        event.shift = shift;
        Edit::UpdateSection section = edit().beginUpdateSection();
        EXPECT_TRUE(item.effect->anchorEvent(event));
    }
    double value(Effect::EffectItemNumber* item) const { return item->pointValue(0); }
    Effect::EffectItemNumber* x() const { return output->getPositionItems()[0]; }
    Effect::EffectItemNumber* y() const { return output->getPositionItems()[1]; }

    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::MoveEffect> output;
    std::shared_ptr<Effect::LineClipFilter> filter;
    Anchor::AnchorControl control;
};

TEST_F(PlacementAnchors, EditPreviewFrameCarriesTheObjectsAnchors) {
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->index, Anchor::kObjectIndex);
    EXPECT_EQ(outline->flags, Flag::kObjectAnchor | Flag::kSnapWhenDragged | Flag::kOfferSnapPoints | Flag::kTooltip);
    ASSERT_EQ(outline->screen.size(), 4u);
    // The 16 × 8 picture at the middle of the 64 × 36 frame.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& p : outline->screen) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, 24, 0.01);
    EXPECT_NEAR(maxX, 40, 0.01);
    // 8 pixels high: within 8 pixels of its middle, so it is widened to 16 for the mouse.
    EXPECT_NEAR(minY, 10, 0.01);
    EXPECT_NEAR(maxY, 26, 0.01);
    EXPECT_EQ(outline->snapPoints.size(), 4u);
    EXPECT_EQ(control.snapTargets.size(), 5u) << "the four corners and the cross marker's point";
    const Anchor::AnchorItem* cross = find(Kind::kCrossMarker, output.get());
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->flags, Flag::kSnapWhenDragged | Flag::kOfferSnapPoints);
    ASSERT_NE(find(Kind::kEffectPoint, filter.get()), nullptr) << "the X/Y filter's point";
    EXPECT_EQ(control.findHit(32, 18)->kind, Kind::kEffectPoint) << "lower kinds win the hit";

    // A frame for any other task makes no anchors.
    std::size_t others = 99;
    render->video().requestRenderingFrame(
        Render::kTaskOther, scene().id, 0,
        [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { others = list.size(); });
    render->video().flush();
    EXPECT_EQ(others, 0u);
}

TEST_F(PlacementAnchors, DraggedObjectsFollowTheMouse) {
    const struct {
        const char* name;
        double zoom, rotation;
    } cases[] = {{"100 %", 100, 0}, {"zoomed", 250, 0}, {"rotated", 100, 90}};
    for (const auto& c : cases) {
        x()->setValue(0, 0);
        y()->setValue(0, 0);
        output->getZoomItem()->setValue(c.zoom, 0);
        output->getRotationItem()->setValue(c.rotation, 0);
        renderAnchors();
        const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
        ASSERT_NE(outline, nullptr) << c.name;
        drag(*outline, 10, 4);
        EXPECT_NEAR(value(x()), 10, 0.01) << c.name;
        EXPECT_NEAR(value(y()), 4, 0.01) << c.name;
    }
    // The filter's point moves its own centre.
    output->getRotationItem()->setValue(0, 0);
    renderAnchors();
    const Anchor::AnchorItem* point = find(Kind::kEffectPoint, filter.get());
    ASSERT_NE(point, nullptr);
    drag(*point, 10, 0);
    EXPECT_NEAR(value(&filter->centerX), 10, 0.05);
}

TEST_F(PlacementAnchors, AxisSnapResizeAndKeypad) {
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
    ASSERT_NE(outline, nullptr);
    Anchor::AnchorItem base = *outline;

    // Along an axis: the factor of the arrow scales the movement.
    Anchor::AnchorItem axis = base;
    axis.flags = Flag::kAxisDrag | Flag::kAxisX;
    axis.pivot = {2, 0, 0, 0};
    drag(axis, 10, 7);
    EXPECT_NEAR(value(x()), 20, 0.01);
    EXPECT_NEAR(value(y()), 0, 0.01);

    // Snapping to another object's points within 8 pixels (0.25 of the half width): the later one wins;
    // with Shift and a mostly horizontal move only x snaps.
    Edit::Object other;
    for (const bool shift : {false, true}) {
        x()->setValue(0, 0);
        y()->setValue(0, 0);
        renderAnchors();
        control.anchors.items.push_back(base);
        Anchor::AnchorItem& dragged = control.anchors.items.back();
        // Its own snap point moves (a record that offers points would move the selected objects' ones).
        dragged.flags = Flag::kObjectAnchor | Flag::kSnapWhenDragged;
        dragged.snapPoints = {{0, 0}};
        control.hitList = {&dragged};
        control.snapTargets = {{&other, 0.2f, 0.3f}, {&other, 0.25f, 0.9f}};
        ASSERT_TRUE(edit().options().anchorObjectMoveSnap.value());
        drag(dragged, 5, 0, shift);
        EXPECT_NEAR(value(x()), 8, 0.02) << "shift " << shift;
        EXPECT_NEAR(value(y()), shift ? 0 : -0.3 * 18, 0.02) << "shift " << shift;  // device y is up
    }

    // A resize that takes the corner through the opposite one: r = 16 / max(|a|, 16).
    x()->setValue(0, 0);
    y()->setValue(0, 0);
    Anchor::AnchorItem corner = base;
    corner.flags = Flag::kResizeHandle;
    corner.origin = {10, 10, 0, 1};
    corner.current = corner.origin;
    corner.pivot = {-10, -10, 0, 1};
    corner.offset = {0, 0, 0, 1};
    corner.base = {0, 0, 0, 1};
    drag(corner, -40, -40);
    const double r = 16 / std::hypot(20.0, 20.0);
    EXPECT_NEAR(value(output->getZoomItem()), 100 * r, 0.01);
    EXPECT_NEAR(value(x()), -10 + r / 2 * 20, 0.01);

    // Keypad: + adds MediaZoomDelta, 6 moves right by MediaMoveDelta; other codes do nothing.
    output->getZoomItem()->setValue(100, 0);
    x()->setValue(0, 0);
    for (const std::uint32_t key : {107u, 102u, 50u}) {
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, base, Anchor::AnchorEvent::kKey);
        event.key = key;
        Edit::UpdateSection section = edit().beginUpdateSection();
        EXPECT_TRUE(output->anchorEvent(event));
    }
    EXPECT_NEAR(value(output->getZoomItem()), 100 + edit().options().mediaZoomDelta.value(), 0.01);
    EXPECT_NEAR(value(x()), edit().options().mediaMoveDelta.value(), 0.01);

    // Through a matrix that cannot be inverted nothing changes.
    Anchor::AnchorItem singular = base;
    singular.matrix = Media::Matrix4::scaling(0, 0, 1);
    drag(singular, 10, 10);
    EXPECT_NEAR(value(x()), edit().options().mediaMoveDelta.value(), 0.01);
}

TEST_F(PlacementAnchors, ClippingEdgeMarkersDragTheirMargins) {
    object->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(object->effects.back());
    ASSERT_NE(clip, nullptr);
    refreshLanes();
    const struct {
        std::uint32_t edge;
        Effect::EffectItemNumber* item;
        std::int32_t dx, dy;
    } cases[] = {{0x20, &clip->left, 3, 0},
                 {0x40, &clip->right, -2, 0},
                 {0x80, &clip->top, 0, 2},
                 {0x100, &clip->bottom, 0, -1}};
    for (const auto& c : cases) {
        for (auto* item : {&clip->left, &clip->right, &clip->top, &clip->bottom}) item->setValue(0, 0);
        renderAnchors();
        const Anchor::AnchorItem* marker = nullptr;
        for (const auto& item : control.anchors.items) {
            if (item.kind == Kind::kMarkerPoint && (item.flags & c.edge)) marker = &item;
        }
        ASSERT_NE(marker, nullptr) << c.edge;
        // Only a drag moves the margin: a click, a double click, a right press or a key on the marker is
        // left to the preview.
        for (const std::uint32_t type : {Anchor::AnchorEvent::kClick, Anchor::AnchorEvent::kDoubleClick,
                                         Anchor::AnchorEvent::kRightPress, Anchor::AnchorEvent::kKey}) {
            Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *marker, type);
            event.totalX = c.dx;
            event.totalY = c.dy;
            Edit::UpdateSection section = edit().beginUpdateSection();
            EXPECT_FALSE(clip->anchorEvent(event)) << "event " << type;
            EXPECT_EQ(value(c.item), 0) << "event " << type;
        }
        drag(*marker, c.dx, c.dy);
        EXPECT_NEAR(value(c.item), std::abs(c.dx + c.dy), 0.01) << "edge " << c.edge << " moved inwards";
    }
    // Four markers on the edges of the 16 × 8 image: the left one at x = −8, 8 pixels left of the middle.
    renderAnchors();
    std::size_t markers = 0;
    for (const auto& item : control.anchors.items) {
        if (item.kind != Kind::kMarkerPoint) continue;
        ++markers;
        if (item.flags & 0x20) {
            EXPECT_NEAR(item.screen[0].x, 32 - 8, 0.01);
        }
    }
    EXPECT_EQ(markers, 4u);
}

// A drag in one-pixel steps on an enlarged picture: each step is less than a pixel of the image, and the
// margin follows the pointer's whole way (rounded to the item's step) rather than a pixel per step.
TEST_F(PlacementAnchors, ClippingMarkerFollowsTheMouseOnAnEnlargedPicture) {
    object->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(object->effects.back());
    ASSERT_NE(clip, nullptr);
    refreshLanes();
    const struct {
        double zoom;
        double margin;  // after eight steps of one screen pixel inwards
    } cases[] = {{100, 8}, {150, 5}, {200, 4}};
    for (const auto& c : cases) {
        for (const std::uint32_t edge : {0x20u, 0x40u}) {
            SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " edge " << std::hex << edge);
            clip->left.setValue(0, 0);
            clip->right.setValue(0, 0);
            output->getZoomItem()->setValue(c.zoom, 0);
            renderAnchors();
            const Anchor::AnchorItem* marker = nullptr;
            for (const auto& item : control.anchors.items) {
                if (item.kind == Kind::kMarkerPoint && (item.flags & edge)) marker = &item;
            }
            ASSERT_NE(marker, nullptr);
            // One event for the whole drag, as the preview keeps it from the press on.
            Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *marker, Anchor::AnchorEvent::kDrag);
            const std::int32_t inwards = edge == 0x20u ? 1 : -1;
            for (std::int32_t step = 1; step <= 8; ++step) {
                event.totalX = inwards * step;
                Edit::UpdateSection section = edit().beginUpdateSection();
                EXPECT_TRUE(clip->anchorEvent(event));
            }
            EXPECT_NEAR(value(edge == 0x20u ? &clip->left : &clip->right), c.margin, 0.01);
        }
    }
}

// A drag past the item's end moves no margin and so keeps the marker's position: coming back, the margin
// moves again only once the pointer is inside the point where the drag began.
TEST_F(PlacementAnchors, ClippingMarkerDraggedPastTheEndResumesFromItsPosition) {
    object->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(object->effects.back());
    ASSERT_NE(clip, nullptr);
    refreshLanes();
    renderAnchors();
    const Anchor::AnchorItem* marker = nullptr;
    for (const auto& item : control.anchors.items) {
        if (item.kind == Kind::kMarkerPoint && (item.flags & 0x20)) marker = &item;
    }
    ASSERT_NE(marker, nullptr);
    // One event for the whole drag, as the preview keeps it from the press on: the left edge's marker goes
    // 5 pixels outwards (左 stays 0), back to 2 outside its start, then 3 inside it.
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *marker, Anchor::AnchorEvent::kDrag);
    const struct {
        std::int32_t total;
        double margin;
    } steps[] = {{-5, 0}, {-2, 0}, {3, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.total);
        event.totalX = step.total;
        Edit::UpdateSection section = edit().beginUpdateSection();
        EXPECT_TRUE(clip->anchorEvent(event));
        EXPECT_NEAR(value(&clip->left), step.margin, 0.01);
    }
}

// A margin that moves over the object: the marker addresses the point the time lies on (the first on the
// first frame, the last on the last frame), and between the points, where no point may be dragged, there
// is no marker for it while the edges that keep one value keep theirs.
TEST_F(PlacementAnchors, ClippingMarkerDragsThePointAtItsTime) {
    object->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(object->effects.back());
    ASSERT_NE(clip, nullptr);
    refreshLanes();
    const auto marker = [&](std::uint32_t edge) -> const Anchor::AnchorItem* {
        for (const auto& item : control.anchors.items) {
            if (item.kind == Kind::kMarkerPoint && item.effectKey == clip.get() && (item.flags & edge)) return &item;
        }
        return nullptr;
    };
    const struct {
        const char* name;
        std::int32_t frame;
        double first, last;  // 左's two points after a drag of 3 pixels inwards
    } cases[] = {{"the first frame", 0, 5, 4}, {"the last frame", 99, 2, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTest::setPoints(clip->left, EffectTest::mode(L"直線移動"), {2, 4});
        renderAnchors(c.frame);
        const Anchor::AnchorItem* left = marker(0x20);
        ASSERT_NE(left, nullptr);
        drag(*left, 3, 0);
        EXPECT_NEAR(clip->left.pointValue(0), c.first, 0.01);
        EXPECT_NEAR(clip->left.pointValue(1), c.last, 0.01);
    }
    EffectTest::setPoints(clip->left, EffectTest::mode(L"直線移動"), {2, 4});
    clip->right.setValue(1, 0);
    renderAnchors(50);
    EXPECT_EQ(marker(0x20), nullptr);
    const Anchor::AnchorItem* right = marker(0x40);
    ASSERT_NE(right, nullptr);
    drag(*right, -2, 0);
    EXPECT_NEAR(clip->right.pointValue(0), 3, 0.01);
    EXPECT_NEAR(clip->left.pointValue(0), 2, 0.01);
    EXPECT_NEAR(clip->left.pointValue(1), 4, 0.01);
}

// The edge markers are offered only on the focused object, with the effect and its layer unlocked.
TEST_F(PlacementAnchors, ClippingMarkersOnlyWhereTheyMayBeDragged) {
    object->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(object->effects.back());
    ASSERT_NE(clip, nullptr);
    refreshLanes();
    const auto markers = [&] {
        renderAnchors();
        std::size_t n = 0;
        for (const auto& item : control.anchors.items)
            n += item.kind == Kind::kMarkerPoint && item.effectKey == clip.get();
        return n;
    };
    ASSERT_EQ(markers(), 4u);
    Edit::LayerLane* lane = scene().findLayerLane(object->layer);
    ASSERT_NE(lane, nullptr);
    const struct {
        const char* name;
        std::function<void(bool)> set;
    } cases[] = {
        {"display.lock", [&](bool on) { clip->displayLock = on; }},
        {"a locked layer", [&](bool on) { lane->layer->lock = on; }},
        {"another object in focus", [&](bool on) { edit().setFocusObject(on ? nullptr : object); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(true);
        EXPECT_EQ(markers(), 0u);
        c.set(false);
        EXPECT_EQ(markers(), 4u);
    }
}

// With margins set, the markers stand on the cut lines on screen: on the edges of the cut image that the
// filter re-centred, or, inside a filter object whose frame keeps its size, that far in from the frame's edges.
TEST_F(PlacementAnchors, ClippingMarkersStandOnTheCutLines) {
    struct Case {
        const char* name;
        bool filterObject;
        float left, top, right, bottom;  // the markers' screen positions along their axis
        float middleX, middleY;          // where the side markers stand across it
    };
    // The 16 × 8 picture spans x 24..40 and y 14..22 of the 64 × 36 frame.
    for (const Case& c : {Case{"the cut picture", false, 28, 16, 38, 21, 33, 18.5f},
                          Case{"a filter object's frame", true, 4, 2, 58, 35, 32, 18}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::shared_ptr<Edit::Object> owner = object;
        if (c.filterObject) {
            owner = scene().createEmptyObject(1, 0, 99);
            owner->effects.push_back(make(L"フィルタオブジェクト"));
            edit().setFocusObject(owner);
        }
        owner->effects.push_back(make(L"クリッピング"));
        auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(owner->effects.back());
        ASSERT_NE(clip, nullptr);
        clip->left.setValue(4, 0);
        clip->top.setValue(2, 0);
        clip->right.setValue(c.filterObject ? 6 : 2, 0);
        clip->bottom.setValue(1, 0);
        refreshLanes();
        renderAnchors();
        std::size_t markers = 0;
        for (const auto& item : control.anchors.items) {
            if (item.kind != Kind::kMarkerPoint || item.effectKey != clip.get()) continue;
            ++markers;
            const std::uint32_t edge = item.flags & 0x1E0;
            const bool side = edge == 0x20 || edge == 0x40;
            const float x = edge == 0x20 ? c.left : edge == 0x40 ? c.right : c.middleX;
            const float y = edge == 0x80 ? c.top : edge == 0x100 ? c.bottom : c.middleY;
            ASSERT_TRUE(side || edge == 0x80 || edge == 0x100) << std::hex << item.flags;
            EXPECT_NEAR(item.screen[0].x, x, 0.01) << "edge " << std::hex << edge;
            EXPECT_NEAR(item.screen[0].y, y, 0.01) << "edge " << std::hex << edge;
        }
        EXPECT_EQ(markers, 4u);
    }
}

// A track-bar script may move a margin to any number: inside a filter object's frame the markers then stand
// where the cut the filter makes lies, one that is no number or below zero on the frame's edge and one past
// any frame far off, never at a point that is no number.
TEST_F(PlacementAnchors, ClippingMarkersOfMovedMarginsStayNumbers) {
    static const FilterTest::FixedMovement none(std::nan("")), infinite(HUGE_VAL), below(-1.0e300), beyond(1.0e300);
    std::shared_ptr<Edit::Object> owner = scene().createEmptyObject(1, 0, 99);
    owner->effects.push_back(make(L"フィルタオブジェクト"));
    edit().setFocusObject(owner);
    owner->effects.push_back(make(L"クリッピング"));
    auto clip = std::dynamic_pointer_cast<Effect::ClipFilter>(owner->effects.back());
    ASSERT_NE(clip, nullptr);
    clip->left.assignMovement(none);
    clip->top.assignMovement(below);
    clip->right.assignMovement(infinite);
    clip->bottom.assignMovement(beyond);
    refreshLanes();
    renderAnchors();
    std::size_t markers = 0;
    for (const auto& item : control.anchors.items) {
        if (item.kind != Kind::kMarkerPoint || item.effectKey != clip.get()) continue;
        ++markers;
        const std::uint32_t edge = item.flags & 0x1E0;
        ASSERT_FALSE(item.screen.empty());
        const float x = item.screen[0].x, y = item.screen[0].y;
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << "edge " << std::hex << edge;
        // The 64 × 36 frame: 左 and 上 cut nothing, 右 and 下 reach far past the frame's other side.
        if (edge == 0x20) {
            EXPECT_NEAR(x, 0, 0.01);
        } else if (edge == 0x80) {
            EXPECT_NEAR(y, 0, 0.01);
        } else if (edge == 0x40) {
            EXPECT_LT(x, -1.0e6);
        } else {
            EXPECT_LT(y, -1.0e6);
        }
    }
    EXPECT_EQ(markers, 4u);
}

TEST_F(PlacementAnchors, GroupControlStandsAtItsOwnPosition) {
    auto group = scene().createEmptyObject(1, 0, 99);
    group->effects.push_back(make(L"グループ制御"));
    auto control = std::dynamic_pointer_cast<Effect::MoveEffect>(group->effects[0]);
    ASSERT_NE(control, nullptr);
    control->getPositionItems()[0]->setValue(7, 0);
    refreshLanes();
    ::Test::LogCapture log;
    renderAnchors();
    const Anchor::AnchorItem* point = find(Kind::kObjectPoint, control.get());
    ASSERT_NE(point, nullptr) << "the control's own anchor";
    EXPECT_FLOAT_EQ(point->origin.x, 7) << "its view is the section's moved by X, Y and Z";
    EXPECT_EQ(log.count("ERROR"), 0u);
}

// An object drawn in pieces (オブジェクト分割) stands unturned and unscaled around its position: its outline and
// its section outlines keep the screen's axes and its size however the object is turned and zoomed, and
// dragging the outline still moves the object with the mouse.
TEST_F(PlacementAnchors, PiecesAreOutlinedAlongTheScreensAxes) {
    auto pieces = addObject(1, DrawTest::uniform(24, 20, {0, 0, 1, 1}), L"標準描画", {make(L"オブジェクト分割")});
    setNumber(*pieces, L"横分割数", 2, 2);
    setNumber(*pieces, L"縦分割数", 2, 2);
    setNumber(*pieces, L"X", 5);
    setNumber(*pieces, L"拡大率", 150);
    setNumber(*pieces, L"Z軸回転", 30);
    auto placed = std::dynamic_pointer_cast<Effect::MoveEffect>(pieces->effects[1]);
    ASSERT_NE(placed, nullptr);
    edit().setFocusObject(pieces);
    // The corners of a w × h box around (x, 18) on the 64 × 36 display, each matched within 0.01 pixel.
    const auto expectBox = [](const Anchor::AnchorItem& outline, float x, float w, float h, const char* what) {
        ASSERT_EQ(outline.screen.size(), 4u) << what;
        for (const auto& p : outline.screen) {
            EXPECT_NEAR(std::abs(p.x - x), w / 2, 0.01) << what;
            EXPECT_NEAR(std::abs(p.y - 18), h / 2, 0.01) << what;
        }
    };
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, placed.get());
    ASSERT_NE(outline, nullptr);
    expectBox(*outline, 32 + 5, 24, 20, "the object's outline");
    drag(*outline, 10, -4);
    EXPECT_NEAR(placed->getPositionItems()[0]->pointValue(0), 15, 0.01);
    EXPECT_NEAR(placed->getPositionItems()[1]->pointValue(0), -4, 0.01);

    // The same object undivided shows its turned and zoomed frame.
    pieces->effects[2]->disable = true;
    renderAnchors();
    outline = find(Kind::kPolygon, placed.get());
    ASSERT_NE(outline, nullptr);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : outline->screen) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_GT(maxX - minX, 24 * 1.5f) << "turned by 30° and zoomed to 150 %";
    pieces->effects[2]->disable = false;

    // Each section point's outline is the same box at that point's place.
    EffectTest::setPoints(*placed->getPositionItems()[0], EffectTest::mode(L"直線移動"), {-10, 10});
    placed->getPositionItems()[1]->setValue(0, 0);
    renderAnchors();
    std::vector<const Anchor::AnchorItem*> sections;
    for (const auto& item : control.anchors.items) {
        if (item.effectKey == placed.get() && item.kind == Kind::kPolygon && item.index < Anchor::kObjectIndex)
            sections.push_back(&item);
    }
    ASSERT_EQ(sections.size(), 2u);
    expectBox(*sections[0], 32 - 10, 24, 20, "section point 0");
    expectBox(*sections[1], 32 + 10, 24, 20, "section point 1");
}

// The focused object under a group control marks the group's centre in the colour "CenterGroup": where the
// group is placed, not where the object is, without the object's layer offset, and through the camera
// above both, where it stands on the group control's own anchor.
TEST_F(PlacementAnchors, FocusedObjectUnderAGroupMarksTheGroupsCentre) {
    // Layer 0 holds the fixture's figure, layer 1 stays free for the camera.
    auto group = scene().createEmptyObject(2, 0, 99);
    group->effects.push_back(make(L"グループ制御"));
    auto groupControl = std::dynamic_pointer_cast<Effect::MoveEffect>(group->effects[0]);
    ASSERT_NE(groupControl, nullptr);
    auto held = addObject(3, DrawTest::uniform(8, 8, {0, 0, 1, 1}));
    setNumber(*held, L"X", -12);
    auto heldOutput = held->effects[1].get();
    float centreGroup[4];
    Resource::StyleColor::read("CenterGroup", Resource::StyleColor::kWhole, centreGroup);
    const auto marker = [&]() -> const Anchor::AnchorItem* {
        const Anchor::AnchorItem* item = find(Kind::kColorMarker, heldOutput);
        if (item) {
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(item->color[i], centreGroup[i]);
        }
        return item;
    };
    const struct {
        const char* name;
        float groupX, groupY;
        std::int32_t layerX;
        float screenX, screenY;
    } cases[] = {{"at the frame's middle", 0, 0, 0, 32, 18},
                 {"moved to (20, 0)", 20, 0, 0, 52, 18},
                 {"moved to (-10, 6)", -10, 6, 0, 22, 24},
                 {"the object's layer shifted", 20, 0, 8, 52, 18}};
    for (const auto& c : cases) {
        groupControl->getPositionItems()[0]->setValue(c.groupX, 0);
        groupControl->getPositionItems()[1]->setValue(c.groupY, 0);
        scene().getLayerLane(3).layer->x = c.layerX;
        edit().setFocusObject(held);
        renderAnchors();
        const Anchor::AnchorItem* centre = marker();
        ASSERT_NE(centre, nullptr) << c.name;
        EXPECT_NEAR(centre->screen[0].x, c.screenX, 0.01) << c.name;
        EXPECT_NEAR(centre->screen[0].y, c.screenY, 0.01) << c.name;
    }
    scene().getLayerLane(3).layer->x = 0;
    // Only the focused object marks it.
    edit().setFocusObject(object);
    renderAnchors();
    EXPECT_EQ(find(Kind::kColorMarker, heldOutput), nullptr);

    // Under a camera control the centre is projected with the camera, onto the group's own anchor.
    auto camera = scene().createEmptyObject(1, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    refreshLanes();
    setNumber(*camera, L"Y", -300, 0);
    groupControl->getPositionItems()[0]->setValue(20, 0);
    groupControl->getPositionItems()[1]->setValue(0, 0);
    groupControl->getPositionItems()[2]->setValue(200, 0);
    edit().setFocusObject(held);
    renderAnchors();
    const Anchor::AnchorItem* centre = marker();
    ASSERT_NE(centre, nullptr);
    const Anchor::AnchorItem* own = find(Kind::kObjectPoint, groupControl.get());
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(centre->screen[0].x, own->screen[0].x, 0.01);
    EXPECT_NEAR(centre->screen[0].y, own->screen[0].y, 0.01);
    EXPECT_GT(std::abs(centre->screen[0].y - 18), 0.5)
        << "seen from above, the group's depth moves it off the middle row";
}

TEST_F(PlacementAnchors, UnderAGroupOnlyAFlatOneLetsItsObjectsSnap) {
    // The fixture's object on layer 2, under a group control on layer 1 where one is wanted.
    scene().detachObject(*object);
    object = addObject(2, DrawTest::uniform(16, 8, {1, 0, 0, 1}));
    output = std::dynamic_pointer_cast<Effect::MoveEffect>(object->effects[1]);
    edit().setFocusObject(object);
    struct Case {
        const char* name;
        bool group;
        double x, rotation;
        bool snaps;
    };
    const Case cases[] = {
        {"no group", false, 0, 0, true},
        {"a flat group moved sideways", true, 20, 0, true},
        {"a turned group", true, 20, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Edit::Object> group;
        if (c.group) {
            group = scene().createEmptyObject(1, 0, 99);
            group->effects.push_back(make(L"グループ制御"));
            setNumber(*group, L"X", c.x, 0);
            setNumber(*group, L"Z軸回転", c.rotation, 0);
            refreshLanes();
        }
        renderAnchors();
        const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
        ASSERT_NE(outline, nullptr);
        const std::uint32_t snapping = Flag::kSnapWhenDragged | Flag::kOfferSnapPoints;
        EXPECT_EQ(outline->flags & snapping, c.snaps ? snapping : 0u);
        if (group) {
            scene().detachObject(*group);
            refreshLanes();
        }
    }
}

TEST_F(PlacementAnchors, TheSectionPointsAndPathBelongToTheObjectTheSettingWindowShows) {
    EffectTest::setPoints(*x(), EffectTest::mode(L"直線移動"), {-10, 10});
    auto other = addObject(1, DrawTest::uniform(4, 4, {0, 1, 0, 1}));
    Effect::AnchorEffects::settingWindowTarget = [other] {
        Effect::AnchorEffects::SettingWindowTarget shown;
        shown.object = other;
        return shown;
    };
    renderAnchors();
    std::size_t sections = 0, paths = 0;
    for (const auto& item : control.anchors.items) {
        if (item.effectKey != output.get()) continue;
        sections += item.kind == Kind::kPolygon && item.index < Anchor::kObjectIndex;
        paths += item.kind == Kind::kPath;
    }
    EXPECT_EQ(sections, 0u);
    EXPECT_EQ(paths, 0u);
    EXPECT_NE(find(Kind::kPolygon, output.get()), nullptr) << "the object's own outline stays";
}

TEST_F(PlacementAnchors, MovingObjectShowsSectionPointsAndItsMotionPath) {
    EffectTest::setPoints(*x(), EffectTest::mode(L"直線移動"), {-10, 10});
    for (const int shown : {1, 0}) {
        edit().options().displayObjectMovePoint.set(shown);
        renderAnchors();
        std::size_t outlines = 0, paths = 0, dots = 0;
        for (const auto& item : control.anchors.items) {
            if (item.effectKey != output.get()) continue;
            outlines += item.kind == Kind::kPolygon;
            paths += item.kind == Kind::kPath;
            dots += item.kind == Kind::kPathPoint;
        }
        // The object's own outline (not drawn while it moves) and one per section point, 0 and 1.
        EXPECT_EQ(outlines, 3u);
        ASSERT_EQ(paths, 1u);
        const Anchor::AnchorItem* path = find(Kind::kPath, output.get());
        EXPECT_EQ(path->points.size(), 33u) << "32 steps over one section";
        EXPECT_NEAR(path->screen.front().x, 32 - 10, 0.01);
        EXPECT_NEAR(path->screen.back().x, 32 + 10, 0.01);
        EXPECT_EQ(dots, shown ? 9u : 0u) << "every fourth sample with DisplayObjectMovePoint";
    }
}

// With DisplayObjectCenterAnchor the section points and the motion path stand at the object's position, as
// though it had no centre offset, and no corner handles are offered; the cross marker stays on the centre
// offset, where the position puts the image. Without it they follow the drawn image's middle.
TEST_F(PlacementAnchors, TheCentreAnchorSettingPutsTheSectionPointsAtThePosition) {
    EffectTest::setPoints(*x(), EffectTest::mode(L"直線移動"), {-10, 10});
    Effect::BasicOutput* placed = output->asBasicOutput();
    ASSERT_NE(placed, nullptr);
    placed->centerX.setValue(8, 0);
    const struct {
        int setting;
        std::uint32_t pointKind;
        float pointX, pathX;
        std::size_t corners;
    } cases[] = {
        // The image's middle is 8 to the left of the position at the start: 32 − 10 − 8.
        {0, Kind::kPolygon, 14, 14, 4},
        {1, Kind::kObjectPoint, 22, 22, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        edit().options().displayObjectCenterAnchor.set(c.setting);
        renderAnchors();
        const Anchor::AnchorItem* point = nullptr;
        std::size_t corners = 0;
        for (const auto& item : control.anchors.items) {
            if (item.effectKey != output.get()) continue;
            if (item.index == 0 && (item.flags & Flag::kSectionPoint)) point = &item;
            corners += item.kind == Kind::kCornerHandle;
        }
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->kind, c.pointKind);
        EXPECT_NEAR(point->screenCenter.x, c.pointX, 0.01);
        const Anchor::AnchorItem* path = find(Kind::kPath, output.get());
        ASSERT_NE(path, nullptr);
        EXPECT_NEAR(path->screen.front().x, c.pathX, 0.01);
        EXPECT_EQ(corners, c.corners);
        const Anchor::AnchorItem* cross = find(Kind::kCrossMarker, output.get());
        ASSERT_NE(cross, nullptr);
        EXPECT_NEAR(cross->screen[0].x, 22, 0.01) << "the centre offset's point";
    }
    edit().options().displayObjectCenterAnchor.set(0);
}

// A section point shows the outline only where the object may be resized there: with a size whose movement
// is time-controlled, at the first and last frames alone; elsewhere a point at the object's middle.
TEST_F(PlacementAnchors, ATimeControlledSizeKeepsTheInnerSectionPointsToAPoint) {
    object->sections = {50};
    EffectTest::setPoints(*x(), EffectTest::mode(L"直線移動"), {-10, 0, 10});
    const struct {
        const wchar_t* sizeMovement;
        std::uint32_t kinds[3];
    } cases[] = {
        {L"直線移動", {Kind::kPolygon, Kind::kPolygon, Kind::kPolygon}},
        {L"直線移動(時間制御)", {Kind::kPolygon, Kind::kObjectPoint, Kind::kPolygon}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.sizeMovement));
        EffectTest::setPoints(*output->getZoomItem(), EffectTest::mode(c.sizeMovement), {100, 100, 100});
        renderAnchors();
        std::uint32_t kinds[3] = {0, 0, 0};
        for (const auto& item : control.anchors.items) {
            if (item.effectKey == output.get() && (item.flags & Flag::kSectionPoint) && item.index < 3)
                kinds[item.index] = item.kind;
        }
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(kinds[k], c.kinds[k]) << "section point " << k;
    }
}

// The keypad's zoom keys change every movable point through the object's own anchor and only the point of
// a section anchor's index; the moves need the position items and change them the same way.
TEST_F(PlacementAnchors, KeypadKeysChangeThePointsTheAnchorStandsFor) {
    object->sections = {50};
    EffectTest::setPoints(*output->getZoomItem(), EffectTest::mode(L"直線移動"), {100, 120, 140});
    EffectTest::setPoints(*y(), EffectTest::mode(L"直線移動"), {0, 10, 20});
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
    ASSERT_NE(outline, nullptr);
    const double zoom = edit().options().mediaZoomDelta.value(), move = edit().options().mediaMoveDelta.value();
    ASSERT_NE(zoom, 0);
    ASSERT_NE(move, 0);
    auto press = [&](std::uint32_t index, std::uint32_t key) {
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *outline, Anchor::AnchorEvent::kKey);
        event.index = index;
        event.key = key;
        Edit::UpdateSection section = edit().beginUpdateSection();
        EXPECT_TRUE(output->anchorEvent(event));
    };
    auto points = [](const Effect::EffectItemNumber* item) {
        return std::vector<double>{item->pointValue(0), item->pointValue(1), item->pointValue(2)};
    };
    press(Anchor::kObjectIndex, 107);
    EXPECT_EQ(points(output->getZoomItem()), (std::vector<double>{100 + zoom, 120 + zoom, 140 + zoom}));
    press(1, 109);
    EXPECT_EQ(points(output->getZoomItem()), (std::vector<double>{100 + zoom, 120, 140 + zoom}));
    press(Anchor::kObjectIndex, 98);
    EXPECT_EQ(points(y()), (std::vector<double>{move, 10 + move, 20 + move}));
    press(2, 104);
    EXPECT_EQ(points(y()), (std::vector<double>{move, 10 + move, 20}));
}

// An object with a midpoint whose X ignores it keeps two points: its first and last section points are
// shown and move those points, the inner one is not offered.
TEST_F(PlacementAnchors, AnItemIgnoringItsMidpointsShowsTheFirstAndLastSectionPoints) {
    object->sections = {50};
    EffectTest::setPoints(*x(), EffectTest::mode(L"直線移動"), {-10, 10}, Effect::EffectItemNumber::kIgnoreMidpoints);
    renderAnchors();
    const Anchor::AnchorItem* points[3] = {nullptr, nullptr, nullptr};
    for (const auto& item : control.anchors.items) {
        if (item.effectKey == output.get() && (item.flags & Flag::kSectionPoint) && item.index < 3)
            points[item.index] = &item;
    }
    ASSERT_NE(points[0], nullptr);
    EXPECT_EQ(points[1], nullptr);
    ASSERT_NE(points[2], nullptr);
    EXPECT_NEAR(points[0]->screenCenter.x, 32 - 10, 0.01);
    EXPECT_NEAR(points[2]->screenCenter.x, 32 + 10, 0.01);
    drag(*points[2], 5, 0);
    EXPECT_NEAR(x()->pointValue(0), -10, 0.01);
    EXPECT_NEAR(x()->pointValue(1), 15, 0.01);
}

// The icon that switches the display of clipping objects is offered once a frame: by the walk's first
// clipping object, not by every one.
TEST_F(PlacementAnchors, OnlyTheWalksFirstClippingObjectShowsTheClippingIcon) {
    for (const std::int32_t layer : {1, 2, 3}) {
        auto clipping = addObject(layer, DrawTest::uniform(8, 8, {0, 1, 0, 1}));
        clipping->clipping = layer != 2;
    }
    renderAnchors();
    std::vector<const Anchor::AnchorItem*> icons;
    for (const auto& item : control.anchors.items)
        if (item.index == Anchor::kClippingIconIndex) icons.push_back(&item);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->object->layer, 1);
}

// The image an object composite returns stands for the objects inside it: it snaps when dragged but offers
// no snap points of its own, while the objects inside neither snap nor offer any.
TEST_F(PlacementAnchors, AnObjectCompositeSnapsButOffersNoSnapPoints) {
    auto composite = scene().createEmptyObject(1, 0, 99);
    composite->effects.push_back(make(L"画像合成(オブジェクト)"));
    composite->effects.push_back(make(L"標準描画"));
    composite->effects[0]->getLayerRange()->value = 1;
    composite->controlsLayers = 1;
    auto inside = addObject(2, DrawTest::uniform(8, 8, {0, 0, 1, 1}));
    edit().setFocusObject(composite);
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, composite->effects[1].get());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->flags & (Flag::kSnapWhenDragged | Flag::kOfferSnapPoints), Flag::kSnapWhenDragged);
    const Anchor::AnchorItem* held = find(Kind::kPolygon, inside->effects[1].get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->flags & (Flag::kSnapWhenDragged | Flag::kOfferSnapPoints), 0u);
    // The fixture's own object still offers its points.
    const Anchor::AnchorItem* plain = find(Kind::kPolygon, output.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->flags & Flag::kOfferSnapPoints, 0u);
}

// Whether a section point shows is asked of each position item's movement for the point a drag there would
// move: X, a single point of 移動量指定, moves its only point (0) from the last section point, so that
// anchor stands although neither 瞬間移動 item can move its last point.
TEST_F(PlacementAnchors, ASectionPointShowsWhereTheItemsChosenPointIsMovable) {
    object->sections = {50};
    EffectTest::setPoints(*x(), EffectTest::mode(L"移動量指定"), {30});
    EffectTest::setPoints(*y(), EffectTest::mode(L"瞬間移動"), {0, 10, 20});
    EffectTest::setPoints(*output->getPositionItems()[2], EffectTest::mode(L"瞬間移動"), {0});
    ASSERT_EQ(x()->values().size(), 1u);
    renderAnchors();
    std::vector<std::uint32_t> shown;
    const Anchor::AnchorItem* last = nullptr;
    for (const auto& item : control.anchors.items) {
        if (item.effectKey != output.get() || !(item.flags & Flag::kSectionPoint)) continue;
        shown.push_back(item.index);
        if (item.index == 2) last = &item;
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_NE(last, nullptr);
    drag(*last, 5, 0);
    EXPECT_NEAR(x()->pointValue(0), 35, 0.01);
    EXPECT_NEAR(y()->pointValue(2), 20, 0.01);
}

}  // namespace

// The corner handles of the section point the setting window edits carry that point's number, and resize
// the input's own サイズ (a figure with a fixed size) rather than the output's 拡大率: the handle offers the
// size as a fraction, and dragging a corner outwards grows the figure about the opposite corner.
TEST_F(PlacementAnchors, CornerHandlesOfTheEditedPointResizeTheInputsSize) {
    auto figure = scene().createEmptyObject(1, 0, 99);
    figure->effects.push_back(make(L"図形"));
    figure->effects.push_back(make(L"標準描画"));
    figure->sections = {50};
    refreshLanes();
    auto placed = std::dynamic_pointer_cast<Effect::MoveEffect>(figure->effects[1]);
    auto* size = dynamic_cast<Effect::EffectItemNumber*>(figure->effects[0]->findItem(L"サイズ"));
    ASSERT_TRUE(placed && size);
    EffectTest::setPoints(*size, EffectTest::mode(L"移動無し"), {40});
    EffectTest::setPoints(*placed->getPositionItems()[0], EffectTest::mode(L"直線移動"), {0, 6, 12});
    edit().setFocusObject(figure);
    for (const std::int32_t point : {0, 1, 2}) {
        SCOPED_TRACE(point);
        Effect::AnchorEffects::settingWindowTarget = [figure, point] {
            Effect::AnchorEffects::SettingWindowTarget shown;
            shown.object = figure;
            shown.sectionPoint = point;
            return shown;
        };
        renderAnchors(point == 0 ? 0 : point == 1 ? 50 : 99);
        std::vector<const Anchor::AnchorItem*> corners;
        for (const auto& item : control.anchors.items) {
            if (item.kind == Kind::kCornerHandle && item.effectKey == placed.get()) corners.push_back(&item);
        }
        ASSERT_EQ(corners.size(), 4u);
        for (const Anchor::AnchorItem* corner : corners) {
            EXPECT_EQ(corner->index, static_cast<std::uint32_t>(point));
            EXPECT_NE(corner->flags & Flag::kResizeSize, 0u);
            EXPECT_FLOAT_EQ(corner->offset.w, 0.4f);
        }
        // Drawn at the point's own position: X of 0, 6 and 12 from the frame's middle.
        float middle = 0;
        for (const Anchor::AnchorItem* corner : corners) middle += corner->screenCenter.x / 4;
        EXPECT_NEAR(middle, 32 + 6 * point, 0.01);
    }

    // Doubling the corner's distance from the opposite one doubles the size and leaves the zoom alone.
    const double zoom = placed->getZoomItem()->pointValue(0);
    const Anchor::AnchorItem* corner = nullptr;
    for (const auto& item : control.anchors.items) {
        if (item.kind == Kind::kCornerHandle && item.effectKey == placed.get()) corner = &item;
    }
    ASSERT_NE(corner, nullptr);
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(&control, *corner, Anchor::AnchorEvent::kDrag);
    event.totalX = static_cast<std::int32_t>(std::lround(corner->origin.x - corner->pivot.x));
    event.totalY = static_cast<std::int32_t>(std::lround(corner->origin.y - corner->pivot.y));
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        EXPECT_TRUE(placed->anchorEvent(event));
    }
    EXPECT_NEAR(size->pointValue(0), 80, 0.5);
    EXPECT_DOUBLE_EQ(placed->getZoomItem()->pointValue(0), zoom);
}

// Under a camera control the edited point of the focused object offers three arrows from its position, one
// for each axis, and neither snaps nor offers snap points (its screen position is the camera's doing).
TEST_F(PlacementAnchors, UnderACameraTheEditedPointOffersAnArrowPerAxis) {
    scene().detachObject(*object);
    object = addObject(2, DrawTest::uniform(16, 8, {1, 0, 0, 1}));
    output = std::dynamic_pointer_cast<Effect::MoveEffect>(object->effects[1]);
    edit().setFocusObject(object);
    x()->setValue(5, 0);
    renderAnchors();
    EXPECT_EQ(find(Kind::kAxisHandle, output.get()), nullptr) << "no arrows without a camera";

    auto camera = scene().createEmptyObject(1, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    refreshLanes();
    const std::uint32_t axisX = Flag::kAxisDrag | Flag::kAxisX, axisY = Flag::kAxisDrag | Flag::kAxisY,
                        axisZ = Flag::kAxisDrag | Flag::kAxisZ;
    const struct {
        const char* name;
        double cameraY;
        std::vector<std::uint32_t> arrows;
    } cases[] = {
        // Looking straight along Z, the Z arrow's ends share their clip x and y: it is left out.
        {"camera ahead", 0, {axisX, axisY}},
        {"camera above", -300, {axisX, axisY, axisZ}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setNumber(*camera, L"Y", c.cameraY, 0);
        renderAnchors();
        std::vector<std::uint32_t> flags;
        for (const auto& item : control.anchors.items) {
            if (item.kind != Kind::kAxisHandle || item.effectKey != output.get()) continue;
            flags.push_back(item.flags);
            EXPECT_EQ(item.index, 0u);
            EXPECT_FLOAT_EQ(item.origin.x, 5) << "the arrows start at the point's position";
        }
        EXPECT_EQ(flags, c.arrows);
        const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->flags & (Flag::kSnapWhenDragged | Flag::kOfferSnapPoints), 0u);
    }
    // Dragging the X arrow moves X alone, however the mouse also moves up or down.
    const Anchor::AnchorItem* arrow = nullptr;
    for (const auto& item : control.anchors.items) {
        if (item.kind == Kind::kAxisHandle && item.effectKey == output.get() && (item.flags & Flag::kAxisX))
            arrow = &item;
    }
    ASSERT_NE(arrow, nullptr);
    drag(*arrow, 10, 10);
    EXPECT_GT(std::abs(value(x()) - 5), 0.1);
    EXPECT_EQ(value(y()), 0);
    EXPECT_EQ(value(output->getPositionItems()[2]), 0);
}

// An object other than the focused one shows its outline and its cross marker, both not drawn until hovered
// or selected, and no handles; the focused one's are drawn.
TEST_F(PlacementAnchors, AnObjectNotFocusedShowsOnlyItsUndrawnOutlineAndCross) {
    auto other = addObject(1, DrawTest::uniform(8, 8, {0, 1, 0, 1}));
    const auto* otherOutput = other->effects[1].get();
    renderAnchors();
    std::size_t otherAnchors = 0;
    for (const auto& item : control.anchors.items) {
        if (item.effectKey == otherOutput) ++otherAnchors;
    }
    EXPECT_EQ(otherAnchors, 2u) << "its outline and its cross marker alone";
    const std::pair<const Effect::EffectBase*, bool> owners[] = {{otherOutput, true}, {output.get(), false}};
    for (const auto& [owner, notDrawn] : owners) {
        for (const std::uint32_t kind : {Kind::kPolygon, Kind::kCrossMarker}) {
            const Anchor::AnchorItem* item = find(kind, owner);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ((item->flags & Flag::kNotDrawn) != 0, notDrawn) << kind;
        }
    }
}

// A picture turned so that one end reaches behind the eye keeps its outline, but its corners behind the
// camera are no snap targets: projected, they would land mirrored through the middle of the frame.
TEST_F(PlacementAnchors, CornersBehindTheCameraOfferNoSnapPoints) {
    auto* basic = output->asBasicOutput();
    ASSERT_NE(basic, nullptr);
    // 1600 × 800 turned by 60° about Y: the corners' depths are Z ∓ 693, and with Z = −500 the one end lies
    // behind the eye (depth below −1024) while the other stays in front.
    output->getZoomItem()->setValue(10000, 0);
    basic->rotationY.setValue(60, 0);
    basic->z.setValue(-500, 0);
    renderAnchors();
    const Anchor::AnchorItem* outline = find(Kind::kPolygon, output.get());
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->points.size(), 4u) << "two corners and two crossings of the near plane";
    ASSERT_EQ(outline->snapPoints.size(), 2u) << "the two corners in front";
    // The corners in front are the outline's own points.
    for (const Anchor::Point& snap : outline->snapPoints) {
        EXPECT_NE(std::find(outline->points.begin(), outline->points.end(), snap), outline->points.end())
            << snap.x << ", " << snap.y;
    }
    EXPECT_EQ(control.snapTargets.size(), 3u) << "the two corners and the cross marker's point";

    // Turned back flat, all four corners are snap targets again.
    basic->rotationY.setValue(0, 0);
    renderAnchors();
    outline = find(Kind::kPolygon, output.get());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->snapPoints.size(), 4u);
}
