// The camera control in the edit preview: its anchors, the camera drag and the scene's free-view camera.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "edit/commands/ViewCommands.h"
#include "effect/Movements.h"
#include "effects/AnchorEffects.h"
#include "effects/CameraControl.h"
#include "effects/ControlMath.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "system/Singleton.h"

namespace Effect {

namespace {

// The free-view cameras of every scene: the renders read one at a time, the preview's drags write it.
std::mutex& freeViewLock() {
    static std::mutex lock;
    return lock;
}

constexpr double kTwoPi = 6.2831855;
constexpr float kMinPitch = 0.001f, kMaxPitch = 3.1405928f;
// The camera anchor's drag passes the raw mouse movement.
constexpr std::uint32_t kCameraAnchorFlags = Anchor::AnchorFlag::kRawDelta;

std::shared_ptr<EffectBase> entryOf(const Edit::Object& object, const EffectBase& effect) {
    for (const auto& e : object.effects)
        if (e.get() == &effect) return e;
    return nullptr;
}

Media::Float4 minus(const Media::Float4& a, const Media::Float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }

}  // namespace

CameraParameters CameraControl::readFreeView(const Edit::Scene& scene) {
    CameraParameters camera;
    {
        const std::lock_guard<std::mutex> guard(freeViewLock());
        camera = fromStored(scene.camera);
    }
    // A project file may give any number: one far beyond any scene is held as the camera's own position
    // is, where the view, the orbit and a drag's result are still numbers.
    for (Media::Float4* point : {&camera.eye, &camera.target}) {
        point->x = ControlMath::heldPosition(point->x);
        point->y = ControlMath::heldPosition(point->y);
        point->z = ControlMath::heldPosition(point->z);
    }
    return camera;
}

void CameraControl::writeFreeView(Edit::Scene& scene, const Media::Float4& eye, const Media::Float4& target) {
    const std::lock_guard<std::mutex> guard(freeViewLock());
    scene.camera[0] = eye.x;
    scene.camera[1] = eye.y;
    scene.camera[2] = eye.z;
    scene.camera[3] = 1;
    scene.camera[4] = target.x;
    scene.camera[5] = target.y;
    scene.camera[6] = target.z;
    scene.camera[7] = 1;
}

Media::Float4 CameraControl::Orbit::eye() const {
    const double p = pitch, y = yaw, d = distance;
    return {static_cast<float>(target.x + d * std::sin(p) * std::sin(y)),
            static_cast<float>(target.y + d * std::cos(p)),
            static_cast<float>(target.z + d * std::sin(p) * std::cos(y)), 1};
}

CameraControl::Orbit CameraControl::Orbit::around(const Media::Float4& eye, const Media::Float4& target,
                                                  const Media::Float4& offset) {
    Orbit o;
    o.offset = offset;
    o.target = target;
    const Media::Float4 d = minus(eye, target);
    o.pitch = std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y);
    o.yaw = std::atan2(d.x, d.z);
    o.distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return o;
}

void CameraControl::orbitStep(Orbit& o, float dx, float dy, bool shift, bool ctrl, const Media::Float4& pan) {
    if (shift) {
        o.offset = {o.offset.x + pan.x, o.offset.y + pan.y, o.offset.z + pan.z, o.offset.w};
        o.target = {o.target.x + pan.x, o.target.y + pan.y, o.target.z + pan.z, o.target.w};
    } else if (ctrl) {
        o.distance = std::max(dy * 8 + o.distance, 4.0f);
    } else {
        o.yaw = static_cast<float>(o.yaw + dx * kTwoPi * 0.0005);
        o.pitch = std::clamp(static_cast<float>(o.pitch + dy * kTwoPi * 0.0005), kMinPitch, kMaxPitch);
    }
}

bool CameraControl::isChangeable(std::uint32_t index, std::int32_t n) const {
    const EffectItemNumber* rows[2][3] = {{&x, &y, &z}, {&targetX, &targetY, &targetZ}};
    if (index == Anchor::kObjectIndex) {
        for (const auto& row : rows)
            for (const EffectItemNumber* item : row)
                if (item->values().size() > 1) return false;
        return true;
    }
    const auto i = static_cast<std::int64_t>(index);
    if (i <= 0 || i >= n + 1) return true;
    for (const auto& row : rows) {
        std::size_t largest = 0;
        for (const EffectItemNumber* item : row) largest = std::max(largest, item->values().size());
        if (largest >= 2 && largest != static_cast<std::size_t>(n) + 2) return false;
    }
    return true;
}

