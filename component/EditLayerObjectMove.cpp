#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "component/BeatGrid.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "platform/ui/Input.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;

bool shiftHeld() { return Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Shift); }

// What every drag step's section says: the lanes re-sorted, the setting window recounts the focus
// object's sections, the tool windows re-read their frames.
void setStepFlags(Edit::UpdateSection& section) {
    section.refreshLanes = 1;
    section.resetSettingSection = 1;
    section.refreshTimeSetting = 1;
}

// The last object of the lane that starts before the object, or null.
const Edit::Object* previousObject(const Edit::Scene& scene, const Edit::Object& object) {
    const Edit::LayerLane& lane = scene.getLayerLane(object.layer);
    auto it = lane.upperBoundStart(object.start - 1);
    if (it == lane.objects.begin()) return nullptr;
    return (--it)->get();
}

// The first object of the lane whose end is after the object's end, or null.
const Edit::Object* nextObject(const Edit::Scene& scene, const Edit::Object& object) {
    const Edit::LayerLane& lane = scene.getLayerLane(object.layer);
    auto it = lane.lowerBoundEnd(object.end + 1);
    return it == lane.objects.end() ? nullptr : it->get();
}

bool controlsLayers(const std::vector<ObjectPtr>& objects) {
    return std::any_of(objects.begin(), objects.end(), [](const ObjectPtr& o) { return o->controlsLayers != 0; });
}

}  // namespace

std::int32_t EditLayerObjectControl::pointFrame(const Edit::Object& object, std::int32_t k) {
    if (k <= 0) return object.start;
    if (k <= object.getSectionPointCount()) return object.start + object.sections[static_cast<std::size_t>(k - 1)];
    return object.end + 1;
}

std::int32_t EditLayerObjectControl::snapRadius() const {
    const Edit::Scene* scene = owner->scene();
    return 80000 / std::max(1, scene ? scene->frameZoom.zoom : 10000) + 1;
}

// ---- snapping -----------------------------------------------------------------------------------------------

void EditLayerObjectControl::findSnapFrame(std::int32_t frame, std::int32_t& offset, bool skipSelected, bool useGrid,
                                           bool useCursor) {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    std::int64_t best = std::llabs(offset);
    std::int64_t target = 0;
    bool found = false;
    const auto consider = [&](std::int64_t candidate) {
        const std::int64_t distance = std::llabs(candidate - frame);
        if (distance < best) {
            best = distance;
            target = candidate;
            found = true;
        }
    };
    for (std::int32_t layer = 0; layer <= scene->lastUsedLayer && best >= 1; ++layer) {
        const Edit::LayerLane& lane = scene->getLayerLane(layer);
        for (auto it = lane.lowerBoundEnd(static_cast<std::int32_t>(frame - best));
             it != lane.objects.end() && (*it)->start <= frame + best; ++it) {
            const Edit::Object& object = **it;
            if (skipSelected && object.selected) continue;
            for (std::int32_t k = 0; k <= object.getSectionPointCount() + 1; ++k) consider(pointFrame(object, k));
        }
    }
    if (useGrid && owner->tempoGrid != 0) {
        BeatGrid grid = BeatGrid::beats(*scene);
        bool usable = grid.isVisible();
        if (!usable && scene->tempoBeat >= 2) {
            grid = BeatGrid::bars(*scene);
            usable = grid.isVisible();
        }
        if (usable) {
            const std::int64_t line = grid.lineFrame(grid.nearestLineIndex(frame));
            if (line >= 0) consider(line);
        }
    }
    if (useCursor && best >= 1) consider(scene->getCursorFrame());
    if (found) offset = static_cast<std::int32_t>(target - frame);
}

