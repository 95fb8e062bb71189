// カメラ制御 through the render service, and its camera maths: a default camera shows its range exactly as
// the frame without it; the field of view against the frame's height, a target on another layer's object,
// the lights that a later camera range of the frame shares; the focal distance, the view along +Z for a
// target at the eye, the target that follows the camera on its own layer, the roll, the lighting pass's corner rays and
// a view straight down are checked on the matrices; rows and a depth blur that a script moves to no number or infinity.

#include <algorithm>
#include <cmath>
#include <limits>

#include "DrawingFixture.h"
#include "effect/Movements.h"
#include "effects/CameraControl.h"
#include "effects/CameraLight.h"
#include "effects/CameraOption.h"
#include "effects/FixedMovement.h"

namespace {

using namespace DrawTest;
using Effect::CameraControl;
using Effect::CameraParameters;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

Media::Float4 project(const Media::Matrix4& m, Media::Float4 p) {
    Media::Float4 q = Media::transformVector4(p, m);
    return {q.x / q.w, q.y / q.w, q.z / q.w, 1};
}

class CameraControlTest : public Drawing {
protected:
    std::shared_ptr<Edit::Object> addCamera(std::int32_t layer) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"カメラ制御"));
        refreshLanes();
        return object;
    }
};

TEST_F(CameraControlTest, AtItsDefaultsTheFrameIsUnchanged) {
    auto camera = addCamera(0);
    auto a = addObject(1, columns());
    setNumber(*a, L"X", -12);
    auto square = addObject(2, checker(6, 6));
    setNumber(*square, L"X", 9);
    setNumber(*square, L"透明度", 50);
    camera->effects[0]->disable = 1;
    const Image without = renderFrame();
    camera->effects[0]->disable = 0;
    ASSERT_TRUE(imagesMatch(
        without,
        placedOver(placedOver(backgroundImage(), columns(), 32 - 12 - 2, 17), checker(6, 6), 32 + 9 - 3, 15, 0.5f),
        kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(), without, kHalfRelative));
}

// A script may move a camera row to any number: no number places and turns the camera as 0 does, an
// infinite roll or field of view is none, and an infinite position is held far out (an infinite or unnumbered row put
// NaN into the matrix, and the whole range vanished from the frame).
TEST_F(CameraControlTest, ARowMovedToNoNumberOrInfinityActsAsTheNearestSoundCamera) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const wchar_t* item;
        double moved;
        double same;  // the value typed into the row that shows the same picture
    } cases[] = {
        {L"傾き", kNaN, 0},
        {L"傾き", kInf, 0},
        {L"傾き", -kInf, 0},
        {L"傾き", 1e300, std::fmod(1e300, 360.0)},
        {L"X", kNaN, 0},
        {L"Y", kNaN, 0},
        {L"Z", kNaN, 0},
        {L"目標X", kNaN, 0},
        {L"目標Y", kNaN, 0},
        {L"目標Z", kNaN, 0},
        {L"X", kInf, 0},
        {L"目標Y", -kInf, 0},
        {L"視野角", kNaN, 0},
        {L"視野角", kInf, 0},
        {L"視野角", 1e300, 0},
        // A script on a layer row gives the target's position itself.
        {L"目標レイヤー", kNaN, 0},
        {L"目標レイヤー", -kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        TearDown();
        SetUp();
        auto camera = addCamera(0);
        auto a = addObject(1, columns());
        setNumber(*a, L"X", -6);
        setNumber(*camera, c.item, c.same, 0);
        const Image same = renderFrame();
        const FilterTest::FixedMovement script(c.moved);
        for (Effect::EffectItem* item : camera->effects[0]->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        const Image got = renderFrame();
        const CameraParameters& p = dynamic_cast<CameraControl&>(*camera->effects[0]).parameters();
        for (float f : {p.eye.x, p.eye.y, p.eye.z, p.target.x, p.target.y, p.target.z, p.tilt, p.focalDistance})
            EXPECT_TRUE(std::isfinite(f));
        // Held far out, an infinite row no longer shows the picture of a typed value.
        if (!std::isinf(c.moved) || std::wstring_view(c.item) == L"傾き" || std::wstring_view(c.item) == L"視野角") {
            EXPECT_TRUE(imagesMatch(got, same, kHalfRelative));
        }
    }
    // A roll past a whole turn is kept as it is: camera scripts read it back.
    TearDown();
    SetUp();
    auto rolled = addCamera(0);
    const FilterTest::FixedMovement script(450);
    for (Effect::EffectItem* item : rolled->effects[0]->items)
        if (item->name == L"傾き") dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
    renderFrame();
    EXPECT_FLOAT_EQ(dynamic_cast<CameraControl&>(*rolled->effects[0]).parameters().tilt, 450);
    // The picture the cases compare with is the range itself, not an empty frame.
    TearDown();
    SetUp();
    addCamera(0);
    setNumber(*addObject(1, columns()), L"X", -6);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 32 - 6 - 2, 17), kHalfRelative));
}