void CameraControl::createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) {
    Anchor::AnchorList* list = section.anchorList;
    if (!list || !section.currentObject) return;
    const std::shared_ptr<Edit::Object> object = section.currentObject;
    const std::shared_ptr<EffectBase> entry = entryOf(*object, *this);
    const bool layerLocked = section.scene && section.scene->getLayerLane(object->layer).layer->lock;
    if (entry && !displayLock && !layerLocked) {
        const bool freeView = freeView_;
        Media::Float4 eye = itemCamera_.eye, target = itemCamera_.target;
        if (freeView && section.scene) {
            const CameraParameters free = readFreeView(*section.scene);
            eye = free.eye;
            target = free.target;
        }
        const bool focus = section.scene && section.scene->getFocusObject() == object;
        if (focus) list->addPositionPoint(this, Media::transformVector4(target, viewProjection_));
        const std::int32_t n = object->getSectionPointCount();
        std::uint32_t index;
        if (section.frame >= object->end) {
            index = static_cast<std::uint32_t>(n + 1);
        } else if (section.sectionTime.time != 0) {
            index = Anchor::kObjectIndex;
        } else {
            index = static_cast<std::uint32_t>(std::max(section.sectionTime.index, 0));
        }
        if (section.cameraPass) {
            // The icon tells whether a drag now would change the camera: it asks about the point the
            // camera anchor's drag addresses (between points every point, on the last frame the end).
            const std::uint32_t state = freeView ? 0 : (isChangeable(index, n) ? 1 : 2);
            list->addIconButton(object, entry, Anchor::kCameraViewIconIndex, state);
        }
        Anchor::AnchorItem item(Anchor::AnchorKind::kCameraView, kCameraAnchorFlags, object, entry, index);
        // Held as the camera holds it when it aims (a script may give any number): the drags move towards
        // the target the camera really looks at.
        const Media::Float4 offset{ControlMath::heldPosition(targetX.getValue(section)),
                                   ControlMath::heldPosition(targetY.getValue(section)),
                                   ControlMath::heldPosition(targetZ.getValue(section)), 1};
        const Orbit orbit = Orbit::around(eye, target, offset);
        item.matrix = viewProjection_;
        item.offset = offset;
        item.pivot = target;
        item.base = {orbit.pitch, orbit.yaw, orbit.distance, !freeView && targetsOwnLayer(object->layer) ? 1.0f : 0.0f};
        list->items.push_back(std::move(item));
        if (freeView) {
            // The media anchors below are made at this frame's time, also when the anchor throws.
            const AnchorEffects::SectionRestore restore(section);
            makeAnchor(section, entry, width, height);
        }
    }
    section.collectMediaAnchors(kCameraLight, width, height);
}

bool CameraControl::anchorEvent(Anchor::AnchorEvent& event) {
    if (event.type == Anchor::AnchorEvent::kClick && event.index == Anchor::kCameraViewIconIndex) {
        Edit::ViewCommands::setCameraFreeView(Edit::ViewOptions::instance().cameraFreeView.load() == 0);
        return true;
    }
    if (event.type != Anchor::AnchorEvent::kRightPress) return MoveEffect::anchorEvent(event);
    if (!event.object) return true;
    const std::int32_t n = event.object->getSectionPointCount();
    const auto dx = static_cast<float>(event.stepX), dy = static_cast<float>(event.stepY);
    const bool freeView = Edit::ViewOptions::instance().cameraFreeView.load() != 0;
    if (!freeView && event.base.w != 0) {
        // The target rides with the camera: the camera moves and keeps looking the same way.
        if (!isChangeable(event.index, n)) {
            event.notAllowed = true;
            return true;
        }
        Media::Float4 delta;
        if (event.ctrl) {
            const Media::Vector3 v0 = {event.offset.x, event.offset.y, event.offset.z};
            Media::Vector3 v = Media::normaliseVector3(v0);
            if (v[0] == 0 && v[1] == 0 && v[2] == 0) v = {0, 0, 1};
            delta = {v[0] * -dy * 8, v[1] * -dy * 8, v[2] * -dy * 8, 0};
        } else {
            Media::Float4 moved;
            Anchor::screenDeltaToWorld(event, moved, event.pivot, event.matrix, -dx, -dy);
            delta = minus(moved, event.pivot);
        }
        const auto at = static_cast<std::int32_t>(event.index);
        const auto sections = static_cast<std::uint32_t>(n + 1);
        x.dragValue(at, sections, delta.x);
        y.dragValue(at, sections, delta.y);
        z.dragValue(at, sections, delta.z);
        return true;
    }
    Orbit orbit;
    orbit.offset = event.offset;
    orbit.target = event.pivot;
    orbit.pitch = event.base.x;
    orbit.yaw = event.base.y;
    orbit.distance = event.base.z;
    Media::Float4 pan{};
    if (event.shift) {
        Media::Float4 moved;
        Anchor::screenDeltaToWorld(event, moved, event.pivot, event.matrix, -dx, -dy);
        pan = minus(moved, event.pivot);
    }
    orbitStep(orbit, dx, dy, event.shift, event.ctrl, pan);
    Media::Float4 eye = orbit.eye();
    if (freeView) {
        Media::Float4 target = orbit.target;
        Media::Float4 d = minus(target, eye);
        // A target at the eye moves 1 along +Z. The step is taken on the difference: far out a float z plus
        // 1 is the same z again, and the push below would then divide by a length of 0.
        if (d.x == 0 && d.y == 0 && d.z == 0) {
            d.z = 1;
            target = {eye.x, eye.y, eye.z + 1, 1};
        }
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length < 256) {
            const float k = 256 / length;
            target = {eye.x + d.x * k, eye.y + d.y * k, eye.z + d.z * k, 1};
        }
        auto* edit = System::Singleton<Edit::EditService>::instance();
        if (edit && edit->getCurrentScene()) writeFreeView(*edit->getCurrentScene(), eye, target);
    } else if (isChangeable(event.index, n)) {
        const auto at = static_cast<std::int32_t>(event.index);
        const auto sections = static_cast<std::uint32_t>(n + 1);
        x.setDragValue(at, sections, eye.x);
        y.setDragValue(at, sections, eye.y);
        z.setDragValue(at, sections, eye.z);
        if (event.shift) {
            targetX.setDragValue(at, sections, orbit.offset.x);
            targetY.setDragValue(at, sections, orbit.offset.y);
            targetZ.setDragValue(at, sections, orbit.offset.z);
        }
    } else {
        event.notAllowed = true;
    }
    // The anchor keeps the moved camera for the next step of the same drag.
    event.offset = orbit.offset;
    event.pivot = orbit.target;
    event.base = {orbit.pitch, orbit.yaw, orbit.distance, event.base.w};
    return true;
}

}  // namespace Effect
