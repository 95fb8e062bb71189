#include "effects/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effect/Movements.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "effects/OutputShaderEffect.h"
#include "media/RenderBuffer.h"
#include "render/LayerTargets.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

bool isStaticMovement(const EffectItemNumber& item) {
    const MovementBase* m = item.movement();
    return !m || m == &Movements::noMove() || std::wstring_view(m->name) == L"移動無し";
}

// Runs an operation of every enabled camera effect (media 4) that the camera object carries.
template <typename F>
void forEachCameraEffect(Render::RenderSection& section, F&& run) {
    if (!section.currentObject) return;
    for (const auto& effect : section.currentObject->effects) {
        if (effect->disable || effect->kind != EffectBase::kFilter || effect->media != EffectBase::kCameraLight)
            continue;
        section.activeEffect = effect.get();
        run(*effect);
    }
}

// The passes that resolve the range's 3-D buffers into the frame.
struct CameraPasses : OutputShaderEffect {};

}  // namespace

bool CameraControl::targetsOwnLayer(std::int32_t ownLayer) const {
    return isStaticMovement(targetLayer) && !targetLayer.values().empty() &&
           targetLayer.pointValue(0) == static_cast<double>(ownLayer + 1);
}

void CameraControl::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    out.values[OutputView::kPositionX] += ControlMath::heldPosition(x.getValue(section));
    out.values[OutputView::kPositionY] += ControlMath::heldPosition(y.getValue(section));
    out.values[OutputView::kPositionZ] += ControlMath::heldPosition(z.getValue(section));
}

float CameraControl::focalDistance(float fieldOfView, float height) {
    // An angle that is no finite number (a script may give one) is none, as 0 is.
    if (!(fieldOfView > 0) || !std::isfinite(fieldOfView)) return 1024;
    return (height * 0.5f) / std::tan(fieldOfView * 0.5f * ControlMath::kDegree);
}

Media::Matrix4 CameraControl::viewMatrix(const CameraParameters& c) {
    const Media::Vector3 eye = {c.eye.x, c.eye.y, c.eye.z};
    Media::Vector3 direction = {c.target.x - eye[0], c.target.y - eye[1], c.target.z - eye[2]};
    // A target at the eye looks along +Z: the unit step is taken on the difference, since far out a float
    // target plus 1 is the eye again.
    if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0) direction[2] = 1;
    const Media::Matrix4 look = Media::lookToMatrix(eye, direction, {c.up.x, c.up.y, c.up.z});
    return Media::multiplyMatrix(look, ControlMath::rotationZ(c.tilt * ControlMath::kDegree));
}

Media::Matrix4 CameraControl::viewProjection(const CameraParameters& c, float width, float height) {
    return Media::multiplyMatrix(viewMatrix(c), ControlMath::cameraProjection(c.focalDistance, width, height));
}

std::array<float, 12> CameraControl::cornerRays(const CameraParameters& c, float width, float height) {
    const Media::Matrix4 inverse = Media::invertMatrix(viewMatrix(c));
    const Media::Float4 eye = Media::transformVector4({0, 0, 0, 1}, inverse);
    const float w = width / 2, h = height / 2, d = c.focalDistance;
    const Media::Float4 corners[4] = {{-w, -h, d, 1}, {w, -h, d, 1}, {w, h, d, 1}, {-w, h, d, 1}};
    std::array<float, 12> rays{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Media::Float4 p = Media::transformVector4(corners[i], inverse);
        const Media::Vector3 ray = Media::normaliseVector3({eye.x - p.x, eye.y - p.y, eye.z - p.z});
        for (std::size_t k = 0; k < 3; ++k) rays[i * 3 + k] = ray[k];
    }
    return rays;
}

CameraParameters CameraControl::fromStored(const std::array<float, 14>& s) {
    CameraParameters c;
    c.eye = {s[0], s[1], s[2], s[3]};
    c.target = {s[4], s[5], s[6], s[7]};
    c.up = {s[8], s[9], s[10], s[11]};
    c.tilt = s[12];
    c.focalDistance = s[13];
    return c;
}

std::array<float, 14> CameraControl::toStored(const CameraParameters& c) {
    return {c.eye.x,    c.eye.y, c.eye.z, c.eye.w, c.target.x, c.target.y, c.target.z,
            c.target.w, c.up.x,  c.up.y,  c.up.z,  c.up.w,     c.tilt,     c.focalDistance};
}

CameraParameters CameraControl::sceneCamera(const Edit::Scene& scene) { return readFreeView(scene); }

