// The camera guides of the edit preview: how many lines the grid, the axes and the frustum make (a step
// that is not positive or not finite makes no grid), a line from behind the camera cut at the near plane,
// and, through the render service, the grid switched on by the view command and hidden behind a nearer
// surface.

#include <cmath>
#include <limits>

#include "DrawingFixture.h"
#include "edit/ViewOptions.h"
#include "edit/commands/ViewCommands.h"
#include "effects/CameraControl.h"
#include "effects/CameraGuides.h"

namespace {

using namespace DrawTest;
using Effect::CameraControl;
using Effect::CameraParameters;
namespace Guides = Effect::CameraGuides;

TEST(CameraGuidesTest, LineCounts) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float step, range;
        std::size_t lines;
    };
    const Case cases[] = {
        {"the default grid", 200, 10000, 2 * 101}, {"a step that does not divide the range", 300, 1000, 2 * 7},
        {"range 0: one line each way", 100, 0, 2}, {"a step of 0", 0, 1000, 0},
        {"a negative step", -10, 1000, 0},         {"a step that is not a number", nan, 1000, 0},
        {"an infinite step", inf, 1000, 0},        {"an infinite range", 100, inf, 0},
        {"a negative range", 100, -1, 0},          {"more lines than a frame can show", 0.001f, 1e6f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Guides::Line> lines;
        Guides::addGrid(lines, c.step, c.range);
        ASSERT_EQ(lines.size(), c.lines);
        for (const auto& line : lines) {
            EXPECT_EQ(line.a.y, 0);
            EXPECT_EQ(line.b.y, 0);
        }
    }
    std::vector<Guides::Line> lines;
    Guides::addAxes(lines, {1, 2, 3, 1});
    EXPECT_EQ(lines.size(), 3u);
    lines.clear();
    std::array<Media::Float4, 4> corners;
    Guides::addFrustum(lines, CameraParameters{}, 64, 36, corners);
    EXPECT_EQ(lines.size(), 9u);
    // The default camera's image plane is the plane Z = 0 at pixel size.
    EXPECT_NEAR(corners[0].x, -32, 1e-3);
    EXPECT_NEAR(corners[0].y, -18, 1e-3);
    EXPECT_NEAR(corners[2].z, 0, 1e-3);
}

TEST(CameraGuidesTest, ALineFromBehindTheCameraStartsAtTheNearPlane) {
    const CameraParameters camera;  // eye (0, 0, −1024), focal distance 1024: the near plane at Z = −972.8
    const Media::Matrix4 vp = CameraControl::viewProjection(camera, 64, 36);
    std::array<Media::XYZ_UV, 4> q;
    // From behind the eye to the plane Z = 0, 100 to the right of the axis.
    ASSERT_TRUE(Guides::lineQuad({{100, 0, -2000, 1}, {100, 0, 0, 1}, 1, Guides::kGridColor}, vp, 64, 36, q));
    // Its first end lies on the near plane (depth 1) at 100 / 51.2 of the focal distance to the side.
    const float nearX = 2 * 1024 * 100 / (64 * 51.2f);
    for (int i : {0, 1}) {
        EXPECT_NEAR(q[i].z, 1, 1e-4);
        EXPECT_NEAR(q[i].x, nearX, 1e-2);
    }
    // Its other end is where the plane Z = 0 shows it: 100 pixels right of the centre, depth 0.05.
    EXPECT_NEAR(q[2].x, 100.0f / 32, 1e-4);
    EXPECT_NEAR(q[3].z, 0.05f, 1e-5);
    // One pixel to each side: the two vertices of an end differ by two pixels across the line.
    EXPECT_NEAR(std::abs(q[3].y - q[2].y) * 18, 2, 1e-3);
    // Wholly behind the near plane: nothing.
    EXPECT_FALSE(Guides::lineQuad({{100, 0, -2000, 1}, {100, 0, -980, 1}, 1, Guides::kGridColor}, vp, 64, 36, q));
}

