// The camera control in the edit preview: its camera anchor (kind 15) with the eye's place around the
// target, the drag that orbits, pans and dollies the camera or the free-view camera, the rule that says
// which parameter points a drag may change, and the not-allowed answer when it may not.

#include <algorithm>
#include <cmath>
#include <list>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "edit/file/SceneIniSection.h"
#include "effect/Movements.h"
#include "effects/CameraControl.h"
#include "effects/FixedMovement.h"
#include "effects/MotionBlurFilter.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"

namespace {

using namespace DrawTest;
using Effect::CameraControl;

class CameraAnchorsTest : public Drawing {
protected:
    void TearDown() override {
        Edit::ViewOptions::instance().reset();
        Drawing::TearDown();
    }
    std::shared_ptr<Edit::Object> addCamera() {
        auto object = scene().createEmptyObject(0, 0, 99);
        object->effects.push_back(make(L"カメラ制御"));
        refreshLanes();
        return object;
    }
    // The anchors of an edit-preview frame.
    std::vector<Anchor::AnchorItem> previewAnchors(std::int32_t frame = 0) {
        std::vector<Anchor::AnchorItem> items;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, frame,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { items = list.items; });
        render->video().flush();
        return items;
    }
    static const Anchor::AnchorItem* cameraAnchor(const std::vector<Anchor::AnchorItem>& items) {
        for (const auto& item : items)
            if (item.kind == Anchor::AnchorKind::kCameraView) return &item;
        return nullptr;
    }
};

TEST_F(CameraAnchorsTest, TheCameraAnchorCarriesTheEyesPlaceAroundTheTarget) {
    auto camera = addCamera();
    addObject(1, columns());
    const auto items = previewAnchors();
    const Anchor::AnchorItem* anchor = cameraAnchor(items);
    ASSERT_NE(anchor, nullptr);
    // Eye (0, 0, −1024) before the target at the origin: a quarter turn from +Y, looking along +Z.
    EXPECT_NEAR(anchor->base.x, 1.5707964f, 1e-6);
    EXPECT_NEAR(std::abs(anchor->base.y), 3.1415927f, 1e-6);
    EXPECT_FLOAT_EQ(anchor->base.z, 1024);
    EXPECT_EQ(anchor->base.w, 0);
    EXPECT_EQ(anchor->index, 0u);
    EXPECT_EQ(anchor->flags, Anchor::AnchorFlag::kRawDelta);
    bool icon = false;
    for (const auto& item : items) icon = icon || item.index == Anchor::kCameraViewIconIndex;
    EXPECT_TRUE(icon);
}

// The view-mode icon belongs to the frame's first camera range: a second camera control further down the
// frame adds its camera anchor but no second icon.
TEST_F(CameraAnchorsTest, OnlyTheFramesFirstCameraRangeShowsTheViewModeIcon) {
    addCamera();
    addObject(1, columns());
    auto second = scene().createEmptyObject(2, 0, 99);
    second->effects.push_back(make(L"カメラ制御"));
    addObject(3, columns());
    const auto items = previewAnchors();
    std::size_t cameras = 0, icons = 0;
    for (const auto& item : items) {
        cameras += item.kind == Anchor::AnchorKind::kCameraView;
        icons += item.index == Anchor::kCameraViewIconIndex;
    }
    EXPECT_EQ(cameras, 2u);
    EXPECT_EQ(icons, 1u);
}

TEST_F(CameraAnchorsTest, TheViewModeIconSaysWhichCameraADragMoves) {
    auto camera = addCamera();
    addObject(1, columns());
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    // The icon's picture at the frame, and whether a right drag there is refused.
    const auto iconImage = [&](std::int32_t frame, bool& refused) {
        int image = -1;
        const auto items = previewAnchors(frame);
        for (const auto& item : items)
            if (item.index == Anchor::kCameraViewIconIndex) image = static_cast<int>(item.image);
        const Anchor::AnchorItem* anchor = cameraAnchor(items);
        EXPECT_NE(anchor, nullptr);
        if (!anchor) return image;
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, *anchor, Anchor::AnchorEvent::kRightPress);
        EXPECT_TRUE(control.anchorEvent(event));
        refused = event.notAllowed;
        return image;
    };
    // A midpoint at frame 50 and a moving X of two points: the midpoint has no value of its own.
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        camera->insertSection(50, nullptr);
    }
    control.x.assignMovement(*Effect::Movements::builtin()[2]);
    control.x.setPointCount(2);
    struct Case {
        const char* name;
        bool freeView;
        std::int32_t frame;
        int image;  // 0 grey, 1 green, 2 white
    };
    const Case cases[] = {
        {"the camera's view at the start point: editable", false, 0, 1},
        {"the camera's view after the midpoint: locked", false, 60, 2},
        // Between points a drag would move every point at once, which a moving X refuses.
        {"the camera's view before the midpoint: locked", false, 20, 2},
        // On the last frame a drag moves the end point.
        {"the camera's view at the end: editable", false, 99, 1},
        {"free view", true, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit::ViewOptions::instance().cameraFreeView = c.freeView ? 1 : 0;
        bool refused = false;
        EXPECT_EQ(iconImage(c.frame, refused), c.image);
        EXPECT_EQ(refused, c.image == 2) << "the icon says what the drag does";
    }
}

