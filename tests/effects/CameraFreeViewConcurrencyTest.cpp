// The free-view camera moved on the main thread while edit-preview frames render from it on the worker:
// every frame is drawn from one whole camera, never from half a move. And a camera aimed at a layer is
// pressed, copied for undo, dragged and committed on the main thread while the worker renders it: the
// render only reads the camera's items (under ThreadSanitizer in the concurrency build).

#include <atomic>
#include <cmath>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "edit/undo/UndoService.h"
#include "effects/CameraControl.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"

namespace {

using namespace DrawTest;
using Effect::CameraControl;

class CameraFreeViewConcurrencyTest : public Drawing {
protected:
    void TearDown() override {
        Edit::ViewOptions::instance().reset();
        Drawing::TearDown();
    }
};

TEST_F(CameraFreeViewConcurrencyTest, MovesDuringRendersAreSeenWhole) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    addObject(1, columns());
    Edit::ViewOptions::instance().cameraFreeView = 1;
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);

    // Each move puts the eye and the target on one line x = k: a frame whose view direction has an x
    // component saw the eye of one move and the target of another.
    std::atomic<int> torn{0}, frames{0};
    for (int k = 0; k < 40; ++k) {
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, k % 5,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {
                                                  if (control.viewDirection().x != 0) ++torn;
                                                  ++frames;
                                              });
        const auto x = static_cast<float>(k);
        CameraControl::writeFreeView(scene(), {x, 0, -1024, 1}, {x, 0, 0, 1});
    }
    render->video().flush();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(frames.load(), 0);
    EXPECT_FLOAT_EQ(CameraControl::readFreeView(scene()).eye.x, 39);
}

// The lighting after the range is drawn takes its view rays from the free camera the range was projected
// from: a move made while the range's objects draw (here by the object itself, on the object thread)
// changes the next frame only. A lit, glossy plane shows the difference, as its highlight follows the eye.
TEST_F(CameraFreeViewConcurrencyTest, AMoveWhileTheRangeDrawsDoesNotChangeTheLightingOfThatFrame) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    addObject(1, uniform(24, 24, {0.5f, 0.5f, 0.5f, 1}));
    Edit::ViewOptions::instance().cameraFreeView = 1;
    const Media::Float4 ahead{0, 0, -1024, 1}, origin{0, 0, 0, 1}, aside{900, 0, -500, 1};
    Media::Float4 movedTo = ahead;
    inputs.back()->onInput = [&](Render::RenderSection&) {
        CameraControl::writeFreeView(scene(), movedTo, origin);
        return MediaTest::makeBuffer(uniform(24, 24, {0.5f, 0.5f, 0.5f, 1}));
    };
    const auto preview = [&](const Media::Float4& eye, const Media::Float4& moved) {
        CameraControl::writeFreeView(scene(), eye, origin);
        movedTo = moved;
        Image image;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, 0,
            [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) { image = readBack(buffer); });
        render->video().flush();
        return image;
    };
    const Image still = preview(ahead, ahead);
    const Image movedDuring = preview(ahead, aside);
    EXPECT_FLOAT_EQ(CameraControl::readFreeView(scene()).eye.x, aside.x);
    EXPECT_TRUE(GpuTest::imagesMatch(movedDuring, still, GpuTest::kHalfRelative));
}

TEST_F(CameraFreeViewConcurrencyTest, ADragWithUndoOfACameraAimedAtALayerRacesNoRender) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    auto target = addObject(1, columns());
    setNumber(*target, L"X", 10);
    auto& control = dynamic_cast<CameraControl&>(*camera->effects[0]);
    control.targetLayer.setValue(2, 0);  // layer 1, 1-based
    refreshLanes();

    const auto cameraAnchor = [&] {
        Anchor::AnchorItem found;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                                  for (const auto& item : list.items)
                                                      if (item.kind == Anchor::AnchorKind::kCameraView) found = item;
                                              });
        render->video().flush();
        return found;
    };
    const Anchor::AnchorItem anchor = cameraAnchor();
    ASSERT_EQ(anchor.kind, Anchor::AnchorKind::kCameraView);
    Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
    std::atomic<int> frames{0};
    for (int step = 1; step <= 10; ++step) {
        // Frames keep rendering the camera while the main thread works on it.
        const int before = frames.load();
        for (int k = 0; k < 2; ++k)
            render->video().requestRenderingFrame(
                Render::kTaskEditPreview, scene().id, (step + k) % 5,
                [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { ++frames; });
        // The press opens the undo group and copies the camera's items, again and again while the frames
        // are drawn (a bounded number of times), so that the copies meet the renders; the drag changes the
        // items inside an edit section; the release commits, which copies them again.
        for (int press = 0; press < 40 && frames.load() < before + 2; ++press) {
            undo.beginGroup();
            undo.pushEffectUpdate(camera->effects[0]);
        }
        Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(nullptr, anchor, Anchor::AnchorEvent::kRightPress);
        event.stepX = 4;
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            ASSERT_TRUE(control.anchorEvent(event));
        }
        undo.commit();
    }
    render->video().flush();
    EXPECT_GT(frames.load(), 0);
    // Ten orbit steps of 4 pixels turned the eye off the start.
    EXPECT_GT(std::abs(control.x.pointValue(0)), 1.0);
    // The target still follows layer 1's object.
    EXPECT_EQ(cameraAnchor().pivot.x, 10);
}

}  // namespace