TEST_F(CameraControlTest, TiltRollsThePictureAQuarterTurn) {
    auto camera = addCamera(0);
    setNumber(*camera, L"傾き", 90, 0);
    addObject(1, columns());
    // Scene Y grows downwards, so the roll turns a point on the right of the centre down: the picture
    // turns a quarter clockwise.
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), turnedColumns(), 31, 16), kHalfRelative));
}

TEST_F(CameraControlTest, EveryFrameStartsWithoutTheLightsOfTheLastOne) {
    auto camera = addCamera(0);
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    camera->effects.push_back(make(L"環境光(カメラ制御)"));
    addObject(1, columns());
    for (int frame = 0; frame < 3; ++frame) {
        std::size_t lights = 0, slots = 0;
        render->video().requestRenderingFrame(Render::kTaskOther, scene().id, frame,
                                              [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                  lights = buffer.lightSources.size();
                                                  slots = buffer.shadowMaps.size();
                                              });
        render->video().flush();
        EXPECT_EQ(lights, 2u) << "frame " << frame;
        EXPECT_EQ(slots, 2u) << "frame " << frame;
    }
}

TEST_F(CameraControlTest, AnObjectSetToFaceTheCameraStaysSquareToItFromTheSide) {
    // The camera looks along −X from the right: a plain object is seen edge on, a facing one square.
    auto camera = addCamera(0);
    setNumber(*camera, L"X", 1024, 0);
    setNumber(*camera, L"Z", 0, 0);
    auto facing = addObject(1, checker(8, 6), L"標準描画", {make(L"カメラ制御オプション")});
    dynamic_cast<Effect::CameraOption&>(*facing->effects[2]).orientation.value = Effect::CameraOption::kFaceCamera;
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), checker(8, 6), 28, 15), kHalfRelative));
    dynamic_cast<Effect::CameraOption&>(*facing->effects[2]).orientation.value = 0;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
}

// An object drawn through オフスクリーン描画 keeps facing the camera: the filter draws it into its image
// with the same turn as the frame drawing would, and the output copies that image as it stands. Were the
// facing left out there, adding the filter would leave the object edge on to the side camera.
TEST_F(CameraControlTest, AFacingObjectDrawnOffscreenStillFacesTheCamera) {
    auto camera = addCamera(0);
    setNumber(*camera, L"X", 1024, 0);
    setNumber(*camera, L"Z", 0, 0);
    auto facing =
        addObject(1, checker(8, 6), L"標準描画", {make(L"カメラ制御オプション"), make(L"オフスクリーン描画")});
    dynamic_cast<Effect::CameraOption&>(*facing->effects[2]).orientation.value = Effect::CameraOption::kFaceCamera;
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), checker(8, 6), 28, 15), kHalfRelative));
    dynamic_cast<Effect::CameraOption&>(*facing->effects[2]).orientation.value = 0;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
}

// Facing the camera turns the object square to the viewing direction before its own placement, which
// still applies: through the default camera, which looks along +Z, a facing object keeps its own turn
// and centre and is drawn exactly as a plain one.
TEST_F(CameraControlTest, AnObjectFacingTheCameraKeepsItsOwnTurnAndCentre) {
    addCamera(0);
    auto facing = addObject(1, columns(), L"標準描画", {make(L"カメラ制御オプション")});
    dynamic_cast<Effect::CameraOption&>(*facing->effects[2]).orientation.value = Effect::CameraOption::kFaceCamera;
    setNumber(*facing, L"Z軸回転", 90);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), turnedColumns(), 31, 16), kHalfRelative))
        << "Z軸回転 90 turns it about its centre";
    setNumber(*facing, L"Z軸回転", 0);
    setNumber(*facing, L"中心X", 2);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 28, 17), kHalfRelative))
        << "中心X moves it against its centre";
}