void EditLayerObjectControl::snapDragFrame(std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const ObjectPtr object = hoverMark.object;
    if (!edit || edit->options().layerObjectMoveSnap == 0 || !object) return;
    const std::int32_t radius = snapRadius();
    std::int32_t offset = radius;
    switch (drag.mode) {
        case Move:
            findSnapFrame(object->start + delta, offset, true, true, true);
            findSnapFrame(object->end + 1 + delta, offset, true, true, true);
            break;
        case TrimStart:
            findSnapFrame(object->start + delta, offset, true, true, true);
            break;
        case TrimEnd:
            findSnapFrame(object->end + 1 + delta, offset, true, true, true);
            break;
        case SectionPointDrag:
            findSnapFrame(pointFrame(*object, hoverMark.point) + delta, offset, true, true, true);
            break;
        default:
            return;
    }
    if (std::abs(offset) < radius) delta += offset;
}

std::int32_t EditLayerObjectControl::snapFrame(std::int32_t frame) {
    Edit::EditService* edit = editService();
    if (!edit || edit->options().layerObjectMoveSnap == 0) return frame;
    const std::int32_t radius = snapRadius();
    std::int32_t offset = radius;
    findSnapFrame(frame, offset, false, true, true);
    return std::abs(offset) < radius ? frame + offset : frame;
}

// ---- moves --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::dragMoveObject(std::int32_t x, std::int32_t y) {
    Edit::Scene* scene = owner->scene();
    if (!scene) return;
    const std::int32_t h = std::max(1, layerHeight);
    const std::int32_t yy = y + moveRowOffset;
    std::int32_t layerDelta = yy / h + scene->displayLayer - drag.appliedLayer;
    std::int32_t frameDelta = frameAtX(x) - drag.appliedFrame;
    snapDragFrame(frameDelta);

    if (shiftHeld()) {
        const std::int64_t totalFrames = std::int64_t{drag.appliedFrame} - drag.pressFrame + frameDelta;
        const std::int64_t totalLayers = std::int64_t{drag.appliedLayer} - drag.pressLayer + layerDelta;
        if (std::llabs(totalLayers) * h <= (std::llabs(totalFrames) * scene->frameZoom.zoom + 5000) / 10000)
            layerDelta = drag.pressLayer - drag.appliedLayer;
        else
            frameDelta = drag.pressFrame - drag.appliedFrame;
    }

    double ratio = 50.0;
    if (const auto* settings = System::Singleton<Setting::SettingService>::instance())
        ratio = settings->dragAutoScrollRatio.value();
    const std::int32_t visible = owner->getVisibleLayers();
    if (yy <= -h) {
        const std::int32_t q = static_cast<std::int32_t>(std::lround((h - yy) / h * ratio / 100.0));
        scene->displayLayer = std::max(0, scene->displayLayer - std::max(q, 1));
    } else if (yy >= (visible - 1) * h) {
        const std::int32_t q = static_cast<std::int32_t>(std::lround((yy - (visible - 1) * h) / h * ratio / 100.0));
        scene->displayLayer =
            std::min(std::max(0, owner->getTotalLayers() - visible), scene->displayLayer + std::max(q, 1));
    }
    scene->displayFrame = owner->getAutoScrollFrame(x);

    moveSelectedObject(layerDelta, frameDelta);
    // A selection pinned at frame 0 or layer 0 does not move, but the auto-scroll above may have moved the
    // view: bring it on screen (nothing is drawn when the view stayed).
    if (layerDelta == 0 && frameDelta == 0) owner->setScrollPosition(scene->displayLayer, scene->displayFrame);
    drag.appliedLayer += layerDelta;
    drag.appliedFrame += frameDelta;
}