TEST_F(CameraAnchorsTest, DragsOrbitPanAndDollyTheCamera) {
    struct Case {
        const char* name;
        int dx, dy;
        bool shift, ctrl;
        Media::Float4 eye;  // expected afterwards (of the camera's items)
        bool freeView = false, ownLayer = false;
        bool pan = false;  // the eye and the target moved sideways together (their amount is the view's)
    };
    // From eye (0, 0, −1024): 500 pixels sideways turn the camera a quarter round (500 × 2π × 0.0005),
    // 1000 half round.
    const Case cases[] = {
        {"orbit a quarter round", 500, 0, false, false, {-1024, 0, 0, 1}},
        {"orbit half round", 1000, 0, false, false, {0, 0, 1024, 1}},
        {"dolly 8 per pixel", 0, 16, false, true, {0, 0, -1152, 1}},
        {"dolly stops at 4", 0, -1000, false, true, {0, 0, -4, 1}},
        {"Shift pans the camera and its target", 10, 0, true, false, {0, 0, -1024, 1}, false, false, true},
        {"Shift in free view pans the free camera only", 10, 0, true, false, {0, 0, -1024, 1}, true, false, true},
        // Aimed at its own layer (目標Z 1024 ahead): Ctrl moves along the view, 8 units a pixel.
        {"own layer, Ctrl a pixel down: back 8", 0, 1, false, true, {0, 0, -1032, 1}, false, true},
        {"own layer, Ctrl a pixel up: forward 8", 0, -1, false, true, {0, 0, -1016, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        Edit::ViewOptions::instance().cameraFreeView = 0;
        auto camera = addCamera();
        addObject(1, columns());
        if (c.ownLayer) {
            auto& own = dynamic_cast<CameraControl&>(*camera->effects[0]);
            own.targetLayer.setValue(1, 0);  // its own layer, 1-based
            own.targetZ.setValue(1024, 0);
        }
        const Anchor::AnchorItem* anchor = nullptr;
        const auto items = previewAnchors();
        anchor = cameraAnchor(items);
        ASSERT_NE(anchor, nullptr);
        Edit::ViewOptions::instance().cameraFreeView = c.freeView ? 1 : 0;
        const Effect::CameraParameters freeBefore = CameraControl::readFreeView(scene());
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, *anchor, Anchor::AnchorEvent::kRightPress);
        event.stepX = c.dx;
        event.stepY = c.dy;
        event.shift = c.shift;
        event.ctrl = c.ctrl;
        ASSERT_TRUE(camera->effects[0]->anchorEvent(event));
        EXPECT_FALSE(event.notAllowed);
        auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
        const double targetX = control.targetX.pointValue(0);
        if (c.pan && !c.freeView) {
            EXPECT_GT(std::abs(control.x.pointValue(0)), 1);
            EXPECT_NEAR(control.x.pointValue(0), targetX, 0.02) << "the target moved with the eye";
        } else {
            EXPECT_NEAR(control.x.pointValue(0), c.eye.x, 0.02);
        }
        EXPECT_NEAR(control.y.pointValue(0), c.eye.y, 0.02);
        EXPECT_NEAR(control.z.pointValue(0), c.eye.z, 0.02);
        if (c.freeView) {
            EXPECT_EQ(targetX, 0) << "the camera's own items stay";
            const Effect::CameraParameters free = CameraControl::readFreeView(scene());
            const float eyeMove = free.eye.x - freeBefore.eye.x, targetMove = free.target.x - freeBefore.target.x;
            EXPECT_GT(std::abs(eyeMove), 1);
            EXPECT_NEAR(eyeMove, targetMove, 0.02);
            EXPECT_FLOAT_EQ(free.eye.z, freeBefore.eye.z);
        }
    }
}

// A script may give 目標X any number. The camera aims at its target as it holds it (none for no number, at
// the far limit beyond it), and a Ctrl-drag of a camera whose target rides with it moves it towards that
// same target: not along Z for an offset whose square overflows, nor not at all for no number.
TEST_F(CameraAnchorsTest, ACtrlDragMovesTowardsTheTargetTheCameraAimsAtForAnyScriptedOffset) {
    struct Case {
        const char* name;
        double targetX;
        Media::Float4 eye;  // expected afterwards, from (0, 0, −1024) one pixel up
    };
    const Case cases[] = {
        {"far beyond the range: along X", 1e20, {8, 0, -1024, 1}},
        {"no number: along Z, to 目標Z", std::nan(""), {0, 0, -1016, 1}},
    };
    // The movements outlive every camera that holds one.
    std::list<FilterTest::FixedMovement> scripts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto camera = addCamera();
        addObject(1, columns());
        auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
        control.targetLayer.setValue(1, 0);  // its own layer, 1-based
        control.targetZ.setValue(1024, 0);
        control.targetX.assignMovement(scripts.emplace_back(c.targetX));
        const auto items = previewAnchors();
        const Anchor::AnchorItem* anchor = cameraAnchor(items);
        ASSERT_NE(anchor, nullptr);
        ASSERT_EQ(anchor->base.w, 1) << "the target rides with the camera";
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, *anchor, Anchor::AnchorEvent::kRightPress);
        event.stepY = -1;
        event.ctrl = true;
        ASSERT_TRUE(control.anchorEvent(event));
        EXPECT_FALSE(event.notAllowed);
        EXPECT_NEAR(control.x.pointValue(0), c.eye.x, 0.02);
        EXPECT_NEAR(control.y.pointValue(0), c.eye.y, 0.02);
        EXPECT_NEAR(control.z.pointValue(0), c.eye.z, 0.02);
    }
    scene().clear();
}