TEST_F(CameraControlTest, BackFacesAreHiddenOnlyWithTheOption) {
    // A square turned half round about Y shows its back to the default camera.
    addCamera(0);
    auto square = addObject(1, uniform(8, 8, {1, 0, 0, 1}), L"標準描画", {make(L"カメラ制御オプション")});
    auto& option = dynamic_cast<Effect::CameraOption&>(*square->effects[2]);
    const Image front = placedOver(backgroundImage(), uniform(8, 8, {1, 0, 0, 1}), 28, 14);
    struct Case {
        const char* name;
        double turn;
        bool cull, shown;
    };
    const Case cases[] = {
        {"front, culled", 0, true, true},
        {"back, culled", 180, true, false},
        {"back, drawn", 180, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setNumber(*square, L"Y軸回転", c.turn);
        option.cullBackFaces.value = c.cull ? 1 : 0;
        EXPECT_TRUE(imagesMatch(renderFrame(), c.shown ? front : backgroundImage(), kHalfRelative));
    }
}

TEST_F(CameraControlTest, AFlatObjectIsLitAsTheSameObjectAtDepthScaleOne) {
    // 並行光源 100 from the camera's side and 環境光 20: a square squashed flat in Z (no inverse of its
    // placement) keeps its normal and takes the same light as at Z scale 100 %.
    auto camera = addCamera(0);
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    dynamic_cast<Effect::CameraLight&>(*camera->effects.back()).brightness.setValue(100, 0);
    camera->effects.push_back(make(L"環境光(カメラ制御)"));
    setNumber(*camera, L"明るさ", 20, 2);
    auto square = addObject(1, uniform(8, 8, {0.5f, 0.5f, 0.5f, 1}), L"標準描画", {make(L"拡大率")});
    setNumber(*square, L"Z", 100, 2);
    const Image deep = renderFrame();
    setNumber(*square, L"Z", 0, 2);
    const Image flat = renderFrame();
    ASSERT_GT(deep.at(32, 18)[0], 0.5f) << "lit beyond the ambient share";
    EXPECT_NEAR(flat.at(32, 18)[0], deep.at(32, 18)[0], 4e-3);
    EXPECT_TRUE(imagesMatch(flat, deep, kHalfRelative));
}

TEST(CameraMaths, FocalDistanceAndViewDirections) {
    EXPECT_FLOAT_EQ(CameraControl::focalDistance(90, 1080), 540);
    EXPECT_FLOAT_EQ(CameraControl::focalDistance(0, 1080), 1024);

    // The default camera shows the plane Z = 0 at pixel size: (100, 50) is clip (100 / 960, −50 / 540).
    const CameraParameters defaults;
    const Media::Float4 p = project(CameraControl::viewProjection(defaults, 1920, 1080), {100, 50, 0, 1});
    EXPECT_NEAR(p.x, 100.0f / 960, 1e-6);
    EXPECT_NEAR(p.y, -50.0f / 540, 1e-6);
    EXPECT_NEAR(p.z, 0.05f, 1e-6);

    struct Case {
        const char* name;
        Media::Float4 eye, target;
        // A point one unit from the eye along the expected direction: in view space at (0, 0, 1).
        Media::Float4 ahead;
    };
    const Case cases[] = {
        {"target equal to the eye looks along +Z", {5, 6, 7, 1}, {5, 6, 7, 1}, {5, 6, 8, 1}},
        {"straight down", {0, -1000, 0, 1}, {0, 0, 0, 1}, {0, -999, 0, 1}},
        {"straight up", {0, 1000, 0, 1}, {0, 0, 0, 1}, {0, 999, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraParameters camera;
        camera.eye = c.eye;
        camera.target = c.target;
        const Media::Matrix4 v = CameraControl::viewMatrix(camera);
        for (const auto& row : v.m)
            for (float f : row) EXPECT_TRUE(std::isfinite(f));
        const Media::Float4 q = Media::transformVector4(c.ahead, v);
        EXPECT_NEAR(q.x, 0, 1e-4);
        EXPECT_NEAR(q.y, 0, 1e-4);
        EXPECT_NEAR(q.z, 1, 1e-4);
        // The matrix keeps its rank: a sideways point stays off the axis.
        const Media::Float4 side = Media::transformVector4({c.ahead.x + 1, c.ahead.y, c.ahead.z + 1, 1}, v);
        EXPECT_GT(std::abs(side.x) + std::abs(side.y), 0.5f);
    }
    // So does one so far out that a float target one unit ahead is the eye again.
    CameraParameters far;
    far.eye = far.target = {0, 0, 1.0e8f, 1};
    const Media::Float4 q = project(CameraControl::viewProjection(far, 1920, 1080), {100, 50, 1.0e8f + 1024, 1});
    EXPECT_NEAR(q.x, 100.0f / 960, 1e-6);
    EXPECT_NEAR(q.y, -50.0f / 540, 1e-6);
    EXPECT_NEAR(q.z, 0.05f, 1e-6);
}

// The lighting pass's rays: from the frame's corners on the focal plane (top left, top right, bottom right,
// bottom left) back to the eye, in world space, worked out by hand for a 1920 x 1080 frame.
TEST(CameraMaths, CornerRaysRunFromTheFrameCornersToTheEye) {
    struct Case {
        const char* name;
        Media::Float4 eye, target;
        float tilt;
        // E − C of each corner before normalising.
        float rays[4][3];
    };
    const Case cases[] = {
        {"default camera",
         {0, 0, -1024, 1},
         {0, 0, 0, 1},
         0,
         {{960, 540, -1024}, {-960, 540, -1024}, {-960, -540, -1024}, {960, -540, -1024}}},
        {"moved without turning",
         {100, -50, -1024, 1},
         {100, -50, 0, 1},
         0,
         {{960, 540, -1024}, {-960, 540, -1024}, {-960, -540, -1024}, {960, -540, -1024}}},
        // The roll turns the corners a quarter about the viewing axis: the frame's top left looks at the scene's
        // lower left.
        {"rolled a quarter turn",
         {0, 0, -1024, 1},
         {0, 0, 0, 1},
         90,
         {{540, -960, -1024}, {540, 960, -1024}, {-540, 960, -1024}, {-540, -960, -1024}}},
        // Looking along −X from the right: the frame's left is −Z, its depth +X.
        {"looking along -X",
         {1024, 0, 0, 1},
         {0, 0, 0, 1},
         0,
         {{1024, 540, 960}, {1024, 540, -960}, {1024, -540, -960}, {1024, -540, 960}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraParameters camera;
        camera.eye = c.eye;
        camera.target = c.target;
        camera.tilt = c.tilt;
        const std::array<float, 12> rays = CameraControl::cornerRays(camera, 1920, 1080);
        for (int i = 0; i < 4; ++i) {
            const float* r = c.rays[i];
            const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rays[i * 3 + k], r[k] / length, 1e-5) << "corner " << i;
        }
    }
}

TEST_F(CameraControlTest, TargetOnTheCamerasOwnLayerMovesWithIt) {
    auto camera = addCamera(0);
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    control.targetLayer.setValue(1, 0);  // the camera's own layer, 1-based
    setNumber(*camera, L"目標Z", 1024, 0);
    setNumber(*camera, L"X", 30, 0);
    addObject(1, columns());
    renderFrame();
    // Eye (30, 0, −1024), target (30, 0, 0): still straight ahead, the picture 30 to the left.
    EXPECT_FLOAT_EQ(control.viewDirection().x, 0);
    EXPECT_FLOAT_EQ(control.viewDirection().z, 1024);
    EXPECT_FLOAT_EQ(control.parameters().target.x, 30);
}

TEST_F(CameraControlTest, FieldOfViewIsTheVerticalAngleOfTheFrameItRendersInto) {
    // 視野角 90 on the 36-pixel-high frame: focal distance 18, so from 18 in front of it the plane Z = 0
    // shows at its pixel size, as without the camera.
    auto camera = addCamera(0);
    setNumber(*camera, L"視野角", 90, 0);
    setNumber(*camera, L"Z", -18, 0);
    addObject(1, columns());
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    EXPECT_FLOAT_EQ(dynamic_cast<CameraControl&>(*camera->effects[0]).parameters().focalDistance, 18);
}

TEST_F(CameraControlTest, TargetLayerAimsTheCameraAtThatLayersObject) {
    auto camera = addCamera(0);
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    control.targetLayer.setValue(2, 0);  // layer 1, 1-based
    setNumber(*camera, L"目標Y", 3, 0);
    auto red = addObject(1, uniform(8, 8, {1, 0, 0, 1}));
    setNumber(*red, L"X", 20);
    setNumber(*red, L"Y", -8);
    const Image frame = renderFrame();
    // The target is the object's position plus the offsets; the object, right of and above the centre
    // without the camera, is seen at the centre.
    EXPECT_FLOAT_EQ(control.parameters().target.x, 20);
    EXPECT_FLOAT_EQ(control.parameters().target.y, -5);
    EXPECT_FLOAT_EQ(control.parameters().target.z, 0);
    for (const auto& [x, y] : {std::pair{32u, 15u}, std::pair{31u, 14u}})
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(frame.at(x, y)[k], (Px{1, 0, 0, 1})[k], 2e-3) << x << "," << y;
    // A layer without an object aims at the scene origin.
    control.targetLayer.setValue(5, 0);
    renderFrame();
    EXPECT_FLOAT_EQ(control.parameters().target.x, 0);
    EXPECT_FLOAT_EQ(control.parameters().target.y, 3);
}

// The target and focus layers each carry X, Y and Z of their own, linked as a group and kept out of the
// camera's rows: 0 in a new camera and in a copy, the found object's position once a frame has aimed it.
TEST_F(CameraControlTest, TheLayerItemsCarryCoordinatesOutsideTheRows) {
    auto camera = addCamera(0);
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    const auto isRow = [&](const Effect::EffectItem* item) {
        return std::find(control.items.begin(), control.items.end(), item) != control.items.end();
    };
    for (const Effect::EffectItemLayerObject* layer : {&control.targetLayer, &control.focusLayer}) {
        SCOPED_TRACE(System::wideToUtf8(layer->name));
        EXPECT_TRUE(isRow(layer));
        EXPECT_EQ(layer->type, Effect::EffectItemNumber::kType);
        EXPECT_EQ(layer->pointValue(0), 0);
        EXPECT_EQ(layer->maximum(), 1000);
        const Effect::EffectItemNumber* axes[] = {&layer->x(), &layer->y(), &layer->z()};
        const wchar_t* names[] = {L"X", L"Y", L"Z"};
        for (int a = 0; a < 3; ++a) {
            const Effect::EffectItemNumber& axis = *axes[a];
            EXPECT_EQ(axis.name, names[a]);
            EXPECT_FALSE(isRow(&axis));
            EXPECT_EQ(axis.type, Effect::EffectItemNumber::kType);
            EXPECT_EQ(axis.values(), std::vector<std::int32_t>{0});
            EXPECT_EQ(axis.scale(), 100);
            EXPECT_EQ(axis.minimum(), -10000000);
            EXPECT_EQ(axis.maximum(), 10000000);
            ASSERT_NE(axis.group, nullptr);
            EXPECT_EQ(axis.group, layer->x().group);
        }
        EXPECT_EQ(layer->x().group->name, L"Group");
        EXPECT_EQ(layer->x().group->linked, 1);
        EXPECT_FALSE(isRow(layer->x().group));
        EXPECT_EQ(layer->x().group->members,
                  (std::vector<Effect::EffectItemNumber*>{const_cast<Effect::EffectItemNumber*>(axes[0]),
                                                          const_cast<Effect::EffectItemNumber*>(axes[1]),
                                                          const_cast<Effect::EffectItemNumber*>(axes[2])}));
    }

    control.targetLayer.setValue(2, 0);  // layer 1, 1-based
    auto red = addObject(1, uniform(8, 8, {1, 0, 0, 1}));
    setNumber(*red, L"X", 20);
    setNumber(*red, L"Y", -8);
    setNumber(*red, L"Z", 5);
    renderFrame();
    EXPECT_EQ(control.targetLayer.x().pointValue(0), 20);
    EXPECT_EQ(control.targetLayer.y().pointValue(0), -8);
    EXPECT_EQ(control.targetLayer.z().pointValue(0), 5);
    // A copy (as undo takes one) is the number item's: the layer, with coordinates of its own from 0.
    const std::unique_ptr<Effect::EffectItem> copy = control.targetLayer.clone();
    const auto& copied = dynamic_cast<const Effect::EffectItemLayerObject&>(*copy);
    EXPECT_EQ(copied.pointValue(0), 2);
    EXPECT_TRUE(copied.equals(control.targetLayer));
    EXPECT_EQ(copied.x().values(), std::vector<std::int32_t>{0});
    EXPECT_EQ(copied.x().group->members.front(), &copied.x());
}

// A script may place the camera and its target object far out, past where hundredths of a pixel fit 32 bits:
// the camera still aims at the object and focuses on its target, showing what it shows of the same scene
// at the origin (the far target and focus were taken as the origin: the camera looked back at it and
// blurred the object).
TEST_F(CameraControlTest, AFarTargetIsAimedAtAndFocusedOn) {
    constexpr double kFar = 25000000;
    auto camera = addCamera(0);
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    control.targetLayer.setValue(2, 0);
    setNumber(*camera, L"深度ぼけ", 1, 0);
    auto red = addObject(1, uniform(8, 8, {1, 0, 0, 1}));
    const Image near = renderFrame();
    ASSERT_GT(near.at(32, 18)[0], 0.99f) << "the square in focus at the centre";
    // The camera 1024 in front of the object, as at the origin.
    const FilterTest::FixedMovement far(kFar), farX(kFar), farZ(-kFar), eyeZ(-kFar - 1024);
    control.x.assignMovement(far);
    control.z.assignMovement(eyeZ);
    for (Effect::EffectItem* item : red->effects[1]->items) {
        if (item->name == L"X") dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(farX);
        if (item->name == L"Z") dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(farZ);
    }
    const Image frame = renderFrame();
    EXPECT_FLOAT_EQ(control.parameters().target.x, kFar);
    EXPECT_FLOAT_EQ(control.parameters().target.z, -kFar);
    EXPECT_TRUE(imagesMatch(frame, near, kHalfRelative));
}

TEST_F(CameraControlTest, ALaterCameraRangeIsLitByTheLightsOfEarlierCamerasOfTheFrame) {
    // The first camera covers layer 1 and carries a 環境光 of 50; the second has no light of its own.
    auto first = addCamera(0);
    dynamic_cast<CameraControl&>(*first->effects[0]).layerRange.value = 1;
    first->effects.push_back(make(L"環境光(カメラ制御)"));
    addObject(1, uniform(8, 8, {0.5f, 1, 0.25f, 1}));
    addCamera(2);
    auto lower = addObject(3, uniform(8, 8, {0.5f, 1, 0.25f, 1}));
    setNumber(*lower, L"Y", 10);
    const Image lit = placedOver(backgroundImage(), uniform(8, 8, {0.25f, 0.5f, 0.125f, 1}), 28, 14);
    EXPECT_TRUE(
        imagesMatch(renderFrame(), placedOver(lit, uniform(8, 8, {0.25f, 0.5f, 0.125f, 1}), 28, 24), kHalfRelative));
}

TEST(CameraMaths, ALightStraightAboveOrBelowTheTargetHasAWholeShadowMatrix) {
    auto camera = std::make_shared<Edit::Object>();
    camera->effects.push_back(std::make_shared<CameraControl>());
    Render::SectionView view = Render::SectionView::initial();
    view.setCameraObject(camera);
    for (const float y : {1.0f, -1.0f}) {
        SCOPED_TRACE(y);
        Render::LightRecord light;
        light.direction[1] = y;
        light.range = light.depth = 20000;
        const Media::Matrix4 m = Render::getLightMatrix(view, light);
        float determinant = 0;
        Media::invertMatrix(m, &determinant);
        for (const auto& row : m.m)
            for (float f : row) EXPECT_TRUE(std::isfinite(f));
        EXPECT_NE(determinant, 0);
    }
}

TEST(CameraLightRecord, ItemsGiveTheRecord) {
    const std::array<float, 4> white = {1, 1, 1, 1};
    struct Case {
        const char* name;
        float latitude, longitude, tilt, brightness;
        bool shadow;
        std::int32_t kind;
        float direction[3], colour, flat;
    };
    // The direction points from a surface towards the light; scene Y grows downwards. The turn about X comes
    // before the turn about Y and the tilt about Z.
    const Case cases[] = {
        {"defaults", 0, 0, 0, 50, true, 2, {0, 0, -1}, 0.5f, 0.5f},
        {"明るさ 200", 0, 0, 0, 200, true, 2, {0, 0, -1}, 2, 0},
        {"no shadow", 0, 0, 0, 100, false, 1, {0, 0, -1}, 1, 0},
        {"from straight above", 90, 0, 0, 50, true, 2, {0, -1, 0}, 0.5f, 0.5f},
        {"from the right", 0, 90, 0, 50, true, 2, {1, 0, 0}, 0.5f, 0.5f},
        {"from above, then turned about Y", 90, 90, 0, 50, true, 2, {0, -1, 0}, 0.5f, 0.5f},
        {"from above, tilted", 90, 0, 90, 50, true, 2, {1, 0, 0}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Media::LightSource r =
            Effect::CameraLight::makeRecord(c.latitude, c.longitude, c.tilt, c.brightness, white, c.shadow, 20000);
        EXPECT_EQ(r.type, c.kind);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.pos[i], c.direction[i], 1e-6) << i;
        EXPECT_FLOAT_EQ(r.col[0], c.colour);
        EXPECT_FLOAT_EQ(r.col[3], c.flat);
        EXPECT_FLOAT_EQ(r.range, 20000);
        EXPECT_FLOAT_EQ(r.depth, 20000);
    }
}

}  // namespace

// The depth-tested drawing under the camera against the frame drawn without it: the default camera shows
// the scene as the screen projection does, so a scene drawn in the right order without the camera is the
// picture the depth test must give whatever order the objects are walked in.
class CameraDepthTest : public CameraControlTest {
protected:
    std::shared_ptr<Edit::Object> camera;
    void SetUp() override {
        CameraControlTest::SetUp();
        camera = addCamera(0);
    }
    Image withoutCamera() {
        camera->effects[0]->disable = 1;
        Image image = renderFrame();
        camera->effects[0]->disable = 0;
        return image;
    }
    // Stripes of four texels far behind the focus (two pixels wide at the far plane's half size), and a
    // checker on the focus plane beside them.
    void addFocusAndFarPlanes() {
        auto far = addObject(1, picture(40, 30, [](std::uint32_t x, std::uint32_t) {
                                 return (x / 4) % 2 ? Px{1, 1, 1, 1} : Px{0, 0, 0, 1};
                             }));
        setNumber(*far, L"Z", 1024);
        setNumber(*far, L"X", 16);
        auto sharp = addObject(2, checker(16, 16));
        setNumber(*sharp, L"X", -16);
    }
};

TEST_F(CameraDepthTest, TheNearerObjectHidesTheFartherWhicheverIsWalkedFirst) {
    // Centred objects: the camera and the screen projection place them alike at any depth.
    auto nearer = addObject(1, uniform(12, 12, {1, 0, 0, 1}));
    setNumber(*nearer, L"Z", -100);
    auto farther = addObject(2, uniform(20, 20, {0, 0, 1, 1}));
    setNumber(*farther, L"Z", 200);
    const Image nearWalkedFirst = renderFrame();
    scene().setObjectLayer(nearer, 3);
    scene().setObjectLayer(farther, 1);
    refreshLanes();
    const Image nearWalkedLast = renderFrame();
    EXPECT_TRUE(imagesMatch(nearWalkedFirst, nearWalkedLast, kHalfRelative));
    // The near square (13.3 pixels across) in the middle of the far one's rim (16.7 pixels).
    struct Probe {
        std::uint32_t x, y;
        Px colour;
    };
    for (const Probe& p : {Probe{32, 18, {1, 0, 0, 1}}, Probe{24, 18, {0, 0, 1, 1}}, Probe{32, 10, {0, 0, 1, 1}}})
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(nearWalkedFirst.at(p.x, p.y)[k], p.colour[k], 2e-3) << p.x << "," << p.y;
}

TEST_F(CameraDepthTest, ASecondSurfaceAtTheSameDepthIsBlendedByHalfItsCoverage) {
    addObject(1, uniform(8, 8, {1, 0, 0, 1}));
    addObject(2, uniform(8, 8, {0, 0, 1, 1}));
    const Px mixed = over(times({0, 0, 1, 1}, 0.5f), {1, 0, 0, 1});
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(8, 8, mixed), 28, 14), kHalfRelative));
}