void EditLayerObjectControl::moveSelectedObject(std::int32_t& layerDelta, std::int32_t& frameDelta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    const auto nothing = [&] {
        layerDelta = 0;
        frameDelta = 0;
    };
    if (!scenePtr || scenePtr->selection.objects.empty()) return nothing();
    Edit::Scene& scene = *scenePtr;
    const std::int32_t layerShift = drag.appliedLayer - drag.pressLayer;
    const std::int32_t highest = dragRange.maxLayer + layerShift;
    const std::int32_t lowest = dragRange.minLayer + layerShift;
    const std::int32_t lastLayer = owner->getTotalLayers() - 1;
    if (layerDelta > 0 && highest + layerDelta > lastLayer) layerDelta = std::max(0, lastLayer - highest);
    if (layerDelta < 0 && lowest + layerDelta < 0) layerDelta = -lowest;
    if (layerDelta == 0 && frameDelta == 0) return nothing();
    const std::int32_t lowestStart = dragRange.minStart + drag.appliedFrame - drag.pressFrame;
    if (frameDelta < 0 && lowestStart + frameDelta < 0) frameDelta = -lowestStart;
    if (layerDelta == 0 && frameDelta == 0) return nothing();

    const std::int32_t requested = frameDelta;
    while (!resolveMoveCollision(layerDelta, frameDelta, requested)) {
        if (layerDelta == 0 && frameDelta == 0) {
            // Nowhere to go: only what the auto-scroll of this step moved comes on screen.
            owner->setScrollPosition(scene.displayLayer, scene.displayFrame);
            return;
        }
    }

    const std::vector<ObjectPtr> selected = scene.selection.objects;
    const std::int32_t lengthBefore = scene.length;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setStepFlags(section);
    for (const ObjectPtr& object : selected) {
        const std::int32_t layer = object->layer + layerDelta;
        if (layer != object->layer) scene.setObjectLayer(object, layer);
        object->start += frameDelta;
        object->end += frameDelta;
        scene.markObjectChanged(*object);
    }
    section.close();

    const bool oneRow = layerDelta == 0 && dragRange.minLayer == dragRange.maxLayer && scene.length == lengthBefore &&
                        !controlsLayers(selected);
    owner->updateView(oneRow ? selected.front()->layer : -1);
}

bool EditLayerObjectControl::isMoveFree(std::int32_t layerShift, std::int32_t frameBase, std::int32_t& offset) const {
    if (offset == 0) return false;
    const Edit::Scene* scene = owner->scene();
    if (!scene) return false;
    bool free = true;
    std::int64_t next = offset;
    for (const auto& [layer, span] : dragRange.spans) {
        const std::int64_t shift = std::int64_t{frameBase} + offset;
        const std::int64_t start = span.start + shift;
        const std::int64_t end = span.end + shift;
        if (offset <= -1 && start < 0) {
            next = std::max<std::int64_t>(next, -(std::int64_t{span.start} + frameBase));
            free = false;
            continue;
        }
        const Edit::LayerLane& lane = scene->getLayerLane(layer + layerShift);
        const auto first = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, INT32_MIN, INT32_MAX));
        for (auto it = lane.lowerBoundEnd(first); it != lane.objects.end() && (*it)->start <= end; ++it) {
            const Edit::Object& other = **it;
            if (other.selected) continue;
            free = false;
            if (offset >= 1) {
                // The block ends right before the object met (the earliest of those met wins).
                next = std::min<std::int64_t>(
                    next, std::max<std::int64_t>(std::int64_t{other.start} - 1 - span.end - frameBase, 0));
            } else {
                // The block starts right after the object met (the latest of those met wins).
                next = std::max<std::int64_t>(
                    next, std::min<std::int64_t>(std::int64_t{other.end} + 1 - span.start - frameBase, 0));
            }
        }
    }
    if (free) return true;
    offset = static_cast<std::int32_t>(next);
    return false;
}

