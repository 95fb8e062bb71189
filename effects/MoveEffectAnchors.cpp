#include "effects/MoveEffectAnchors.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effect/EffectItemNumber.h"
#include "effect/MoveEffect.h"
#include "effect/MovementBase.h"
#include "effects/AnchorEffects.h"
#include "effects/CameraGuides.h"
#include "effects/GroupControl.h"
#include "media/resource/ResourceService.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/ControlMatrices.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"
#include "system/Singleton.h"

namespace Effect::MoveEffectAnchors {

namespace {

namespace Flag = Anchor::AnchorFlag;
using AnchorEffects::isFocusObject;
using AnchorEffects::moveSectionTo;
using AnchorEffects::sectionPointFrame;

const Edit::EditOptions* editOptions() {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit ? &edit->options() : nullptr;
}

bool anyMoves(MoveEffect& effect) {
    for (const EffectItemNumber* item : effect.getPositionItems()) {
        if (item->values().size() >= 2) return true;
    }
    return false;
}

Media::Float4 positionOf(const Render::SectionView& view) {
    const auto& v = view.values;
    return {v[OutputView::kPositionX], v[OutputView::kPositionY], v[OutputView::kPositionZ], 1.0f};
}

Media::Float4 centreOf(const Render::SectionView& view) {
    const auto& v = view.values;
    return {v[OutputView::kCenterX], v[OutputView::kCenterY], v[OutputView::kCenterZ], 1.0f};
}

Render::SectionView outputView(Render::RenderSection& section) {
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    return placed;
}

// The view that places the section points and the motion path. With DisplayObjectCenterAnchor they stand
// at the object's position, as though it had no centre offset; otherwise where the drawn image has them.
Render::SectionView sectionPointView(const MoveEffect& effect, Render::RenderSection& section) {
    Render::SectionView view = outputView(section);
    if (effect.centreOff)
        for (const int i : {OutputView::kCenterX, OutputView::kCenterY, OutputView::kCenterZ}) view.values[i] = 0;
    return view;
}

Media::Float4 sub(const Media::Float4& a, const Media::Float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }

std::uint32_t sectionCountOf(const Anchor::AnchorEvent& event) {
    return event.object ? static_cast<std::uint32_t>(event.object->sections.size()) + 1 : 1;
}

// The placement of the object composite or else the group control that holds the object, when that
// effect has placed its range for the frame.
std::optional<Media::Matrix4> controllerPlacement(const Render::SectionView& view) {
    const auto firstOf = [](const std::shared_ptr<Edit::Object>& object) -> const EffectBase* {
        return object && !object->effects.empty() ? object->effects.front().get() : nullptr;
    };
    if (const auto composite = view.compositeObject()) {
        if (const auto* c = dynamic_cast<const Render::CompositeMatrices*>(firstOf(composite)))
            return c->compositePlacement();
        return std::nullopt;
    }
    const auto* g = dynamic_cast<const Render::GroupMatrices*>(firstOf(view.groupObject()));
    if (g && g->hasGroupProjection()) return g->groupPlacement();
    return std::nullopt;
}

// The centre of the group control or object composite that places the focused object, in the style colour
// "CenterGroup": its origin through its placement and the projection, without the object's own layer offset
// (the controlling effect stands on a layer of its own).
void addControllerCentre(MoveEffect& effect, Anchor::AnchorList& list, const Render::SectionView& view) {
    const std::optional<Media::Matrix4> placement = controllerPlacement(view);
    if (!placement) return;
    Render::SectionView unshifted = view;
    unshifted.setLayerMatrix(nullptr);
    const Media::Float4 clip =
        Media::transformVector4(Media::transformVector4({0, 0, 0, 1}, *placement), Render::getCameraMatrix(unshifted));
    float colour[4] = {1, 1, 1, 1};
    Resource::StyleColor::read("CenterGroup", Resource::StyleColor::kWhole, colour);
    list.addPositionPoint(&effect, clip, colour);
}

// The point or outline of the object and its cross marker.
void addObjectAnchors(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                      std::uint32_t width, std::uint32_t height, std::uint32_t flags) {
    const Render::SectionView view = outputView(section);
    const Media::Matrix4 p = Media::multiplyMatrix(Render::getGroupMatrix(view), Render::getCameraMatrix(view));
    const Media::Matrix4 w = Render::getWorldMatrix(view);
    const bool focus = isFocusObject(section);
    if (anyMoves(effect) || !focus) flags |= Flag::kNotDrawn;
    const Media::Float4 position = positionOf(view);
    // The object's own anchors mark the point its position places, whatever the section points show.
    const Media::Float4 centre = centreOf(view);
    Anchor::AnchorList& list = *section.anchorList;
    if (section.fixedSize) {
        Anchor::AnchorItem& item =
            list.addObjectPoint(section.currentObject, entry, Anchor::kObjectIndex, centre, p, flags);
        item.matrix = w;
        item.origin = position;
        item.current = position;
    } else if (section.screenAligned) {
        AnchorEffects::addScreenRectAnchor(effect, section, entry, Anchor::kObjectIndex, flags,
                                           static_cast<float>(width), static_cast<float>(height), view, w);
    } else {
        // The outline is projected with the object's own placement, so it sits on the drawn image; drags
        // go through the parent space, where the position items live.
        AnchorEffects::addBoundsAnchor(effect, section, entry, Anchor::kObjectIndex, flags, static_cast<float>(width),
                                       static_cast<float>(height), position, p, w);
    }
    std::uint32_t markerFlags = flags & (Flag::kSnapWhenDragged | Flag::kOfferSnapPoints);
    if (!focus) markerFlags |= Flag::kNotDrawn;
    list.addCrossMarker(section.currentObject, entry, centre, p, markerFlags);
    if (focus) addControllerCentre(effect, list, view);
    // Under a camera the focused object is where the guides' axes cross.
    if (focus) CameraGuides::markFocusedObject(view, position);
}

// Axis and corner handles of section point s of the focused object shown in the setting window.
void addHandleAnchors(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                      std::uint32_t width, std::uint32_t height, std::int32_t s) {
    const Edit::Object& object = *section.currentObject;
    const std::int32_t frame = sectionPointFrame(object, s);
    moveSectionTo(section, frame, frame);
    const std::vector<EffectItemNumber*>& items = effect.getPositionItems();
    Media::Float4 base = positionOf(section.view);
    Media::Float4 position = base;
    float* const axes[3] = {&position.x, &position.y, &position.z};
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) *axes[i] += static_cast<float>(items[i]->pointValue(s));
    Render::SectionView view = outputView(section);
    view.values[OutputView::kPositionX] = position.x;
    view.values[OutputView::kPositionY] = position.y;
    view.values[OutputView::kPositionZ] = position.z;
    const std::int32_t point = object.pointAtFrame(frame);
    const std::uint32_t index = point < 0 ? Anchor::kObjectIndex : static_cast<std::uint32_t>(point);
    const Media::Matrix4 p = Media::multiplyMatrix(Render::getGroupMatrix(view), Render::getCameraMatrix(view));
    const Media::Matrix4 w = Render::getWorldMatrix(view);
    Anchor::AnchorList& list = *section.anchorList;
    if (view.cameraObject() && !view.compositeObject()) {
        const std::uint32_t axisFlags[3] = {Flag::kAxisDrag | Flag::kAxisX, Flag::kAxisDrag | Flag::kAxisY,
                                            Flag::kAxisDrag | Flag::kAxisZ};
        const Media::Float4 a = Media::transformVector4(position, w);
        for (int i = 0; i < 3; ++i) {
            Media::Float4 end = position;
            (i == 0 ? end.x : i == 1 ? end.y : end.z) -= 40.0f;
            list.addLine(a, Media::transformVector4(end, w), section.currentObject, entry, index, position, w,
                         axisFlags[i]);
        }
    }
    EffectItemNumber* const size = findSizeItem(effect, &object);
    if (size && canResize(effect, section, size) && size->isEditableAt(section)) {
        std::uint32_t flags = 0;
        if (size != effect.getZoomItem()) flags |= Flag::kResizeSize;
        const Media::Matrix4 placement = Render::getObjectMatrix(view);
        const Media::Float4 middle = Media::transformVector4({0, 0, 0, 1}, placement);
        // The position's offset from the frame's middle scales with the resize.
        const Media::Float4 offset{position.x - middle.x, position.y - middle.y, position.z - middle.z,
                                   static_cast<float>(size->getValue(section) / 100.0)};
        list.addCornerHandles(section.currentObject, entry, index, static_cast<float>(width),
                              static_cast<float>(height), base, offset, placement, p, w, flags);
    }
}

// The anchor of section point k.
void addSectionAnchor(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                      std::uint32_t width, std::uint32_t height, std::int32_t k, std::uint32_t flags) {
    const std::vector<EffectItemNumber*>& items = effect.getPositionItems();
    const Edit::Object& object = *section.currentObject;
    const auto c = static_cast<std::int64_t>(object.sections.size()) + 1;
    bool movable = false;
    for (const EffectItemNumber* item : items) {
        // An item with a point for each section point decides the inner points; one that has only its
        // first and last (ignoring its midpoints) still has the object's first and last section points.
        const auto n = static_cast<std::int64_t>(item->values().size());
        if (k > 0 && k < c && n >= 2 && n != c + 1) return;
        // Asked for the point a drag of this anchor would move: a single point, or the last one at the
        // object's end, rather than the section point's number, which can lie past the item's points.
        const std::int64_t chosen = n < 2 || k == 0 ? 0 : k < c ? k : n - 1;
        const auto point = static_cast<std::int32_t>(item->clampValueIndex(chosen));
        if (item->movement() && item->movement()->isMovablePoint(*item, point)) movable = true;
    }
    if (!movable) return;
    const std::int32_t frame = sectionPointFrame(object, k);
    moveSectionTo(section, frame, frame);
    const Render::SectionView view = sectionPointView(effect, section);
    const Media::Matrix4 p = Media::multiplyMatrix(Render::getGroupMatrix(view), Render::getCameraMatrix(view));
    const Media::Matrix4 w = Render::getWorldMatrix(view);
    const Media::Float4 position = positionOf(view);
    const auto index = static_cast<std::uint32_t>(k);
    // A size item whose movement is time-controlled keeps the outline to the first and last frames, as
    // the corner handles are.
    if (!section.fixedSize && canResize(effect, section, findSizeItem(effect, &object))) {
        AnchorEffects::addBoundsAnchor(effect, section, entry, index, flags, static_cast<float>(width),
                                       static_cast<float>(height), position, p, w);
        return;
    }
    if (!section.fixedSize && section.screenAligned) {
        AnchorEffects::addScreenRectAnchor(effect, section, entry, index, flags, static_cast<float>(width),
                                           static_cast<float>(height), view, w);
        return;
    }
    const Media::Float4 local = section.fixedSize ? centreOf(view) : Media::Float4{0, 0, 0, 1};
    Anchor::AnchorItem& item = section.anchorList->addObjectPoint(section.currentObject, entry, index, local, p, flags);
    item.matrix = w;
    item.origin = position;
    item.current = position;
}

// Snaps p (a position in the dragged anchor's parent space) to the snap targets within 8 pixels.
void snapDrag(const Anchor::AnchorEvent& event, Media::Float4& p) {
    const Anchor::AnchorControl* control = event.control;
    if (!control) return;
    Anchor::AnchorItem probe;
    probe.object = event.object;
    probe.effect = event.effect;
    probe.index = event.index;
    probe.flags = event.flags;
    const Anchor::AnchorItem* dragged = nullptr;
    for (const Anchor::AnchorItem* item : control->hitList) {
        if (item->sameAnchor(probe)) dragged = item;
    }
    if (!dragged) return;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    const float sceneW = scene ? static_cast<float>(scene->width) : 1.0f;
    const float sceneH = scene ? static_cast<float>(scene->height) : 1.0f;
    std::vector<Anchor::Point> moving;
    auto selected = [](const Edit::Object* o) { return o && o->selected; };
    if (dragged->flags & Flag::kOfferSnapPoints) {
        for (const auto& target : control->snapTargets) {
            if (selected(target.object)) moving.push_back({target.x, target.y});
        }
    } else {
        moving = dragged->snapPoints;
    }
    const Anchor::DisplayRect rect = event.displayRect();
    const float tx = 8.0f / (std::max(rect.right - rect.left, 1.0f) / 2);
    const float ty = 8.0f / (std::max(rect.bottom - rect.top, 1.0f) / 2);
    // The move is taken from where the record's points stood when they were laid out: the frame is drawn
    // again while the drag goes on, and a record of a later frame already shows the object moved part of
    // the way. Counted from the press, that part would count twice and the object would snap early and
    // land off the target.
    const float moveX = (p.x - dragged->origin.x) / (sceneW / 2), moveY = (p.y - dragged->origin.y) / (-sceneH / 2);
    std::vector<Anchor::AnchorControl::SnapTarget> targets;
    for (const auto& target : control->snapTargets) {
        if (target.object == event.object.get() || selected(target.object)) continue;
        targets.push_back(target);
    }
    targets.push_back({nullptr, 1, 1});
    targets.push_back({nullptr, -1, -1});
    float sx = 0, sy = 0;
    for (const Anchor::Point& m : moving) {
        for (const auto& s : targets) {
            const float dx = s.x - (m.x + moveX), dy = s.y - (m.y + moveY);
            if (std::fabs(dx) < tx) sx = dx;
            if (std::fabs(dy) < ty) sy = dy;
        }
    }
    p.x += (sceneW / 2) * sx;
    p.y += (-sceneH / 2) * sy;
}

void dragResize(MoveEffect& effect, const Anchor::AnchorEvent& event) {
    const Media::Float4 a = sub(event.origin, event.pivot), b = sub(event.current, event.pivot);
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const float la = std::max(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 16.0f);
    const float lb = dot > 0 ? std::max(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), 16.0f) : 16.0f;
    const float r = lb / la;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = sectionCountOf(event);
    if (EffectItemNumber* size = findSizeItem(effect, event.object.get()))
        size->setDragValue(index, sections, r * event.offset.w * 100.0);
    const float q[3] = {event.pivot.x + r / 2 * a.x + r * event.offset.x,
                        event.pivot.y + r / 2 * a.y + r * event.offset.y,
                        event.pivot.z + r / 2 * a.z + r * event.offset.z};
    const float base[3] = {event.base.x, event.base.y, event.base.z};
    const std::vector<EffectItemNumber*>& items = effect.getPositionItems();
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) items[i]->setDragValue(index, sections, q[i] - base[i]);
}