CameraParameters CameraControl::computeParameters(Render::RenderSection& section) {
    CameraParameters c;
    const float ex = ControlMath::heldPosition(x.getValue(section));
    const float ey = ControlMath::heldPosition(y.getValue(section));
    const float ez = ControlMath::heldPosition(z.getValue(section));
    c.eye = {ex, ey, ez, 1};
    const float tx = ControlMath::heldPosition(targetX.getValue(section));
    const float ty = ControlMath::heldPosition(targetY.getValue(section));
    const float tz = ControlMath::heldPosition(targetZ.getValue(section));
    const std::int32_t ownLayer = section.currentObject ? section.currentObject->layer : -1;
    if (targetsOwnLayer(ownLayer)) {
        // The camera's own layer: the target is relative to the eye and moves with it.
        c.target = {ex + tx, ey + ty, ez + tz, 1};
    } else {
        const Render::LayerTargets lookup(section);
        // A script moving the layer row gives the position itself, which may be any number: held as the
        // other rows are, so that no NaN or infinity aims the camera.
        const std::array<double, 3> base = targetLayer.updateTargetValues(section, lookup, {0, 0, 0});
        c.target = {ControlMath::heldPosition(base[0]) + tx, ControlMath::heldPosition(base[1]) + ty,
                    ControlMath::heldPosition(base[2]) + tz, 1};
    }
    const float height = section.view.target ? static_cast<float>(section.view.target->height) : 1080.0f;
    c.focalDistance = focalDistance(static_cast<float>(fieldOfView.getValue(section)), height);
    c.tilt = ControlMath::heldAngle(tilt.getValue(section));
    c.up = {0, 1, 0, 0};
    return c;
}

void CameraControl::controlVideo(Render::RenderSection& section) {
    const bool second = section.view.cameraObject() != nullptr;
    // The camera's own work is not under a group.
    section.view.setGroupObject(nullptr);
    if (second) {
        secondCall(section);
    } else {
        firstCall(section);
    }
}

void CameraControl::firstCall(Render::RenderSection& section) {
    section.view.setCameraObject(section.currentObject);
    freeView_ = Edit::ViewOptions::instance().cameraFreeView.load() != 0 && section.anchorList != nullptr;
    parameters_ = computeParameters(section);
    itemCamera_ = parameters_;
    forEachCameraEffect(section, [&](EffectBase& effect) { effect.preInputVideo(section); });

    seen_ = parameters_;
    if (freeView_ && section.scene) seen_ = sceneCamera(*section.scene);
    const CameraParameters& seen = seen_;
    const Media::RenderBuffer* frame = section.view.target;
    const float w = frame ? static_cast<float>(frame->width) : 1920.0f;
    const float h = frame ? static_cast<float>(frame->height) : 1080.0f;
    viewProjection_ = viewProjection(seen, w, h);
    viewDirection_ = {seen.target.x - seen.eye.x, seen.target.y - seen.eye.y, seen.target.z - seen.eye.z, 0};
    if (viewDirection_.x == 0 && viewDirection_.y == 0 && viewDirection_.z == 0) viewDirection_.z = 1;
    projected_ = true;
    guideTarget_ = {0, 0, 0, 0};
    // The camera's anchors are collected after the second call.
    section.anchorList = nullptr;
}

void CameraControl::secondCall(Render::RenderSection& section) {
    if (Media::RenderBuffer* frame = section.view.target) {
        CameraPasses passes;
        if (!frame->lightSources.empty()) {
            passes.applyLighting(
                section.view, *frame,
                cornerRays(seen_, static_cast<float>(frame->width), static_cast<float>(frame->height)));
        }
        // The guides go into the transparent layer, behind the nearer objects and over the farther.
        if (section.anchorList) drawGuides(section);
        passes.composeTransparentLayer(*frame);
        // A script may give any level: none counts 0, an infinite one the row's largest, and one past any
        // float is held where the pass's radii are long since at their limit.
        const float level = static_cast<float>(std::min(FilterPasses::finiteValue(depthBlur, section), 1.0e30));
        if (level > 0) {
            const Render::LayerTargets lookup(section);
            const Media::Float4& t = parameters_.target;
            const std::array<double, 3> focus = focusLayer.updateTargetValues(section, lookup, {t.x, t.y, t.z});
            passes.applyFocusBlur(section.view, *frame,
                                  {ControlMath::heldPosition(focus[0]), ControlMath::heldPosition(focus[1]),
                                   ControlMath::heldPosition(focus[2]), 1},
                                  level);
        }
    }
    forEachCameraEffect(section, [&](EffectBase& effect) { effect.controlVideo(section); });
}

}  // namespace Effect