TEST_F(CameraDepthTest, ASemiTransparentObjectShowsInFrontOfAnOpaqueOneAndLeavesNoTraceBehindIt) {
    addObject(1, uniform(12, 12, {1, 0, 0, 1}));
    auto glass = addObject(2, uniform(16, 16, {0, 0, 1, 1}));
    setNumber(*glass, L"透明度", 50);
    struct Case {
        const char* name;
        float glassZ;
        bool visible;
    };
    for (const Case& c : {Case{"in front", -100, true}, Case{"behind", 100, false}}) {
        SCOPED_TRACE(c.name);
        setNumber(*glass, L"Z", c.glassZ);
        const Image drawn = renderFrame();
        // Without the camera the glass is drawn over the opaque object; behind it only its uncovered part shows.
        const Image painted = withoutCamera();
        if (c.visible) {
            EXPECT_TRUE(imagesMatch(drawn, painted, kHalfRelative));
            continue;
        }
        EXPECT_FALSE(imagesMatch(drawn, painted, kHalfRelative));
        const float* centre = drawn.at(32, 18);
        EXPECT_NEAR(centre[0], 1, 2e-3);
        EXPECT_NEAR(centre[2], 0, 2e-3);
    }
}

// Glass whose own image is semi-transparent is drawn in depth order: the far glass before the opaque object
// in front of it, and a near glass after both. The opaque surface clears the transparent layer where it is
// nearer, so the near glass lies over it alone and nothing of the far glass shows there.
TEST_F(CameraDepthTest, GlassDrawnBeforeANearerOpaqueObjectLeavesNoTraceBehindIt) {
    auto opaque = addObject(1, uniform(12, 12, {1, 0, 0, 1}));
    setNumber(*opaque, L"Z", -100);
    auto farGlass = addObject(2, uniform(32, 32, {0, 0, 0.5f, 0.5f}));
    setNumber(*farGlass, L"Z", 100);
    auto nearGlass = addObject(3, uniform(4, 4, {0, 0.5f, 0, 0.5f}));
    setNumber(*nearGlass, L"Z", -200);
    const Image drawn = renderFrame();
    const Px expected = over({0, 0.5f, 0, 0.5f}, {1, 0, 0, 1});
    const float* centre = drawn.at(32, 18);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(centre[k], expected[k], 4e-3) << "channel " << k;
    // Beside the opaque object the far glass still shows over the background.
    const float* beside = drawn.at(32, 5);
    EXPECT_NEAR(beside[2], 0.5f + background[2] * 0.5f, 4e-3);
}