// Whether the section's object stands under no group control or under a flat one (enclosing ones included).
bool isUnderFlatOrNoGroup(const Render::RenderSection& section) {
    const std::shared_ptr<Edit::Object> group = section.view.groupObject();
    if (!group) return true;
    const auto* control = group->effects.empty() ? nullptr : dynamic_cast<const GroupControl*>(group->effects[0].get());
    return control && control->isFlat();
}

}  // namespace

EffectItemNumber* findSizeItem(MoveEffect& effect, const Edit::Object* object) {
    if (effect.kind == EffectBase::kOutput && object && !object->effects.empty() &&
        object->effects.front()->kind == EffectBase::kInput) {
        auto* size = dynamic_cast<EffectItemNumber*>(object->effects.front()->findItem(L"サイズ"));
        if (size && (!size->movement() || size->movement()->pointCount == 1)) return size;
    }
    return effect.getZoomItem();
}

bool canResize(const MoveEffect& effect, const Render::RenderSection& section, const EffectItemNumber* sizeItem) {
    if (section.fixedSize || section.noResize || section.screenAligned || effect.centreOff) return false;
    const bool atEnds = section.frame == section.object.firstFrame || section.frame == section.object.lastFrame;
    for (const EffectItemNumber* item : effect.getPositionItems()) {
        if (item->movement() && !item->movement()->followsMidpoints) return atEnds;
    }
    if (sizeItem && sizeItem->movement() && !sizeItem->movement()->followsMidpoints) return atEnds;
    return true;
}