// An input under the camera that draws nothing but makes the left half of the frame's opaque depth
// nearer than any guide, as a near surface there would.
class NearLeftHalf : public Effect::EffectBase {
public:
    NearLeftHalf() {
        kind = kInput;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト深度";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>&, Render::RenderSection& section) override {
        Media::RenderBuffer* frame = section.view.target;
        const float nearest[4] = {1, 1, 1, 1};
        frame->getDepthBuffer()->clearRect(nearest, 0, 0, std::int32_t(frame->width / 2), std::int32_t(frame->height));
    }
};

class CameraGuidesRender : public Drawing {
protected:
    void TearDown() override {
        Edit::ViewOptions::instance().reset();
        Drawing::TearDown();
    }
    // A camera above the ground looking down at the origin, and the grid of 50 over 1000.
    void addCamera() {
        camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        setNumber(*camera, L"Y", -600, 0);
        scene().gridStep = 50;
        scene().gridRange = 1000;
        refreshLanes();
    }
    // The transparent 3-D layer of the edit-preview frame, where the guides are composited.
    Image guideLayer() {
        Image layer;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer& frame, Anchor::AnchorList&) {
                                                  if (frame.transparentBuffer)
                                                      layer = MediaTest::readImage(*frame.transparentBuffer);
                                              });
        render->video().flush();
        return layer;
    }
    static int coveredPixels(const Image& layer, std::uint32_t from, std::uint32_t to) {
        int n = 0;
        for (std::uint32_t y = 0; y < layer.height; ++y)
            for (std::uint32_t x = from; x < to; ++x) n += layer.at(x, y)[3] > 0.01f;
        return n;
    }
    std::shared_ptr<Edit::Object> camera;
};

TEST_F(CameraGuidesRender, TheGridCommandDrawsTheGridBehindNearerSurfacesNot) {
    addCamera();
    Edit::ViewCommands::setCameraGrid(false);
    const Image off = guideLayer();
    EXPECT_TRUE(off.width == 0 || coveredPixels(off, 0, kWidth) == 0);

    Edit::ViewCommands::setCameraGrid(true);
    const Image on = guideLayer();
    ASSERT_EQ(on.width, kWidth);
    const int left = coveredPixels(on, 0, kWidth / 2), right = coveredPixels(on, kWidth / 2, kWidth);
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
    // Seen from above the grid fills the lower part of the frame and is mirror-symmetric about the centre.
    EXPECT_EQ(coveredPixels(on, 0, kWidth), left + right);
    EXPECT_NEAR(left, right, left / 10 + 2);

    // A nearer surface over the left half hides the grid there.
    auto nearer = scene().createEmptyObject(1, 0, 99);
    nearer->effects.push_back(std::make_shared<NearLeftHalf>());
    nearer->effects.push_back(make(L"標準描画"));
    refreshLanes();
    const Image hidden = guideLayer();
    EXPECT_EQ(coveredPixels(hidden, 0, kWidth / 2), 0);
    EXPECT_EQ(coveredPixels(hidden, kWidth / 2, kWidth), right);
}

}  // namespace

namespace {

TEST_F(CameraGuidesRender, AxesForTheFocusedCameraAndTheFrustumInFreeViewOnly) {
    struct Case {
        const char* name;
        bool focus, freeView;
        bool drawn;
    };
    const Case cases[] = {
        {"grid off, camera not focused, no free view: nothing", false, false, false},
        {"the focused camera's axes", true, false, true},
        {"the real camera's frustum in free view", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addCamera();
        // A real camera off to the side, so that the free view sees its frustum from outside.
        setNumber(*camera, L"X", 400, 0);
        Edit::ViewCommands::setCameraGrid(false);
        Edit::ViewCommands::setCameraFreeView(c.freeView);
        edit().setFocusObject(c.focus ? camera : nullptr);
        const Image layer = guideLayer();
        const int covered = layer.width ? coveredPixels(layer, 0, kWidth) : 0;
        if (c.drawn) {
            EXPECT_GT(covered, 20);
        } else {
            EXPECT_EQ(covered, 0);
        }
    }
}

}  // namespace
