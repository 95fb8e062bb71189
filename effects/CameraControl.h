#pragma once
// カメラ制御: shows the objects of the layers below it as a 3-D scene through a perspective camera. Its
// lights, material, bloom and camera scripts are separate camera effects put on the camera object. Placed
// by its eye row (the camera's position) and turned by 傾き; it has no zoom.

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MoveEffect.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "media/VectorMath.h"
#include "render/ControlMatrices.h"

namespace Anchor {
class AnchorEvent;
}  // namespace Anchor
namespace Edit {
class Scene;
}  // namespace Edit

namespace Effect {

// The camera of a frame: eye, target, up (always (0, 1, 0)), roll in degrees and focal distance in pixels.
struct CameraParameters {
    Media::Float4 eye{0, 0, -1024, 1};
    Media::Float4 target{0, 0, 0, 1};
    Media::Float4 up{0, 1, 0, 0};
    float tilt = 0;
    float focalDistance = 1024;
};

class CameraControl : public BuiltinEffect<CameraControl, MoveEffect>, public Render::CameraMatrices {
public:
    static constexpr wchar_t registryName[] = L"カメラ制御";
    static constexpr char typeName[] = "class Effect::CameraControl";

    // The sub-media that marks the camera control among the video controls.
    static constexpr std::uint8_t kSubMediaCamera = 4;

    // The guide lines' colour (pixel slot b0).
    struct GuideConstant {
        float color[4] = {0, 0, 0, 0};
    };
    static_assert(sizeof(GuideConstant) == 16);
    struct CommonResource {
        Media::PixelShader guide;  // effects/CameraGuides.hlsl
        Media::ConstantBuffer<GuideConstant> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    CameraControl() {
        declare(kControl, kVideo, kVideo, L"オブジェクト制御", false);
        // What a 0 means for these rows, shown in place of the number.
        targetLayer.zeroText = L"---";
        focusLayer.zeroText = L"---";
        fieldOfView.zeroText = L"既定値";
        setPlacementItems(&eye, nullptr, &tilt);
        subMedia = kSubMediaCamera;
    }

    // How many following layers the camera covers; 0 covers every following layer.
    EffectItemInteger* getLayerRange() override { return &layerRange; }
    // The section's view moved by X, Y and Z: where the control's anchors stand.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // Called twice a frame on the video object thread: first (the section names no camera yet) it computes
    // the camera, lets the camera effects add their lights and stores the view-projection the range is
    // drawn with; second (after the range's objects) it resolves the range and runs the camera effects'
    // own passes (the bloom).
    void controlVideo(Render::RenderSection& section) override;

    const Media::Matrix4& cameraViewProjection() const override { return viewProjection_; }
    std::array<float, 3> cameraTargetPoint() const override {
        return {parameters_.target.x, parameters_.target.y, parameters_.target.z};
    }
    bool hasCameraProjection() const override { return projected_; }
    const CameraParameters& parameters() const { return parameters_; }
    // The camera of the frame being rendered, which the camera scripts run in the first call may rewrite
    // before the range is projected. Only that frame's walk and its scripts touch it.
    CameraParameters& frameParameters() { return parameters_; }
    // Target minus eye of the camera the range is seen through.
    const Media::Float4& viewDirection() const { return viewDirection_; }

    // The view matrix (look-to, then the roll) and the view-projection of a camera for a frame size. A
    // target equal to the eye looks along +Z.
    static Media::Matrix4 viewMatrix(const CameraParameters& camera);
    static Media::Matrix4 viewProjection(const CameraParameters& camera, float width, float height);
    // Focal distance of a vertical field of view in degrees (0 or less: 1024) for a frame height.
    static float focalDistance(float fieldOfView, float height);
    // The unit rays from the four frame corners (top-left, top-right, bottom-right, bottom-left) towards
    // the eye, in world space: twelve floats.
    static std::array<float, 12> cornerRays(const CameraParameters& camera, float width, float height);
    // The scene's free-view camera and its stored form (eye, target, up as four floats each, roll, focal
    // distance).
    static CameraParameters sceneCamera(const Edit::Scene& scene);
    static CameraParameters fromStored(const std::array<float, 14>& stored);
    static std::array<float, 14> toStored(const CameraParameters& camera);
    // The scene's free-view camera, read by the renders and written by the preview's drags: each call
    // holds the one lock that all of them share, so a render never sees half a move.
    static CameraParameters readFreeView(const Edit::Scene& scene);
    static void writeFreeView(Edit::Scene& scene, const Media::Float4& eye, const Media::Float4& target);

