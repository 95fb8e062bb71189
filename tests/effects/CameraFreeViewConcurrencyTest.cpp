// The free-view camera moved on the main thread while edit-preview frames render from it on the worker:
// every frame is drawn from one whole camera, never from half a move.

#include <atomic>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "effects/CameraControl.h"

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

}  // namespace