bool EditLayerObjectControl::resolveMoveCollision(std::int32_t& layerDelta, std::int32_t& frameDelta,
                                                  std::int32_t requested) {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return false;
    const std::int32_t layerShift = drag.appliedLayer - drag.pressLayer + layerDelta;
    const std::int32_t applied = drag.appliedFrame - drag.pressFrame;
    const std::int32_t wanted = applied + frameDelta;
    const std::int32_t left = scene->displayFrame;
    const std::int32_t visible = owner->getVisibleFrames();

    const auto search = [&](std::int32_t d, std::int32_t& shift) {
        const std::int32_t base = wanted - d;
        while (true) {
            if (isMoveFree(layerShift, base, d)) {
                shift = base + d;
                return true;
            }
            if (d == 0) return false;
        }
    };
    std::int32_t earlierShift = 0, laterShift = 0;
    const bool earlier =
        search(std::max(std::min(dragRange.maxEnd - left, dragRange.minStart) + wanted, 0), earlierShift);
    const bool later = search(std::min(dragRange.minStart - visible - left + wanted, 0), laterShift);
    if (!earlier && !later) {
        if (layerDelta != 0) {
            layerDelta += layerDelta > 0 ? -1 : 1;
            frameDelta = requested;
        } else {
            frameDelta = 0;
        }
        return false;
    }
    std::int32_t chosen = earlier ? earlierShift : laterShift;
    if (earlier && later)
        chosen = std::llabs(std::int64_t{laterShift} - wanted) <= std::llabs(std::int64_t{earlierShift} - wanted)
                     ? laterShift
                     : earlierShift;
    frameDelta = chosen - applied;
    return true;
}

// ---- trims --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::prepareTrimSelection(bool startTrim) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr) return;
    Edit::Scene& scene = *scenePtr;
    if (!scene.selection.objects.empty()) {
        // The trim applies to the selection as it stands: marks that an earlier trim left on these objects
        // must not make them follow as neighbours now.
        for (const ObjectPtr& object : scene.selection.objects) object->dragMark = 0;
        return;
    }
    const ObjectPtr grabbed = hoverMark.object;
    if (!grabbed || grabbed->layer < 0) return;
    const bool related = edit->options().moveStartEndWithRelatedObject != 0;
    edit->selectObject(grabbed, false);
    grabbed->dragMark = 0;

    if (related) {
        const Edit::LayerLane& lane = scene.getLayerLane(grabbed->layer);
        ObjectPtr neighbour;
        if (startTrim) {
            auto it = lane.lowerBoundEnd(grabbed->start - 1);
            if (it != lane.objects.end() && *it != grabbed && (*it)->end == grabbed->start - 1) neighbour = *it;
        } else {
            auto it = lane.upperBoundStart(grabbed->end);
            if (it != lane.objects.end() && (*it)->start == grabbed->end + 1) neighbour = *it;
        }
        if (neighbour) {
            edit->selectObject(neighbour, false);
            neighbour->dragMark = 1;
        }
    }
    if (grabbed->group) {
        for (const ObjectPtr& member : Edit::Group::getObjectList(grabbed->group, scene)) {
            if ((startTrim && member->start == grabbed->start) || (!startTrim && member->end == grabbed->end)) {
                edit->selectObject(member, false);
                member->dragMark = 0;
            }
            if (related && ((startTrim && member->end == grabbed->start - 1) ||
                            (!startTrim && member->start == grabbed->end + 1))) {
                edit->selectObject(member, false);
                member->dragMark = 1;
            }
        }
    }
    if (!scene.selection.objects.empty())
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

void EditLayerObjectControl::moveLayerObjectStartFrame(const Edit::Object& object, std::int32_t& delta) const {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    if (delta < 0) {
        const Edit::Object* previous = previousObject(*scene, object);
        delta = std::max(delta, previous ? previous->end - object.start + 1 : -object.start);
    } else {
        const std::int32_t limit =
            object.sections.empty() ? object.end - object.start : pointFrame(object, 1) - 1 - object.start;
        delta = std::min(delta, limit);
    }
}

void EditLayerObjectControl::moveLayerObjectEndFrame(const Edit::Object& object, std::int32_t& delta) const {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    if (delta > 0) {
        if (const Edit::Object* next = nextObject(*scene, object))
            delta = std::min(delta, next->start - object.end - 1);
    } else {
        const std::int32_t n = object.getSectionPointCount();
        const std::int32_t limit = n > 0 ? pointFrame(object, n) + 1 - object.end : object.start - object.end;
        delta = std::max(delta, limit);
    }
}