// A blend mode under the camera reads what is already in the frame: 加算 in front of an opaque object
// adds to it as it does without the camera, and behind it leaves it as it was.
TEST_F(CameraDepthTest, ABlendModeAddsToTheFrameInFrontAndIsHiddenBehind) {
    addObject(1, uniform(12, 12, {0.5f, 0, 0, 1}));
    auto added = addObject(2, uniform(6, 6, {0.25f, 0.5f, 0, 1}));
    setBlend(*added, 1);
    setNumber(*added, L"Z", -100);
    const Image inFront = renderFrame();
    EXPECT_TRUE(imagesMatch(inFront, withoutCamera(), kHalfRelative));
    const float* centre = inFront.at(32, 18);
    EXPECT_NEAR(centre[0], 0.75f, 4e-3);
    EXPECT_NEAR(centre[1], 0.5f, 4e-3);
    setNumber(*added, L"Z", 100);
    const Image behind = renderFrame();
    const float* hidden = behind.at(32, 18);
    EXPECT_NEAR(hidden[0], 0.5f, 4e-3);
    EXPECT_NEAR(hidden[1], 0, 4e-3);
}

TEST_F(CameraDepthTest, FramesWithoutACameraMakeNoAuxiliaryBufferOrShadowMap) {
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    addObject(1, uniform(8, 8, {1, 0, 0, 1}));
    struct Seen {
        bool depth = false, normal = false, shadow = false;
    };
    const auto look = [&] {
        Seen seen;
        render->video().requestRenderingFrame(Render::kTaskOther, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                  seen.depth = buffer.depthBuffer != nullptr;
                                                  seen.normal = buffer.normalBuffer != nullptr;
                                                  seen.shadow = !buffer.shadowMaps.empty() && buffer.shadowMaps[0];
                                              });
        render->video().flush();
        return seen;
    };
    const Seen with = look();
    EXPECT_TRUE(with.depth);
    EXPECT_TRUE(with.normal);
    EXPECT_TRUE(with.shadow);
    camera->effects[0]->disable = 1;
    const Seen without = look();
    EXPECT_FALSE(without.depth);
    EXPECT_FALSE(without.normal);
    EXPECT_FALSE(without.shadow);
}