void makeAnchor(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                std::uint32_t width, std::uint32_t height) {
    const Edit::EditOptions* options = editOptions();
    effect.centreOff = options && options->displayObjectCenterAnchor.value() ? 1 : 0;
    std::uint32_t objectFlags = Flag::kObjectAnchor, sectionFlags = Flag::kSectionPoint;
    // Snap positions are screen positions: under a camera or a composite, or a group that turns or moves
    // in depth, the object's anchors are no longer where its X and Y put them on the screen, and its
    // objects neither snap nor offer snap points.
    if (!section.view.cameraObject() && !section.view.compositeObject() && isUnderFlatOrNoGroup(section)) {
        if (section.snapSource) {
            objectFlags |= Flag::kSnapWhenDragged;
            sectionFlags |= Flag::kSnapWhenDragged;
        }
        if (section.snapTarget) objectFlags |= Flag::kOfferSnapPoints;
    }
    const Edit::Object& object = *section.currentObject;
    if (object.clipping && section.clippingIcon) {
        section.anchorList->addIconButton(section.currentObject, entry, Anchor::kClippingIconIndex,
                                          Edit::ViewOptions::instance().visibleClippingObject ? 3 : 4);
    }
    addObjectAnchors(effect, section, entry, width, height, objectFlags);
    if (!isFocusObject(section)) return;
    // The handles, section points and path belong to the object the setting window edits.
    const AnchorEffects::SettingWindowTarget shown = AnchorEffects::settingWindowTarget();
    if (shown.object != section.currentObject) return;
    addHandleAnchors(effect, section, entry, width, height, shown.sectionPoint);
    if (!anyMoves(effect)) return;
    const auto count = static_cast<std::int32_t>(object.sections.size()) + 1;
    for (std::int32_t k = 0; k <= count; ++k) addSectionAnchor(effect, section, entry, width, height, k, sectionFlags);
    AnchorEffects::addMotionPathAnchor(effect, section);
}