void EditLayerObjectControl::applyObjectStartFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta,
                                                   bool related) {
    const std::vector<ObjectPtr> selected = section.scene->selection.objects;
    for (const ObjectPtr& object : selected) {
        if ((object->dragMark != 0) != related) continue;
        std::int32_t d = base + delta - object->start;
        moveLayerObjectStartFrame(*object, d);
        if (object == selected.front()) delta = d;
        if (d == 0) continue;
        object->start += d;
        for (std::int32_t& offset : object->sections) offset -= d;
        section.scene->markObjectChanged(*object);
    }
}

void EditLayerObjectControl::applyObjectEndFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta,
                                                 bool related) {
    const std::vector<ObjectPtr> selected = section.scene->selection.objects;
    for (const ObjectPtr& object : selected) {
        if ((object->dragMark != 0) != related) continue;
        std::int32_t d = base + delta - object->end;
        moveLayerObjectEndFrame(*object, d);
        if (object == selected.front()) delta = d;
        if (d == 0) continue;
        object->end += d;
        section.scene->markObjectChanged(*object);
    }
}

namespace {

// Shift + trim: every selected object that is no neighbour moves whole so that its edge (start or end)
// lands on target, as far as its own neighbours allow; the first object's shift becomes the step's delta.
template <typename StartLimit, typename EndLimit>
void alignWholeObjects(Edit::UpdateSection& section, bool startEdge, std::int32_t target, std::int32_t& delta,
                       StartLimit startLimit, EndLimit endLimit) {
    const std::vector<ObjectPtr> selected = section.scene->selection.objects;
    for (const ObjectPtr& object : selected) {
        if (object->dragMark != 0) continue;
        std::int32_t d = target - (startEdge ? object->start : object->end);
        if (d < 0)
            startLimit(*object, d);
        else
            endLimit(*object, d);
        if (object == selected.front()) delta = d;
        if (d == 0) continue;
        object->start += d;
        object->end += d;
        section.scene->markObjectChanged(*object);
    }
}

}  // namespace

void EditLayerObjectControl::moveObjectStartFrame(std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr || scenePtr->selection.objects.empty()) {
        delta = 0;
        return;
    }
    Edit::Scene& scene = *scenePtr;
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    const ObjectPtr first = selected.front();
    const std::int32_t s0 = first->start;
    if (delta < 0 && selected.size() >= 2 && selected[1]->layer == first->layer)
        moveLayerObjectEndFrame(*selected[1], delta);
    else
        moveLayerObjectStartFrame(*first, delta);
    if (delta == 0) {
        showMoveTimeTip();
        return;
    }
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setStepFlags(section);
    if (delta < 0) applyObjectEndFrame(section, s0 - 1, delta, true);
    if (shiftHeld())
        alignWholeObjects(
            section, true, s0 + delta, delta,
            [this](const Edit::Object& o, std::int32_t& d) { moveLayerObjectStartFrame(o, d); },
            [this](const Edit::Object& o, std::int32_t& d) { moveLayerObjectEndFrame(o, d); });
    else
        applyObjectStartFrame(section, s0, delta, false);
    if (delta > 0) applyObjectEndFrame(section, s0 - 1, delta, true);
    section.close();
    owner->updateView(selected.size() == 1 && first->controlsLayers == 0 ? first->layer : -1);
    showMoveTimeTip();
}

void EditLayerObjectControl::moveObjectEndFrame(std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr || scenePtr->selection.objects.empty()) {
        delta = 0;
        return;
    }
    Edit::Scene& scene = *scenePtr;
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    const ObjectPtr first = selected.front();
    const std::int32_t e0 = first->end;
    if (delta > 0 && selected.size() >= 2 && selected[1]->layer == first->layer)
        moveLayerObjectStartFrame(*selected[1], delta);
    else
        moveLayerObjectEndFrame(*first, delta);
    if (delta == 0) {
        showMoveTimeTip();
        return;
    }
    const std::int32_t lengthBefore = scene.length;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setStepFlags(section);
    if (delta > 0) applyObjectStartFrame(section, e0 + 1, delta, true);
    if (shiftHeld())
        alignWholeObjects(
            section, false, e0 + delta, delta,
            [this](const Edit::Object& o, std::int32_t& d) { moveLayerObjectStartFrame(o, d); },
            [this](const Edit::Object& o, std::int32_t& d) { moveLayerObjectEndFrame(o, d); });
    else
        applyObjectEndFrame(section, e0, delta, false);
    if (delta < 0) applyObjectStartFrame(section, e0 + 1, delta, true);
    section.close();
    const bool oneRow = selected.size() == 1 && scene.length == lengthBefore && first->controlsLayers == 0;
    owner->updateView(oneRow ? first->layer : -1);
    showMoveTimeTip();
}