// 深度ぼけ: the plane at the focus stays sharp, a plane far behind it is blurred.
TEST_F(CameraDepthTest, DepthBlurLeavesTheFocusPlaneSharpAndBlursAFarPlane) {
    addFocusAndFarPlanes();
    const Image plain = renderFrame();
    setNumber(*camera, L"深度ぼけ", 5, 0);
    const Image blurred = renderFrame();
    // The focus plane's inside (its edge takes taps of the blurred plane beside it) is unchanged.
    for (std::uint32_t y = 12; y < 24; ++y)
        for (std::uint32_t x = 10; x < 22; ++x)
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(blurred.at(x, y)[k], plain.at(x, y)[k], 2e-3) << x << "," << y;
    // The far checker of single pixels averages towards its mean.
    float sharpContrast = 0, blurredContrast = 0;
    for (std::uint32_t x = 34; x < 46; ++x) {
        sharpContrast += std::abs(plain.at(x, 18)[0] - plain.at(x + 1, 18)[0]);
        blurredContrast += std::abs(blurred.at(x, 18)[0] - blurred.at(x + 1, 18)[0]);
        EXPECT_TRUE(std::isfinite(blurred.at(x, 18)[0]));
    }
    EXPECT_GT(sharpContrast, 2.0f);
    EXPECT_LT(blurredContrast, sharpContrast * 0.5f);
}