Media::Float4 getAnchorPosition(MoveEffect& effect, Render::RenderSection& section, double time) {
    moveSectionTo(section, static_cast<std::int32_t>(std::floor(time)), time);
    const Render::SectionView view = sectionPointView(effect, section);
    const Media::Matrix4 p = Media::multiplyMatrix(Render::getGroupMatrix(view), Render::getCameraMatrix(view));
    const Media::Float4 local = section.fixedSize ? centreOf(view) : Media::Float4{0, 0, 0, 1};
    return Media::transformVector4(local, p);
}

void dragAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) {
    Media::Float4 p;
    // Through a matrix that cannot be inverted (a zoom of 0) the step changes nothing.
    if (!Anchor::screenDeltaToWorld(event, p, event.origin, event.matrix, static_cast<float>(event.totalX),
                                    static_cast<float>(event.totalY)))
        return;
    const Media::Float4 before = event.current;
    Media::Float4 d = sub(p, before);
    event.current = p;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = sectionCountOf(event);
    const std::vector<EffectItemNumber*>& items = effect.getPositionItems();
    if (event.flags & Flag::kResizeHandle) {
        dragResize(effect, event);
        return;
    }
    if (event.flags & Flag::kAxisDrag) {
        const float f = event.pivot.x;
        if ((event.flags & Flag::kAxisX) && items.size() > 0) {
            items[0]->dragValue(index, sections, f * d.x);
        } else if ((event.flags & Flag::kAxisY) && items.size() > 1) {
            items[1]->dragValue(index, sections, f * d.y);
        } else if ((event.flags & Flag::kAxisZ) && items.size() > 2) {
            items[2]->dragValue(index, sections, f * d.z);
        }
        return;
    }
    const Edit::EditOptions* options = editOptions();
    if (options && options->anchorObjectMoveSnap.value() && (event.flags & Flag::kSnapWhenDragged)) {
        const Media::Float4 unsnapped = p;
        snapDrag(event, p);
        if (event.shift && !(event.flags & Flag::kRawDelta)) {
            if (std::abs(event.totalX) >= std::abs(event.totalY)) {
                p.y = unsnapped.y;
            } else {
                p.x = unsnapped.x;
            }
        }
        d = sub(p, before);
        event.current = p;
    }
    const float delta[3] = {d.x, d.y, d.z};
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) items[i]->dragValue(index, sections, delta[i]);
}

void keyAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) {
    const Edit::EditOptions* options = editOptions();
    if (!options) return;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = sectionCountOf(event);
    const std::vector<EffectItemNumber*>& items = effect.getPositionItems();
    const double move = options->mediaMoveDelta.value(), zoom = options->mediaZoomDelta.value(),
                 rotate = options->mediaRotateDelta.value();
    auto change = [&](EffectItemNumber* item, double delta) {
        if (item) item->dragValue(index, sections, delta);
    };
    const bool moves = items.size() >= 2;
    switch (event.key) {
        case 98:
            if (moves) change(items[1], move);
            break;
        case 100:
            if (moves) change(items[0], -move);
            break;
        case 102:
            if (moves) change(items[0], move);
            break;
        case 104:
            if (moves) change(items[1], -move);
            break;
        case 106:
            change(effect.getRotationItem(), rotate);
            break;
        case 107:
            change(effect.getZoomItem(), zoom);
            break;
        case 109:
            change(effect.getZoomItem(), -zoom);
            break;
        case 111:
            change(effect.getRotationItem(), -rotate);
            break;
        default:
            break;
    }
}

}  // namespace Effect::MoveEffectAnchors