// A project file may give the free-view camera any number that converts. One far beyond any scene is
// held where the camera holds its own position, so the free view still shows something and a drag of it
// leaves a camera of numbers (whose next save the file can read back).
TEST_F(CameraAnchorsTest, AFarFreeViewCameraFromTheFileIsHeldAndDragsKeepItANumber) {
    auto camera = addCamera();
    addObject(1, columns());
    ASSERT_TRUE(Edit::SceneIniSection::parseCameraState(scene().camera, "1e20,0,-1e20,0,0,0"));
    Edit::ViewOptions::instance().cameraFreeView = 1;
    const auto items = previewAnchors();
    const Anchor::AnchorItem* anchor = cameraAnchor(items);
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(std::isfinite(anchor->base.z) && anchor->base.z > 1e9f) << anchor->base.z;
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, *anchor, Anchor::AnchorEvent::kRightPress);
    event.stepX = 10;
    ASSERT_TRUE(camera->effects[0]->anchorEvent(event));
    const Effect::CameraParameters moved = CameraControl::readFreeView(scene());
    for (float v : {moved.eye.x, moved.eye.y, moved.eye.z, moved.target.x, moved.target.y, moved.target.z})
        EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_NE(moved.eye.x, 1e9f) << "the drag turned the camera";
    std::array<float, 14> reread = Edit::Scene(0, 0).camera;
    EXPECT_TRUE(
        Edit::SceneIniSection::parseCameraState(reread, Edit::SceneIniSection::formatCameraState(scene().camera)));
}

// A free camera from the file whose target is its eye, far out along Z, where the eye's z plus 1 is the same
// float: a drag looks along +Z with the target 256 ahead, not at a target of no number.
TEST_F(CameraAnchorsTest, AFreeCameraAimedAtItsOwnEyeFarOutLooksAlongZAfterADrag) {
    auto camera = addCamera();
    addObject(1, columns());
    ASSERT_TRUE(Edit::SceneIniSection::parseCameraState(scene().camera, "0,0,100000000,0,0,100000000"));
    Edit::ViewOptions::instance().cameraFreeView = 1;
    const auto items = previewAnchors();
    const Anchor::AnchorItem* anchor = cameraAnchor(items);
    ASSERT_NE(anchor, nullptr);
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, *anchor, Anchor::AnchorEvent::kRightPress);
    event.stepX = 10;
    ASSERT_TRUE(camera->effects[0]->anchorEvent(event));
    for (std::size_t i : {0, 1, 2, 4, 5, 6}) EXPECT_TRUE(std::isfinite(scene().camera[i])) << i;
    EXPECT_FLOAT_EQ(scene().camera[2], 1e8f);
    EXPECT_FLOAT_EQ(scene().camera[4], 0);
    EXPECT_FLOAT_EQ(scene().camera[5], 0);
    EXPECT_FLOAT_EQ(scene().camera[6], 1e8f + 256);
}