// 焦点レイヤー focuses on the object its layer shows: on the far plane's layer the far plane is sharp and
// the plane at the target blurred; a hidden layer, or one past the last, focuses where no layer does.
TEST_F(CameraDepthTest, FocusLayerFocusesOnItsLayersObjectAndElseOnTheTarget) {
    addFocusAndFarPlanes();
    setNumber(*camera, L"深度ぼけ", 5, 0);
    const auto contrast = [](const Image& image, std::uint32_t from, std::uint32_t to) {
        float sum = 0;
        for (std::uint32_t x = from; x < to; ++x) sum += std::abs(image.at(x, 18)[0] - image.at(x + 1, 18)[0]);
        return sum;
    };
    const Image noLayer = renderFrame();
    auto& focus = dynamic_cast<CameraControl&>(*camera->effects[0]).focusLayer;
    focus.setValue(2, 0);  // the far plane's layer, 1-based
    const Image onFar = renderFrame();
    EXPECT_GT(contrast(onFar, 34, 46), 5.0f) << "the far stripes are sharp";
    EXPECT_LT(contrast(onFar, 10, 22), 1.0f) << "the checker at the target is blurred";
    focus.setValue(900, 0);
    EXPECT_TRUE(imagesMatch(renderFrame(), noLayer, kHalfRelative)) << "past the last layer";
    focus.setValue(2, 0);
    scene().getLayerLane(1).layer->hide = 1;
    EXPECT_GT(contrast(renderFrame(), 10, 22), 10.0f) << "a hidden layer: the checker at the target stays sharp";
}