// ---- section points -----------------------------------------------------------------------------------------

void EditLayerObjectControl::prepareSectionSelection() {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    const ObjectPtr grabbed = hoverMark.object;
    if (!scenePtr || !grabbed || grabbed->layer < 0) return;
    Edit::Scene& scene = *scenePtr;
    // A selection kept by a key watch from an earlier press says nothing about which point to move: the
    // press grabs this point afresh, so that the drag moves it instead of doing nothing.
    if (!scene.selection.objects.empty()) edit->clearSelection(false);
    drag.keptPoints.clear();
    edit->selectObject(grabbed, false);
    const std::int32_t k = hoverMark.point;
    drag.keptPoints.push_back(k);
    const std::int32_t frame = pointFrame(*grabbed, k);
    if (grabbed->group) {
        for (const ObjectPtr& member : Edit::Group::getObjectList(grabbed->group, scene)) {
            if (member == grabbed) continue;
            const std::int32_t j = member->findSection(frame);
            if (j < 1 || j > member->getSectionPointCount() || pointFrame(*member, j) != frame) continue;
            if (edit->selectObject(member, false) && member->selected) drag.keptPoints.push_back(j);
        }
    }
    if (!scene.selection.objects.empty())
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

void EditLayerObjectControl::moveLayerObjectSectionFrame(const Edit::Object& object, bool shift, std::int32_t k,
                                                         std::int32_t& delta) const {
    if (k == -1) {
        System::Log::warn("Component::EditLayerObjectControl::moveLayerObjectSectionFrame",
                          "invalid section number.(move point)");
        delta = 0;
        return;
    }
    const Edit::Scene* scene = owner->scene();
    const std::int32_t n = object.getSectionPointCount();
    std::int32_t low = 0, high = 0;
    if (n == 0) {
        low = std::min(object.start - object.end + 1, 0);
        high = std::max(object.end - object.start - 1, 0);
    } else {
        if (k >= 2 && k <= n)
            low = pointFrame(object, k - 1) + 1 - pointFrame(object, k);
        else if (k == n + 1)
            low = pointFrame(object, n) + 1 - object.end;
        else
            low = object.start + 1 - pointFrame(object, 1);
        low = std::min(low, 0);
        if (k == 0)
            high = pointFrame(object, 1) - 1 - object.start;
        else if (k >= n)
            high = object.end - pointFrame(object, n) - 1;
        else
            high = pointFrame(object, k + 1) - pointFrame(object, k) - 1;
        high = std::max(high, 0);
    }
    if (shift && scene) {
        if (drag.pressedRightOfPoint) {
            const Edit::Object* next = nextObject(*scene, object);
            high = next ? next->start - object.end - 1 : 2000000000;
        } else {
            const Edit::Object* previous = previousObject(*scene, object);
            low = previous ? previous->end - object.start + 1 : -object.start;
        }
    }
    delta = delta > high ? high : std::max(delta, low);
}

void EditLayerObjectControl::moveObjectSectionFrame(std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr || scenePtr->selection.objects.empty()) {
        delta = 0;
        return;
    }
    Edit::Scene& scene = *scenePtr;
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    if (selected.size() != drag.keptPoints.size()) {
        System::Log::warn("Component::EditLayerObjectControl::moveObjectSectionFrame",
                          "invalid section num.(move point)");
        delta = 0;
        return;
    }
    const bool shift = shiftHeld();
    const ObjectPtr first = selected.front();
    const std::int32_t p0 = pointFrame(*first, drag.keptPoints.front());
    moveLayerObjectSectionFrame(*first, shift, drag.keptPoints.front(), delta);
    if (delta == 0) {
        showMoveTimeTip();
        return;
    }
    const std::int32_t lengthBefore = scene.length;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.resetSettingSection = 1;
    section.refreshTimeSetting = 1;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        Edit::Object& object = *selected[i];
        const std::int32_t k = drag.keptPoints[i];
        std::int32_t d = p0 + delta - pointFrame(object, k);
        moveLayerObjectSectionFrame(object, shift, k, d);
        const std::int32_t n = object.getSectionPointCount();
        if (d == 0 || k < 1 || k > n) continue;
        const auto index = static_cast<std::size_t>(k - 1);
        if (!shift) {
            object.sections[index] += d;
            continue;
        }
        if (drag.pressedRightOfPoint) {
            for (std::size_t j = index; j < object.sections.size(); ++j) object.sections[j] += d;
            object.end += d;
        } else {
            object.start += d;
            for (std::size_t j = index + 1; j < object.sections.size(); ++j) object.sections[j] -= d;
        }
        section.refreshLanes = 1;
        scene.markObjectChanged(object);
    }
    section.close();
    const bool oneRow = selected.size() == 1 && scene.length == lengthBefore && first->controlsLayers == 0;
    owner->updateView(oneRow ? first->layer : -1);
    showMoveTimeTip();
}