    // The camera's anchors (edit previews, after the second call): a marker at the target for the focus
    // object, the free-view switch in the first camera range, and the camera anchor the mouse drags;
    // in free view also the position handles. Then the camera effects' anchors.
    void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) override;
    // Presses on the switches, and the camera drag: orbit, Shift pans, Ctrl dollies (or, for a target on
    // the camera's own layer, moves the camera in its view plane or towards its target).
    bool anchorEvent(Anchor::AnchorEvent& event) override;

    // The camera anchor's copy of a camera: the target's offset items, the target and the eye's place
    // around it (radians, and the distance).
    struct Orbit {
        Media::Float4 offset{0, 0, 0, 1};
        Media::Float4 target{0, 0, 0, 1};
        float pitch = 0, yaw = 0, distance = 0;
        Media::Float4 eye() const;
        static Orbit around(const Media::Float4& eye, const Media::Float4& target, const Media::Float4& offset);
    };
    // One drag step of dx, dy pixels on a fixed target: Ctrl changes the distance, otherwise the eye turns
    // about the target (Shift pans through panDelta instead).
    static void orbitStep(Orbit& orbit, float dx, float dy, bool shift, bool ctrl, const Media::Float4& panDelta);
    // Whether the drag may change the camera's point `index` (section point, or every point for the
    // object anchor index): rows that follow the sections must have one value per point.
    bool isChangeable(std::uint32_t index, std::int32_t boundaries) const;

    // The point the guides' axes pass through this frame (w = 1 when set): the camera's target when the
    // camera is the focus object, or the focused object under the camera, which sets it as its anchors
    // are made. Cleared by the first call; object thread only.
    void setGuideTarget(const Media::Float4& point) { guideTarget_ = point; }
    const Media::Float4& guideTarget() const { return guideTarget_; }

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", -1024, -100000, 100000, 0.01};
    EffectItemNumberGroup eye{items, L"Group", {&x, &y, &z}};
    EffectItemNumber targetX{items, L"目標X", 0, -100000, 100000, 0.01};
    EffectItemNumber targetY{items, L"目標Y", 0, -100000, 100000, 0.01};
    EffectItemNumber targetZ{items, L"目標Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup target{items, L"Group2", {&targetX, &targetY, &targetZ}};
    // Layer numbers from 1; 0 names no layer.
    EffectItemLayerObject targetLayer{items, L"目標レイヤー", 0, 0, 1000, 1};
    EffectItemLayerObject focusLayer{items, L"焦点レイヤー", 0, 0, 1000, 1};
    // Whether 目標レイヤー names, without movement, the camera object's own layer (numbered from 0): the
    // target is then relative to the eye and rides with it.
    bool targetsOwnLayer(std::int32_t ownLayer) const;
    EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber depthBlur{items, L"深度ぼけ", 0, 0, 20, 0.01};
    // Vertical field of view in degrees; 0 keeps the focal length at which Z = 0 shows at pixel size.
    EffectItemNumber fieldOfView{items, L"視野角", 0, 0, 120, 0.01};
    EffectItemLayerRange layerRange{items, L"対象レイヤー数"};

private:
    void firstCall(Render::RenderSection& section);
    void secondCall(Render::RenderSection& section);
    CameraParameters computeParameters(Render::RenderSection& section);
    // The edit preview's guides into the frame's 3-D buffers (effects/CameraGuides.cpp).
    void drawGuides(Render::RenderSection& section);

    // Frame state, valid from the first call to the end of the range.
    CameraParameters parameters_;
    // The camera of the items alone, before the camera scripts moved this frame's: the anchor turns it,
    // since a drag writes the items and the scripts add their part again in the next frame.
    CameraParameters itemCamera_;
    // The camera the range is seen through: the items' camera, or the free-view camera as the first call
    // read it. The second call lights with it, so a free-view move made while the range draws cannot
    // light the frame from another eye than the one it was projected from.
    CameraParameters seen_;
    Media::Matrix4 viewProjection_ = Media::Matrix4::identity();
    Media::Float4 viewDirection_{0, 0, 1024, 0};
    bool projected_ = false;
    bool freeView_ = false;
    Media::Float4 guideTarget_{0, 0, 0, 0};
};

}  // namespace Effect