TEST(CameraOrbit, PitchStaysOffTheVerticalAndPanMovesTargetAndOffset) {
    CameraControl::Orbit orbit = CameraControl::Orbit::around({0, 0, -100, 1}, {0, 0, 0, 1}, {0, 0, 0, 1});
    CameraControl::orbitStep(orbit, 0, 100000, false, false, {});
    EXPECT_FLOAT_EQ(orbit.pitch, 3.1405928f);
    CameraControl::orbitStep(orbit, 0, -1000000, false, false, {});
    EXPECT_FLOAT_EQ(orbit.pitch, 0.001f);
    const Media::Float4 eye = orbit.eye();
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.z));
    CameraControl::orbitStep(orbit, 3, 4, true, false, {5, 6, 7, 0});
    EXPECT_FLOAT_EQ(orbit.target.x, 5);
    EXPECT_FLOAT_EQ(orbit.offset.z, 7);
    EXPECT_FLOAT_EQ(orbit.pitch, 0.001f);  // a pan does not turn
}

TEST(CameraChangeable, PointsOfRowsThatFollowTheSections) {
    CameraControl camera;
    struct Case {
        const char* name;
        std::size_t xPoints;
        std::uint32_t index;
        std::int32_t boundaries;
        bool changeable;
    };
    const Case cases[] = {
        {"one value: every point", 1, Anchor::kObjectIndex, 1, true},
        {"two values: not every point at once", 2, Anchor::kObjectIndex, 0, false},
        {"the start always", 2, 0, 3, true},
        {"the end always", 2, 4, 3, true},
        {"a middle point with a value per point", 5, 2, 3, true},
        {"a middle point of a two-point row", 2, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.x.assignMovement(*Effect::Movements::builtin()[2]);
        camera.x.setPointCount(static_cast<std::uint32_t>(c.xPoints));
        EXPECT_EQ(camera.isChangeable(c.index, c.boundaries), c.changeable);
    }
}

TEST_F(CameraAnchorsTest, AFixedRowPointIsNotAllowedAndInFreeViewTheFreeCameraMoves) {
    auto camera = addCamera();
    addObject(1, columns());
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    const auto items = previewAnchors();
    ASSERT_NE(cameraAnchor(items), nullptr);
    Anchor::AnchorEvent event =
        Anchor::AnchorEvent::fromItem(nullptr, *cameraAnchor(items), Anchor::AnchorEvent::kRightPress);
    event.index = Anchor::kObjectIndex;
    control.x.assignMovement(*Effect::Movements::builtin()[2]);
    control.x.setPointCount(2);
    event.stepX = 10;
    ASSERT_TRUE(control.anchorEvent(event));
    EXPECT_TRUE(event.notAllowed);
    EXPECT_EQ(control.x.pointValue(0), 0);

    // In free view the items stay; the free camera turns, its target kept at least 256 away.
    Edit::ViewOptions::instance().cameraFreeView = 1;
    Anchor::AnchorEvent free =
        Anchor::AnchorEvent::fromItem(nullptr, *cameraAnchor(items), Anchor::AnchorEvent::kRightPress);
    free.stepY = -1000;
    free.ctrl = true;
    ASSERT_TRUE(control.anchorEvent(free));
    EXPECT_FALSE(free.notAllowed);
    EXPECT_EQ(control.z.pointValue(0), -1024);
    const Effect::CameraParameters moved = CameraControl::readFreeView(scene());
    EXPECT_FLOAT_EQ(moved.eye.z, -4);
    EXPECT_NEAR(moved.target.z - moved.eye.z, 256, 1e-3);
}

// The camera's guide axes cross at the focused object: at its own position, or, for an object inside an
// object composite, at the composite's, which is what the camera sees of it.
TEST_F(CameraAnchorsTest, TheGuideAxesCrossAtTheFocusedObjectOrItsComposite) {
    auto camera = addCamera();
    auto* control = dynamic_cast<CameraControl*>(camera->effects.front().get());
    ASSERT_NE(control, nullptr);
    const auto setX = [](const std::shared_ptr<Edit::Object>& object, double x) {
        auto* item = dynamic_cast<Effect::EffectItemNumber*>(object->effects[1]->findItem(L"X"));
        ASSERT_NE(item, nullptr);
        item->setValue(x, 0);
    };
    auto plain = addObject(1, columns());
    setX(plain, 30);
    auto composite = scene().createEmptyObject(2, 0, 99);
    composite->effects.push_back(make(L"画像合成(オブジェクト)"));
    composite->effects.push_back(make(L"標準描画"));
    composite->effects[0]->getLayerRange()->value = 1;
    composite->controlsLayers = 1;
    setX(composite, 50);
    auto inside = addObject(3, columns());
    setX(inside, 10);
    refreshLanes();
    const struct {
        std::shared_ptr<Edit::Object> focus;
        float x;
    } cases[] = {{plain, 30}, {inside, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        edit().setFocusObject(c.focus);
        previewAnchors();
        const Media::Float4 target = control->guideTarget();
        EXPECT_EQ(target.w, 1) << "the axes are drawn";
        EXPECT_FLOAT_EQ(target.x, c.x);
        EXPECT_FLOAT_EQ(target.y, 0);
    }
}

// In free view the real camera's position is offered like an object's, so it can be dragged while the
// scene is seen from the free camera; in the camera's own view it is not.
TEST_F(CameraAnchorsTest, FreeViewOffersTheRealCamerasPositionAsAnObjectPoint) {
    auto camera = addCamera();
    addObject(1, columns());
    const auto objectPoints = [&] {
        std::size_t count = 0;
        for (const auto& item : previewAnchors())
            count += item.kind == Anchor::AnchorKind::kObjectPoint && item.effect == camera->effects[0];
        return count;
    };
    EXPECT_EQ(objectPoints(), 0u);
    Edit::ViewOptions::instance().cameraFreeView = 1;
    // Seen from above and behind, away from the real camera's own eye.
    ASSERT_TRUE(Edit::SceneIniSection::parseCameraState(scene().camera, "0,-2000,-2000,0,0,0"));
    EXPECT_EQ(objectPoints(), 1u);

    // Dragging that point moves the real camera; the free camera stays where it is.
    const auto items = previewAnchors();
    const auto point = std::find_if(items.begin(), items.end(), [&](const Anchor::AnchorItem& item) {
        return item.kind == Anchor::AnchorKind::kObjectPoint && item.effect == camera->effects[0];
    });
    ASSERT_NE(point, items.end());
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    Anchor::AnchorEvent drag = Anchor::AnchorEvent::fromItem(nullptr, *point, Anchor::AnchorEvent::kDrag);
    drag.stepX = drag.totalX = 20;
    const Effect::CameraParameters freeBefore = CameraControl::readFreeView(scene());
    ASSERT_TRUE(control.anchorEvent(drag));
    EXPECT_GT(control.x.pointValue(0), 1) << "the real camera moved right";
    EXPECT_FLOAT_EQ(CameraControl::readFreeView(scene()).eye.x, freeBefore.eye.x);
}

// A motion-blurred filter object under the camera draws the layers above it again for its trail: the
// camera, the objects it films and an object above the camera still show their anchors once each, with
// or without 残像.
TEST_F(CameraAnchorsTest, AMotionBlurredFilterObjectUnderTheCameraShowsEachAnchorOnce) {
    auto above = addObject(0, columns());
    auto camera = scene().createEmptyObject(1, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    auto filmed = addObject(2, columns());
    auto owner = scene().createEmptyObject(3, 0, 99);
    owner->effects.push_back(make(L"フィルタオブジェクト"));
    owner->effects.push_back(make(L"モーションブラー"));
    auto& blur = dynamic_cast<Effect::MotionBlurFilter&>(*owner->effects.back());
    refreshLanes();
    for (const bool afterimage : {false, true}) {
        blur.afterimage.value = afterimage;
        for (const std::int32_t frame : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "残像 " << afterimage << ", frame " << frame);
            const auto items = previewAnchors(frame);
            std::size_t cameras = 0, icons = 0, filmedAnchors = 0, aboveAnchors = 0, repeated = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                cameras += items[i].kind == Anchor::AnchorKind::kCameraView;
                icons += items[i].index == Anchor::kCameraViewIconIndex;
                filmedAnchors += items[i].object == filmed;
                aboveAnchors += items[i].object == above;
                for (std::size_t j = 0; j < i; ++j) repeated += items[j].sameAnchor(items[i]);
            }
            EXPECT_EQ(cameras, 1u);
            EXPECT_EQ(icons, 1u);
            EXPECT_GE(filmedAnchors, 1u) << "the filmed object keeps its anchors";
            EXPECT_GE(aboveAnchors, 1u);
            EXPECT_EQ(repeated, 0u);
        }
    }
}

}  // namespace