namespace {

// A script may move 深度ぼけ to any number: none is no blur, and an infinite one blurs as the largest typed
// level does, leaving the focus plane sharp (infinity times the focus plane's zero distance made it NaN);
// a focus row moved to no number kept the focus plane from being sharp.
TEST_F(CameraDepthTest, ADepthBlurMovedToNoNumberOrInfinityBlursAsTheNearestSoundLevel) {
    addFocusAndFarPlanes();
    const Image plain = renderFrame();
    setNumber(*camera, L"深度ぼけ", 20, 0);
    const Image most = renderFrame();
    auto& level = dynamic_cast<CameraControl&>(*camera->effects[0]).depthBlur;
    const struct {
        double moved;
        const Image& same;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), plain},
        {std::numeric_limits<double>::infinity(), most},
        {1e300, most},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved);
        level.assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.same, kHalfRelative));
    }
    // A script on 焦点レイヤー gives the focus point itself: with no number the focus lies where it does for
    // no layer (the target, at the origin here), and an infinite one far out; the blur stays a number.
    level.assignMovement(Effect::Movements::noMove());
    setNumber(*camera, L"深度ぼけ", 5, 0);
    const Image five = renderFrame();
    auto& focus = dynamic_cast<CameraControl&>(*camera->effects[0]).focusLayer;
    for (double moved : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(moved);
        const FilterTest::FixedMovement script(moved);
        focus.assignMovement(script);
        const Image got = renderFrame();
        if (std::isnan(moved)) {
            EXPECT_TRUE(imagesMatch(got, five, kHalfRelative));
        }
        for (std::uint32_t y = 0; y < got.height; ++y)
            for (std::uint32_t x = 0; x < got.width; ++x)
                for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(got.at(x, y)[k])) << x << "," << y;
    }
}

}  // namespace