// ---- after a trim, and the time tip -------------------------------------------------------------------------

void EditLayerObjectControl::notifyMediaTrim() {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scene = edit ? edit->getCurrentScene() : nullptr;
    if (!scene || scene->selection.objects.empty() || scene->selection.objects.size() != drag.keptFrames.size()) return;
    const std::vector<ObjectPtr> selected = scene->selection.objects;
    const std::uint32_t kind =
        drag.mode == TrimStart ? Effect::ItemCommandRequest::StartMoved : Effect::ItemCommandRequest::EndMoved;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    // The trim's own group is still open: what the inputs record joins it, so that the edge and the
    // playback range they fit to it come back together in one undo step. Opening a group of their own
    // would clear the trim's records.
    section.joinOpenUndoGroup();
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const ObjectPtr& object = selected[i];
        if (object->effects.empty() || !object->effects.front() ||
            object->effects.front()->kind != Effect::EffectBase::kInput)
            continue;
        Effect::ItemCommandRequest request;
        request.kind = kind;
        request.section = &section;
        request.object = object;
        request.effect = object->effects.front();
        request.saved = &drag.keptFrames[i];
        request.effect->itemCommand(request);
    }
    section.close();
}

void EditLayerObjectControl::showMoveTimeTip() {
    const Edit::Scene* scene = owner->scene();
    const ObjectPtr object = hoverMark.object;
    if (!scene || owner->showMoveObjectTime == 0 || hoverMark.zone == Body || !object) return;
    std::int32_t frame = object->start;
    if (hoverMark.zone == EndEdge)
        frame = object->end + 1;
    else if (hoverMark.zone == SectionPoint)
        frame = pointFrame(*object, hoverMark.point);
    const auto seconds = [scene](std::int64_t frames) {
        return scene->videoRate == 0 ? 0.0 : static_cast<double>(frames) * scene->videoScale / scene->videoRate;
    };
    const std::wstring text = System::formatString(L"%s ( %s )", System::formatTimeCentiseconds(seconds(frame)),
                                                   formatLength(seconds(std::int64_t{frame} - object->start)));
    int x = controlRect.left + xOfFrame(frame);
    int y = controlRect.top + 3 + (object->layer + 1 - scene->displayLayer) * layerHeight;
    Platform::Ui::clientToScreen(window(), x, y);
    Window::ToolTips::show(x, y, text, 0);
}

}  // namespace Component
