/*
 * Checks how a render section walks one object and the filter objects listed with it, and how the
 * view it carries turns into matrices. The section tests build a small scene, refresh its layer
 * lanes, make an object current and collect the filter objects before they start a pass; a pass
 * depends on that order. Recording effects write name and action into a shared log, so most passes
 * are judged by the exact sequence of calls. The matrix tests need no such walk: they fill a view
 * by hand, attach objects whose fake effects return simple known matrices, and compare products or
 * transformed points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestEffects.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "media/RenderBuffer.h"
#include "render/ControlMatrices.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace {

using Render::RenderSection;
using Render::SectionView;
using namespace RenderTest;

// GoogleTest calls SetUp after main has started the run and before the first test, so the tests
// here find the device ready without asking for it themselves.
class GpuEnvironment : public ::testing::Environment {
public:
    void SetUp() override { gpu(); }
};
// The static initialiser registers the environment before the tests are run. GoogleTest takes
// ownership of it, so it must not be deleted here.
const auto* const kGpu = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

// The section borders are offsets from the object's start, while position runs over the whole
// object. The object spans 100 to 150 with borders at 110 and 120: frame 125 is 5 into the last
// section, whose length is 150 - 120 = 30, and its position is 25 / 50 = 0.5.
TEST(RenderSectionTest, SectionTimeFollowsTheObjectsSections) {
    Edit::Scene scene(1, 0);
    auto object = scene.createEmptyObject(0, 100, 150);
    object->sections = {10, 20};
    struct Case {
        std::int32_t frame;
        std::int32_t index;
        double time;
        std::int32_t length;
        double position;
    };
    // The first row shows the two scales side by side: frame 105 is 5 of 10 frames into its
    // section but only 5 / 50 = 0.1 into the object. The last row pins the end frame, which stays
    // in section 2 with time equal to length instead of opening a fourth section.
    for (const Case& c : {Case{105, 0, 5, 10, 0.1}, Case{125, 2, 5, 30, 0.5}, Case{150, 2, 30, 30, 1.0}}) {
        Render::SectionTime t;
        RenderSection::setObjectTime(t, *object, c.frame, c.frame);
        EXPECT_EQ(t.index, c.index) << c.frame;
        EXPECT_EQ(t.count, 3u);
        EXPECT_DOUBLE_EQ(t.time, c.time) << c.frame;
        EXPECT_EQ(t.length, c.length) << c.frame;
        EXPECT_DOUBLE_EQ(t.position, c.position) << c.frame;
    }
    // Start and end are the same frame here, so end minus start is 0. The length must still be 1
    // and the position 0, not the result of 0 / 0.
    auto single = scene.createEmptyObject(1, 7, 7);
    Render::SectionTime t;
    RenderSection::setObjectTime(t, *single, 7, 7.0);
    EXPECT_EQ(t.length, 1);
    EXPECT_DOUBLE_EQ(t.position, 0.0);
}

// Pins the defaults a fresh section starts with, then what copying and moving do: a copy shares
// the filter list and the objects but has its own flags, and a move leaves its source without
// objects.
TEST(RenderSectionTest, NewSectionAndCopiesShareWhatTheyShouldShare) {
    RenderSection section;
    EXPECT_EQ(section.count, 1);
    // Flags that are each 0 or 1 are checked as a sum: 4 means all four are on, and the 0 below
    // means all of those are off.
    EXPECT_EQ(section.cameraPass + section.snapSource + section.snapTarget + section.clippingIcon, 4);
    EXPECT_EQ(section.fixedSize + section.noResize + section.screenAligned + section.anchorsDone +
                  section.fixedPosition + section.extendedColor + section.reRender,
              0);
    EXPECT_FLOAT_EQ(section.view.values[SectionView::kScaleX], 1.0f);
    EXPECT_FLOAT_EQ(section.view.values[SectionView::kQuaternionW], 1.0f);
    EXPECT_FLOAT_EQ(section.view.values[SectionView::kAlpha], 1.0f);
    EXPECT_FLOAT_EQ(section.view.values[SectionView::kShininess], 0.7f);

    Edit::Scene scene(1, 0);
    auto object = scene.createEmptyObject(0, 0, 9);
    section.setCurrentObject(object);
    // The list has one entry, the object itself; 1 is the element count.
    section.filterObjects = std::make_shared<RenderSection::ObjectList>(1, object);
    section.view.setGroupObject(object);
    RenderSection copy = section;
    EXPECT_EQ(copy.filterObjects, section.filterObjects) << "the list is shared";
    EXPECT_EQ(copy.view.groupObject(), object);
    copy.fixedSize = 1;
    EXPECT_EQ(section.fixedSize, 0) << "flags are the copy's own";
    RenderSection moved = std::move(copy);
    // Reading the moved-from section is deliberate. Both object references must be empty, which
    // shows that they were moved and not copied.
    EXPECT_FALSE(copy.currentObject);
    EXPECT_FALSE(copy.view.groupObject());
    EXPECT_EQ(moved.currentObject, object);
}

// The list starts with the current object and goes on through the filter objects on higher layer
// numbers. The empty layer 3 is passed over, so f4 is listed, but a normal object there ends the
// search before f4.
TEST(RenderSectionTest, FilterObjectsAreTheFiltersDirectlyBelow) {
    Calls calls;
    for (bool normalOnThree : {false, true}) {
        Edit::Scene scene(1, 0);
        auto top = addDrawnObject(scene, calls, "top", 1, 0, 10);
        auto f2 = addFilterObject(scene, calls, "f2", 2, 0, 10);
        if (normalOnThree) addDrawnObject(scene, calls, "n3", 3, 0, 10);
        auto f4 = addFilterObject(scene, calls, "f4", 4, 0, 10);
        auto audioFilter = addFilterObject(scene, calls, "a5", 5, 0, 10);
        // Only the media differs from the other filter objects, so a5 is left out of the video
        // list for that reason alone.
        audioFilter->effects[0]->media = Effect::EffectBase::kAudio;
        scene.updateLayerLanes();
        RenderSection section;
        section.scene = &scene;
        section.setLayer(1);
        section.frame = 5;
        section.setCurrentObject(top);
        section.collectFilterObjects(RenderSection::kVideo);
        std::vector<std::shared_ptr<Edit::Object>> expected = {top, f2};
        if (!normalOnThree) expected.push_back(f4);
        EXPECT_EQ(*section.filterObjects, expected) << normalOnThree;

        // The same section collects again, so the old list has to be replaced and not extended.
        section.filterObjectMode = 1;
        section.collectFilterObjects(RenderSection::kVideo);
        EXPECT_EQ(section.filterObjects->size(), 1u) << "filter-object mode lists only the object";
    }
}

// A filter pass takes ownership of the image and hands back the result, or null once a filter
// returns none. The object's own filters run before those of the listed filter objects, and
// disabled ones are skipped.
TEST(RenderSectionTest, FilterChainRunsInOrderAndStopsWithoutAnImage) {
    Calls calls;
    Edit::Scene scene(1, 0);
    auto top = addDrawnObject(scene, calls, "top", 0, 0, 10);
    auto own = addEffect(*top, calls, "own", Effect::EffectBase::kFilter);
    auto disabled = addEffect(*top, calls, "off", Effect::EffectBase::kFilter);
    disabled->disable = 1;
    auto below = addFilterObject(scene, calls, "below", 1, 0, 10);
    scene.updateLayerLanes();
    RenderSection section;
    section.scene = &scene;
    section.frame = 3;
    section.setCurrentObject(top);
    // The list has to exist before the pass, since it is what leads from the top object to the
    // filter object on layer 1.
    section.collectFilterObjects(RenderSection::kVideo);

    auto image = section.filterVideo(std::make_unique<Media::ResourceBuffer>(4u, 2u));
    EXPECT_TRUE(image);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"own:filter", "below:filter"}));
    EXPECT_EQ(section.currentObject, top) << "the entry object is current again";

    calls.take();
    // The second argument names the effect to resume behind. With own given, only the filter of
    // the object below is left to run.
    section.filterVideo(std::make_unique<Media::ResourceBuffer>(4u, 2u), own.get());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"below:filter"})) << "starts after the given effect";

    calls.take();
    own->passImage = false;
    // The first filter returns nothing, so the one on the layer below must not run with a null
    // image.
    EXPECT_FALSE(section.filterVideo(std::make_unique<Media::ResourceBuffer>(4u, 2u)));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"own:filter"})) << "no image ends the chain";

    calls.take();
    own->passImage = true;
    // The filters would pass an image on again here, so the empty log comes from the missing input
    // alone.
    EXPECT_FALSE(section.filterVideo(nullptr));
    EXPECT_TRUE(calls.log.empty()) << "without an image no filter is handed one";
    EXPECT_EQ(section.currentObject, top);
}

// One object is drawn in a fixed order: input, filters, output, then the anchors of filter and
// output, made for the 4 x 2 image. The caller's previous image is replaced by the final one,
// emptied when a filter ends the chain, and left alone when the input makes no image.
TEST(RenderSectionTest, ObjectTaskDrawsKeepsThePreviousImageAndMakesAnchors) {
    Calls calls;
    Edit::Scene scene(1, 0);
    auto top = addDrawnObject(scene, calls, "top", 0, 0, 10);
    auto filter = addEffect(*top, calls, "fx", Effect::EffectBase::kFilter);
    scene.updateLayerLanes();
    Media::RenderBuffer target;
    int anchorsTarget = 0;
    RenderSection section;
    section.scene = &scene;
    section.view.target = &target;
    // No anchor list exists behind this pointer. It only has to be non-null to turn anchors on, so
    // the recording effects must never read through it.
    section.anchorList = reinterpret_cast<Anchor::AnchorList*>(&anchorsTarget);
    section.setCurrentObject(top);
    section.collectFilterObjects(RenderSection::kVideo);

    // At 1 x 1 the old image differs from the 4 x 2 one the input makes, so the width checked
    // below tells which of them is held.
    std::unique_ptr<Media::ResourceBuffer> previous = std::make_unique<Media::ResourceBuffer>(1u, 1u);
    section.renderObject(previous);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"top:input", "fx:filter", "top.out:output", "fx:anchor4x2",
                                                   "top.out:anchor4x2"}));
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->width, 4u) << "the object's final image is kept";

    // A filter that ends the chain leaves no previous image; an input without an image keeps it.
    calls.take();
    filter->passImage = false;
    section.renderObject(previous);
    EXPECT_FALSE(previous);
    previous = std::make_unique<Media::ResourceBuffer>(1u, 1u);
    // The filter still returns no image at this point. Had the chain been run, the previous image
    // would have been emptied as it was just before, so keeping it proves that the object was left
    // right after its input.
    std::static_pointer_cast<RecordingEffect>(top->effects[0])->makeImage = false;
    section.renderObject(previous);
    EXPECT_TRUE(previous);
}

// Covers two entry points: output, which must refuse a partial filter object, and filtering for
// one of several copies, which changes the section only for the length of the call.
TEST(RenderSectionTest, OutputAndFilterBufferRules) {
    Calls calls;
    Edit::Scene scene(1, 0);
    auto part = scene.createEmptyObject(0, 0, 10);
    addEffect(*part, calls, "part", Effect::EffectBase::kControl, Effect::EffectBase::kVideo, L"部分フィルタ");
    // The object does have an output effect, so the empty log below is not merely the result of
    // having nothing to call.
    addEffect(*part, calls, "part.out", Effect::EffectBase::kOutput);
    scene.updateLayerLanes();
    Media::RenderBuffer target;
    RenderSection section;
    section.scene = &scene;
    section.setCurrentObject(part);
    section.collectFilterObjects(RenderSection::kVideo);
    section.outputVideo(target, std::make_unique<Media::ResourceBuffer>(2u, 2u));
    EXPECT_TRUE(calls.log.empty()) << "a partial filter object is never drawn by its output";

    auto drawn = addDrawnObject(scene, calls, "d", 1, 0, 10);
    addEffect(*drawn, calls, "fx", Effect::EffectBase::kFilter);
    scene.updateLayerLanes();
    int anchors = 0;
    RenderSection copy;
    copy.scene = &scene;
    copy.setLayer(1);
    copy.anchorList = reinterpret_cast<Anchor::AnchorList*>(&anchors);
    copy.setCurrentObject(drawn);
    copy.collectFilterObjects(RenderSection::kVideo);
    // The index counts from 0, so 1 is the second copy. Anchors for it would repeat those of the
    // first.
    copy.individualIndex = 1;
    copy.fixedSize = 1;
    // The parent is handed in for this call only. The fixed size flag has to reach it, although
    // the section's own parent pointer is back to null afterwards.
    RenderSection parent;
    copy.filterBuffer(std::make_unique<Media::ResourceBuffer>(2u, 2u), nullptr, &parent);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"fx:filter"})) << "the second copy makes no anchors";
    EXPECT_EQ(copy.anchorList, reinterpret_cast<Anchor::AnchorList*>(&anchors)) << "the anchor list is restored";
    EXPECT_EQ(copy.parent, nullptr) << "the parent is restored";
    EXPECT_EQ(parent.fixedSize, 1) << "fixed size passes to the parent";
}

// The placement comes from the drawn object's output, also while a filter object below it is current (it is
// asked with the drawn object current, and the filter object is current again afterwards); a control
// object gives its own; without a list there is no drawn object to ask.
TEST(RenderSectionTest, OutputViewComesFromTheDrawnObjectOrTheControl) {
    Calls calls;
    Edit::Scene scene(1, 0);
    auto top = addDrawnObject(scene, calls, "top", 0, 0, 10);
    auto below = addFilterObject(scene, calls, "below", 1, 0, 10);
    auto control = scene.createEmptyObject(2, 0, 10);
    auto controlEffect = addEffect(*control, calls, "ctl", Effect::EffectBase::kControl);
    scene.updateLayerLanes();
    // A drawn object holds its input at index 0 and its output at index 1.
    auto output = std::static_pointer_cast<RecordingEffect>(top->effects[1]);
    // The two positions differ, 7 and 3, so the value found in the view tells which effect filled
    // it.
    output->viewX = 7;
    controlEffect->viewX = 3;
    std::shared_ptr<Edit::Object> currentInCall;
    // Records the current object during the call, since the section has changed it back by the
    // time the test can look.
    output->onCall = [&](RenderSection& s) { currentInCall = s.currentObject; };

    RenderSection section;
    section.scene = &scene;
    section.setCurrentObject(top);
    section.collectFilterObjects(RenderSection::kVideo);
    ASSERT_EQ(section.filterObjects->size(), 2u);
    // First the drawn object is current, then the filter object from its list. Both rounds must
    // ask the same output and get 7.
    for (const auto& current : {top, below}) {
        section.setCurrentObject(current);
        Effect::OutputView view = SectionView::initial();
        section.getOutputView(view);
        EXPECT_EQ(calls.take(), (std::vector<std::string>{"top.out:view"}));
        EXPECT_FLOAT_EQ(view.values[Effect::OutputView::kPositionX], 7.0f);
        EXPECT_EQ(currentInCall, top);
        EXPECT_EQ(section.currentObject, current) << "the object current on entry is current again";
    }

    // The control object is not in the list, which still holds top and below, and yet it is asked
    // itself and not the drawn object.
    section.setCurrentObject(control);
    Effect::OutputView view = SectionView::initial();
    section.getOutputView(view);
    EXPECT_EQ(calls.take(), (std::vector<std::string>{"ctl:view"}));
    EXPECT_FLOAT_EQ(view.values[Effect::OutputView::kPositionX], 3.0f);

    section.setCurrentObject(top);
    // Dropping the list makes the lookup throw, and the empty log shows that this happens before
    // any effect is asked.
    section.filterObjects.reset();
    EXPECT_THROW(section.getOutputView(view), std::exception);
    EXPECT_TRUE(calls.take().empty());
}

// Uses one list for three passes over its filters, to show what each pass selects: anchors by
// exact media, controls by being enabled, options by a particular effect that is enabled.
TEST(RenderSectionTest, ListedObjectsLendOptionsMediaAnchorsAndControls) {
    Calls calls;
    Edit::Scene scene(1, 0);
    auto top = addDrawnObject(scene, calls, "top", 0, 0, 10);
    addEffect(*top, calls, "own", Effect::EffectBase::kFilter);
    auto below = addFilterObject(scene, calls, "lf", 1, 0, 10);
    // This is the only effect given media 4, the value the anchor pass asks for below, so it alone
    // may answer.
    addEffect(*below, calls, "light", Effect::EffectBase::kFilter, 4);
    auto extended =
        addEffect(*below, calls, "ext", Effect::EffectBase::kFilter, Effect::EffectBase::kVideo, L"拡張色設定");
    extended->objectOption = 1;
    auto off = addEffect(*below, calls, "off", Effect::EffectBase::kFilter);
    off->disable = 1;
    scene.updateLayerLanes();
    RenderSection section;
    section.scene = &scene;
    section.setCurrentObject(top);
    section.collectFilterObjects(RenderSection::kVideo);
    ASSERT_EQ(section.filterObjects->size(), 2u);

    // The image is 8 wide and 6 high, which comes back in the log as 8x6.
    section.collectMediaAnchors(4, 8, 6);
    EXPECT_TRUE(calls.take().empty()) << "no anchor list, no anchors";
    int anchors = 0;
    section.anchorList = reinterpret_cast<Anchor::AnchorList*>(&anchors);
    section.collectMediaAnchors(4, 8, 6);
    EXPECT_EQ(calls.take(), (std::vector<std::string>{"light:anchor8x6"})) << "only filters of exactly that media";

    // Top's own filter comes before those of the listed object, and the input and output of top
    // are not called.
    section.controlVideoFilters();
    EXPECT_EQ(calls.take(), (std::vector<std::string>{"own:control", "lf:control", "light:control", "ext:control"}))
        << "every enabled filter of any media";
    EXPECT_EQ(section.currentObject, top);

    section.collectObjectOptions();
    EXPECT_EQ(section.extendedColor, 1) << "a filter object's extended colour effect switches it on";
    extended->disable = 1;
    // A fresh section is needed because the flag is already 1 in the first one. It borrows the
    // same list, so only the disabled effect differs.
    RenderSection fresh;
    fresh.filterObjects = section.filterObjects;
    fresh.collectObjectOptions();
    EXPECT_EQ(fresh.extendedColor, 0) << "a disabled one does not";
}

// A layer's pixel offset becomes a translation in clip space, where the picture is 2 units wide
// and high and y points up.
TEST(RenderSectionTest, LayerOffsetBecomesAClipSpaceTranslation) {
    Edit::Scene scene(1, 0);
    scene.createEmptyObject(2, 0, 1);
    scene.updateLayerLanes();
    scene.findLayerLane(2)->layer->x = 96;
    scene.findLayerLane(2)->layer->y = -54;
    RenderSection section;
    section.scene = &scene;
    section.setLayer(2);
    section.setLayerMatrix();
    ASSERT_TRUE(section.view.layerMatrix());
    // The expected values match a 1920 x 1080 picture: 2 * 96 / 1920 = 0.1, and -2 * -54 / 1080 =
    // 0.1 with the sign of y turned. The translation sits in the last row because points are row
    // vectors.
    EXPECT_FLOAT_EQ(section.view.layerMatrix()->matrix.m[3][0], 0.1f);
    EXPECT_FLOAT_EQ(section.view.layerMatrix()->matrix.m[3][1], 0.1f);
    // The section still holds the matrix from layer 2, so setting it again has to clear the old
    // one and not just skip the work.
    section.setLayer(0);
    section.setLayerMatrix();
    EXPECT_FALSE(section.view.layerMatrix()) << "no offset, no matrix";
    section.setLayer(40);
    section.setLayerMatrix();
    EXPECT_FALSE(section.view.layerMatrix()) << "a layer beyond the lanes has no offset";
}

// ---- View matrices ----

Media::Float4 apply(const Media::Matrix4& m, float x, float y, float z) {
    // The point gets w = 1, so translations act on it. The result is not divided by w; callers
    // that want screen coordinates do that themselves.
    return Media::transformVector4({x, y, z, 1}, m);
}

// Serves as camera and as group alike: which of its matrices is used depends on the slot of the
// view its object is put in. The three matrices differ, so a mix-up shows in the product.
class FakeControl : public Effect::EffectBase, public Render::CameraMatrices, public Render::GroupMatrices {
public:
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    const Media::Matrix4& cameraViewProjection() const override { return v; }
    std::array<float, 3> cameraTargetPoint() const override { return target; }
    const Media::Matrix4& groupPlacement() const override { return ga; }
    const Media::Matrix4& groupProjection() const override { return gb; }
    std::int32_t enclosingGroupLayer() const override { return -1; }
    void setEnclosingGroupLayer(std::int32_t) override {}
    Media::Matrix4 v = Media::Matrix4::scaling(3, 3, 3);
    Media::Matrix4 ga = Media::Matrix4::translation(5, 0, 0);
    Media::Matrix4 gb = Media::Matrix4::scaling(2, 2, 2);
    std::array<float, 3> target = {0, 0, 0};
};

std::shared_ptr<Edit::Object> controlObject(Edit::Scene& scene, int layer) {
    auto object = scene.createEmptyObject(layer, 0, 10);
    // The fake must stay the first effect, because the tests cast effect 0 back to read its
    // matrices.
    object->effects.push_back(std::make_shared<FakeControl>());
    return object;
}

// Compares element by element with a tolerance of 1e-5, as the products are rounded in float, and
// names the row and column that differ.
void expectMatrix(const Media::Matrix4& a, const Media::Matrix4& b, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

// The viewer stands 1024 units before the z = 0 plane, where one unit covers one pixel. For a 1920
// x 1080 target, position (100, 50) lands at 100 / 960 = 0.1041667 and -50 / 540 = -0.0925926; the
// sign turns because y grows downwards in the scene.
TEST(ViewMatrixTest, ScreenProjectionMapsOnePixelPerUnit) {
    Media::RenderBuffer target;
    target.width = 1920;
    target.height = 1080;
    SectionView view = SectionView::initial();
    view.target = &target;
    view.values[SectionView::kPositionX] = 100;
    view.values[SectionView::kPositionY] = 50;
    const Media::Matrix4 m = Render::getCameraDepth(view);
    const Media::Float4 origin = apply(m, 0, 0, 0);
    EXPECT_NEAR(origin.w, 1024.0f, 1e-3f);
    EXPECT_NEAR(origin.x / origin.w, 0.1041667f, 1e-6f);
    EXPECT_NEAR(origin.y / origin.w, -0.0925926f, 1e-6f);
    EXPECT_NEAR(origin.z / origin.w, 51.2f / 1024.0f, 1e-6f);
    const Media::Float4 right = apply(m, 1, 0, 0);
    EXPECT_NEAR(right.x / right.w - origin.x / origin.w, 2.0f / 1920.0f, 1e-6f);
    // Depth is added to w, 1024 + 100 = 1124, so things further back shrink by 1024 / 1124.
    const Media::Float4 deep = apply(m, 0, 0, 100);
    EXPECT_NEAR(deep.w, 1124.0f, 1e-3f);
}

// Sends single points through the object matrix to pin the order of its steps: centre, scale,
// rotation items, orientation quaternion, position.
TEST(ViewMatrixTest, RotationOrderIsZThenYThenX) {
    const auto expectPoint = [](const Media::Float4& p, float x, float y, float z, const char* what) {
        EXPECT_NEAR(p.x, x, 1e-6f) << what;
        EXPECT_NEAR(p.y, y, 1e-6f) << what;
        EXPECT_NEAR(p.z, z, 1e-6f) << what;
    };
    SectionView view = SectionView::initial();
    view.values[SectionView::kRotationZ] = 90;
    const Media::Float4 p = apply(Render::getObjectMatrix(view), 1, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);

    // rz acts first: (1, 0, 0) goes to (0, 1, 0), which rx then turns to (0, 0, 1). The other order would
    // leave it at (0, 1, 0).
    SectionView both = SectionView::initial();
    both.values[SectionView::kRotationX] = 90;
    both.values[SectionView::kRotationZ] = 90;
    expectPoint(apply(Render::getObjectMatrix(both), 1, 0, 0), 0, 0, 1, "rz, then rx");

    // The orientation quaternion acts last and is normalised: (0, 0, 2, 0) is half a turn about Z.
    SectionView oriented = SectionView::initial();
    oriented.values[SectionView::kRotationX] = 90;
    oriented.values[SectionView::kQuaternionZ] = 2;
    // The initial w is 1 and has to be cleared, or the quaternion would not be half a turn.
    oriented.values[SectionView::kQuaternionW] = 0;
    const Media::Float4 o = apply(Render::getObjectMatrix(oriented), 0, 1, 0);
    EXPECT_NEAR(o.z, 1.0f, 1e-6f) << "rx first: y goes to z, which half a turn about Z keeps";
    // The turn about X leaves this point alone, so its sign change comes from the quaternion only.
    const Media::Float4 o2 = apply(Render::getObjectMatrix(oriented), 1, 0, 0);
    EXPECT_NEAR(o2.x, -1.0f, 1e-6f);

    // A zero orientation collapses the object onto its position, whatever its rotation items say.
    SectionView collapsed = SectionView::initial();
    collapsed.values[SectionView::kRotationZ] = 90;
    collapsed.values[SectionView::kQuaternionW] = 0;
    collapsed.values[SectionView::kPositionX] = 3;
    expectPoint(apply(Render::getObjectMatrix(collapsed), 5, 7, 9), 3, 0, 0, "zero orientation");

    // Scale, then centre: the centre is moved to the origin before scaling.
    SectionView c = SectionView::initial();
    c.values[SectionView::kCenterX] = 10;
    c.values[SectionView::kScaleX] = 2;
    c.values[SectionView::kPositionX] = 1;
    // The centre point ends on the position: (10 - 10) * 2 + 1 = 1. Scaling before centring would
    // give 10 * 2 - 10 + 1 = 11.
    EXPECT_NEAR(apply(Render::getObjectMatrix(c), 10, 0, 0).x, 1.0f, 1e-6f);
}

// Attaches a group, then a camera as well, to one view and checks which matrices win. A camera
// replaces the projection and drops the layer offset, while the group's placement stays in the
// world matrix.
TEST(ViewMatrixTest, ControlsChooseTheProjection) {
    Edit::Scene scene(1, 0);
    auto camera = controlObject(scene, 0);
    auto group = controlObject(scene, 1);
    const auto& fake = static_cast<const FakeControl&>(*group->effects[0]);
    Media::RenderBuffer target;
    target.width = 64;
    target.height = 36;
    SectionView view = SectionView::initial();
    view.target = &target;
    auto layer = std::make_shared<Media::LayerMatrix>();
    layer->matrix = Media::Matrix4::translation(0.5f, 0, 0);
    view.setLayerMatrix(layer);

    // Group only: GB then the layer offset; the world is GA x camera.
    view.setGroupObject(group);
    expectMatrix(Render::getCameraMatrix(view), Media::multiplyMatrix(fake.gb, layer->matrix), "group camera");
    // Points are row vectors, so the left factor acts first: the object is placed in the group
    // before the group moves it.
    expectMatrix(Render::getGroupMatrix(view), Media::multiplyMatrix(Render::getObjectMatrix(view), fake.ga),
                 "group matrix");
    expectMatrix(Render::getWorldMatrix(view), Media::multiplyMatrix(fake.ga, Render::getCameraMatrix(view)),
                 "group world");

    // Camera and group: V only (no layer offset); world GA x V.
    view.setCameraObject(camera);
    expectMatrix(Render::getCameraMatrix(view), fake.v, "camera ignores group and layer");
    expectMatrix(Render::getWorldMatrix(view), Media::multiplyMatrix(fake.ga, fake.v), "camera world");

    // Neither: the screen projection with the layer offset, world T(0, 0, -z) x camera.
    SectionView plain = SectionView::initial();
    plain.target = &target;
    plain.values[SectionView::kPositionZ] = 7;
    // The world matrix takes the object's own depth of 7 back out before the projection.
    expectMatrix(Render::getWorldMatrix(plain),
                 Media::multiplyMatrix(Media::Matrix4::translation(0, 0, -7), Render::getCameraMatrix(plain)),
                 "plain world");
    EXPECT_THROW(Render::getLightMatrix(plain, {}), std::exception) << "a light needs a camera";
}

// None of its three matrices equals one of the group or camera fake, so each expected product
// below can come from one combination only.
class FakeComposite : public Effect::EffectBase, public Render::CompositeMatrices {
public:
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    const Media::Matrix4& compositePlacement() const override { return ca; }
    const Media::Matrix4& compositeProjection() const override { return cb; }
    const Media::Matrix4& compositeWorld() const override { return cc; }
    Media::Matrix4 ca = Media::Matrix4::translation(0, 7, 0);
    Media::Matrix4 cb = Media::Matrix4::scaling(4, 5, 6);
    Media::Matrix4 cc = Media::Matrix4::translation(0, 0, 9);
};

// The placement prefers the composite to the group, the projection the group to the composite; the
// world of a composite is its own world matrix before the projection in force.
TEST(ViewMatrixTest, ACompositeTakesThePlacementAndTheGroupTheProjection) {
    Edit::Scene scene(1, 0);
    auto camera = controlObject(scene, 0);
    auto group = controlObject(scene, 1);
    auto composite = scene.createEmptyObject(2, 0, 10);
    composite->effects.push_back(std::make_shared<FakeComposite>());
    const auto& g = static_cast<const FakeControl&>(*group->effects[0]);
    const auto& c = static_cast<const FakeComposite&>(*composite->effects[0]);
    Media::RenderBuffer target;
    target.width = 64;
    target.height = 36;
    auto layer = std::make_shared<Media::LayerMatrix>();
    layer->matrix = Media::Matrix4::translation(0.5f, 0, 0);
    struct Case {
        const char* name;
        bool group, camera;
        Media::Matrix4 projection;
    };
    // The projection is the camera's if there is one, else the group's, else the composite's. The
    // layer offset follows the last two but is left out with a camera.
    const Case cases[] = {
        {"composite alone", false, false, Media::multiplyMatrix(c.cb, layer->matrix)},
        {"composite and group", true, false, Media::multiplyMatrix(g.gb, layer->matrix)},
        {"composite and camera", false, true, g.v},
        {"composite, group and camera", true, true, g.v},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SectionView view = SectionView::initial();
        view.target = &target;
        // Keeps the object matrix from being the identity, so leaving it out of a product would be
        // noticed.
        view.values[SectionView::kPositionX] = 3;
        view.setLayerMatrix(layer);
        view.setCompositeObject(composite);
        if (k.group) view.setGroupObject(group);
        if (k.camera) view.setCameraObject(camera);
        // Whatever else is in force, the composite's placement follows the object's.
        expectMatrix(Render::getGroupMatrix(view), Media::multiplyMatrix(Render::getObjectMatrix(view), c.ca),
                     "group matrix");
        expectMatrix(Render::getCameraMatrix(view), k.projection, "camera matrix");
        // The object's own matrix has no part in the world matrix, unlike in the camera depth
        // below, which runs object, placement and projection in turn.
        expectMatrix(Render::getWorldMatrix(view), Media::multiplyMatrix(c.cc, k.projection), "world matrix");
        expectMatrix(Render::getCameraDepth(view),
                     Media::multiplyMatrix(Media::multiplyMatrix(Render::getObjectMatrix(view), c.ca), k.projection),
                     "camera depth");
    }
}

// The camera supplies the target point, here the origin, and the light looks at it from one unit
// away. Range is the full width covered: with 200, x = 100 reaches the edge at 1 and y = 50 lands
// at -0.5. Depth divides the distance and 0.5 is added, giving 1 / 4 + 0.5 = 0.75 for the target.
TEST(ViewMatrixTest, LightMatrixLooksFromTheLightAtTheTarget) {
    Edit::Scene scene(1, 0);
    auto camera = controlObject(scene, 0);
    SectionView view = SectionView::initial();
    view.setCameraObject(camera);
    Render::LightRecord light;
    light.direction[2] = -1;  // the light sits in front of the target
    light.range = 200;
    light.depth = 4;
    const Media::Matrix4 m = Render::getLightMatrix(view, light);
    const Media::Float4 target = apply(m, 0, 0, 0);
    EXPECT_NEAR(target.x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.z, 1.0f / 4.0f + 0.5f, 1e-6f) << "one unit deep, then the depth range and offset";
    const Media::Float4 side = apply(m, 100, 50, 0);
    EXPECT_NEAR(side.x, 1.0f, 1e-5f);
    EXPECT_NEAR(side.y, -0.5f, 1e-5f);

    // A light straight above the target (y grows downwards): the up direction lies along the view, and
    // the shadow map must still spread the scene out instead of folding it onto one line.
    Render::LightRecord above;
    above.direction[1] = -1;
    above.range = 200;
    above.depth = 4;
    const Media::Matrix4 a = Render::getLightMatrix(view, above);
    const Media::Float4 under = apply(a, 0, 0, 0);
    EXPECT_NEAR(under.z, 1.0f / 4.0f + 0.5f, 1e-6f);
    // Seen from above, x and z span the map: 100 / 100 = 1 and 50 / 100 = 0.5. Only the magnitudes
    // are compared, as the replacement up direction may turn the map either way round.
    const Media::Float4 aside = apply(a, 100, 0, 50);
    EXPECT_NEAR(std::fabs(aside.x), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(aside.y), 0.5f, 1e-5f);
    EXPECT_NEAR(aside.z, under.z, 1e-6f) << "points beside the target lie at its depth";
}

}  // namespace
