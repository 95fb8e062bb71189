/*
 * Carries out the steps of a pointer drag on lane objects: moving the selection, trimming edges
 * and shifting section points. A prepare method first builds the selection for a trim or point
 * drag; after that each step receives a delta, has LaneGeometry cut it to what the lanes allow,
 * and writes the result to the objects inside an edit and an update section. Deltas are passed by
 * reference and come back as the part really applied, so the caller can keep its running totals in
 * step with the objects. The methods share drag (press position, applied totals, kept points and
 * frames) and hoverMark (the grabbed object, zone and point). The first selected object is the
 * reference for trims and point moves: its limited delta sets the target for the others.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneGeometry.h"
#include "component/LaneScale.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/file/IniValueCheck.h"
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

// One such object in the selection is enough to rule out the single-row view update at the end of
// moveSelectedObject.
bool controlsLayers(const std::vector<ObjectPtr>& objects) {
    return std::any_of(objects.begin(), objects.end(), [](const ObjectPtr& o) { return o->controlsLayers != 0; });
}

using LaneGeometry::Edge;
using LaneGeometry::pointFrame;

}  // namespace

// The radius follows the scene's lane scale; without a scene a default LaneScale supplies it, so
// callers get a number either way.
std::int32_t EditLayerObjectControl::snapRadius() const {
    const Edit::Scene* scene = owner->scene();
    return (scene ? LaneScale::of(*scene) : LaneScale()).snapReach();
}

// ---- snapping -----------------------------------------------------------------------------------------------

void EditLayerObjectControl::findSnapFrame(std::int32_t frame, std::int32_t& offset,
                                           LaneGeometry::SnapOptions options) {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    // Grid lines attract only if the caller's options ask for them and the owner has its tempo
    // grid switched on.
    options.grid = options.grid && owner->tempoGrid != 0;
    LaneGeometry::findSnapFrame(*scene, frame, offset, options);
}

// Adjusts a drag delta so that the dragged edge or point lands on a nearby snap target. Delta
// stays as it was when snapping is switched off, nothing is hovered, the drag mode has no case
// below, or no target is nearer than the radius.
void EditLayerObjectControl::snapDragFrame(std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const ObjectPtr object = hoverMark.object;
    if (!edit || edit->options().layerObjectMoveSnap == 0 || !object) return;
    const std::int32_t radius = snapRadius();
    // Starting at the radius makes it the bound to beat: findSnapFrame replaces offset only with
    // something strictly nearer, so a value still equal to the radius means that nothing was
    // found.
    std::int32_t offset = radius;
    // The dragged frame, wide and held to the frame type: a pointer far right of the last frames asks for
    // more than the limits will let the step take.
    const auto dragged = [delta](std::int64_t frame) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame + delta, INT32_MIN, INT32_MAX));
    };
    switch (drag.mode) {
        case LaneDragMode::Move:
            // Both ends of the object compete through the same offset. If the start finds a target
            // 5 frames away and the end one 2 frames away, the end's offset wins; on equal
            // distance the start's stays.
            findSnapFrame(dragged(object->start), offset, LaneGeometry::kSnapDragged);
            // The end is tried as end + 1, the first frame after the object, so that it meets the
            // start of a following object without overlapping it.
            findSnapFrame(dragged(std::int64_t{object->end} + 1), offset, LaneGeometry::kSnapDragged);
            break;
        case LaneDragMode::TrimStart:
            findSnapFrame(dragged(object->start), offset, LaneGeometry::kSnapDragged);
            break;
        case LaneDragMode::TrimEnd:
            findSnapFrame(dragged(std::int64_t{object->end} + 1), offset, LaneGeometry::kSnapDragged);
            break;
        case LaneDragMode::SectionPoint:
            findSnapFrame(dragged(pointFrame(*object, hoverMark.point)), offset, LaneGeometry::kSnapDragged);
            break;
        default:
            return;
    }
    if (std::abs(offset) < radius) delta += offset;
}

// Snaps a single frame that belongs to no dragged object. It uses the same strict radius test as
// snapDragFrame and returns the frame unchanged when snapping is off or nothing is near enough.
std::int32_t EditLayerObjectControl::snapFrame(std::int32_t frame) {
    Edit::EditService* edit = editService();
    if (!edit || edit->options().layerObjectMoveSnap == 0) return frame;
    const std::int32_t radius = snapRadius();
    std::int32_t offset = radius;
    findSnapFrame(frame, offset, LaneGeometry::kSnapToAll);
    return std::abs(offset) < radius ? frame + offset : frame;
}

// ---- moves --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::dragMoveObject(std::int32_t x, std::int32_t y) {
    // One step of a move drag. The wanted position is compared with what earlier steps applied,
    // not with the press, so whatever a step could not grant is asked for again by the next one.
    // With appliedLayer 3 and the pointer on layer 5, a step that gets only one layer leaves 4
    // applied, and the next step asks for the remaining one.
    Edit::Scene* scene = owner->scene();
    if (!scene) return;
    // At least 1, because the row height is used as a divisor here and in the scroll steps below.
    const std::int32_t h = std::max(1, layerHeight);
    const std::int32_t yy = y + moveRowOffset;
    std::int32_t layerDelta = yy / h + scene->displayLayer - drag.appliedLayer;
    std::int32_t frameDelta = frameAtX(x) - drag.appliedFrame;
    snapDragFrame(frameDelta);

    if (shiftHeld()) {
        // Shift locks the move to one axis, judged by the whole way since the press. The losing
        // axis is sent back to where it was pressed: pressed on layer 3 with layer 5 applied,
        // layerDelta becomes -2. A tie keeps the frame axis.
        const std::int64_t totalFrames = std::int64_t{drag.appliedFrame} - drag.pressFrame + frameDelta;
        const std::int64_t totalLayers = std::int64_t{drag.appliedLayer} - drag.pressLayer + layerDelta;
        // The axis the pointer went further along, in pixels, wins.
        if (std::llabs(totalLayers) * h <= LaneScale::of(*scene).pixelsOf(std::llabs(totalFrames)))
            layerDelta = drag.pressLayer - drag.appliedLayer;
        else
            frameDelta = drag.pressFrame - drag.appliedFrame;
    }

    // Used when there is no settings service. At 50 percent, 5 rows passed give 2.5, which rounds
    // to 3 rows scrolled.
    double ratio = 50.0;
    if (const auto* settings = System::Singleton<Setting::SettingService>::instance())
        ratio = settings->dragAutoScrollRatio.value();
    const std::int32_t visible = owner->getVisibleLayers();
    // Rows scrolled for rows passed, at least one; held to the layer range in double before it becomes an
    // int, since a ratio edited by hand into the settings file may make a step no int holds.
    const auto rowsToScroll = [ratio](std::int64_t rowsPassed) {
        return std::max(std::round(static_cast<double>(rowsPassed) * ratio / 100.0), 1.0);
    };
    // Integer division rounds toward zero, so the first row above the top still counts as row 0
    // and scrolling starts only a full row above. At yy == -h the count is 2 rows, which scrolls
    // by 1 at a ratio of 50.
    if (yy <= -h) {
        const double q = rowsToScroll((std::int64_t{h} - yy) / h);
        scene->displayLayer = static_cast<std::int32_t>(std::max(0.0, scene->displayLayer - q));
    } else if (yy >= (visible - 1) * h) {
        // Scrolling down starts on the last visible row. With 10 visible rows of 20 pixels that is
        // from yy 180; at 240 three rows are passed, 1.5 rounds to 2, and the view stops at the
        // last layer that still fills it.
        const double q = rowsToScroll((std::int64_t{yy} - std::int64_t{visible - 1} * h) / h);
        const double last = std::max(0, owner->getTotalLayers() - visible);
        scene->displayLayer = static_cast<std::int32_t>(std::min(last, scene->displayLayer + q));
    }
    // Must be set before the move, since resolveMoveCollision takes displayFrame as the left
    // border of its search. layerDelta and frameDelta were worked out from the old view, so this
    // scroll adds to the movement only at the next step.
    scene->displayFrame = owner->getAutoScrollFrame(x);

    moveSelectedObject(layerDelta, frameDelta);
    // A selection pinned at frame 0 or layer 0 does not move, but the auto-scroll above may have moved the
    // view: bring it on screen (nothing is drawn when the view stayed).
    if (layerDelta == 0 && frameDelta == 0) owner->setScrollPosition(scene->displayLayer, scene->displayFrame);
    // Only what moveSelectedObject left in the deltas is added, which keeps the totals equal to
    // the real displacement of the objects.
    drag.appliedLayer += layerDelta;
    drag.appliedFrame += frameDelta;
}

// Moves the whole selection by one step and hands back the deltas that were applied, both zero if
// nothing could move. The limits come first, then the search for a free place, and only then is an
// edit opened, so a blocked step records nothing.
void EditLayerObjectControl::moveSelectedObject(std::int32_t& layerDelta, std::int32_t& frameDelta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    const auto nothing = [&] {
        layerDelta = 0;
        frameDelta = 0;
    };
    if (!scenePtr || scenePtr->selection.objects.empty()) return nothing();
    Edit::Scene& scene = *scenePtr;
    // dragRange is treated as the selection's extent at the press, so the shift applied since then
    // is added to get the present extent. With maxLayer 4 and a shift of 2 the highest layer is 6;
    // if the last layer is 7, a layerDelta of 3 is cut to 1.
    const std::int32_t layerShift = drag.appliedLayer - drag.pressLayer;
    const std::int32_t highest = dragRange.maxLayer + layerShift;
    const std::int32_t lowest = dragRange.minLayer + layerShift;
    const std::int32_t lastLayer = owner->getTotalLayers() - 1;
    if (layerDelta > 0 && highest + layerDelta > lastLayer) layerDelta = std::max(0, lastLayer - highest);
    if (layerDelta < 0 && lowest + layerDelta < 0) layerDelta = -lowest;
    if (layerDelta == 0 && frameDelta == 0) return nothing();
    const std::int32_t lowestStart = dragRange.minStart + drag.appliedFrame - drag.pressFrame;
    // The earliest start stops at frame 0 and takes the whole selection's delta with it, so the
    // distances between the objects are kept.
    if (frameDelta < 0 && lowestStart + frameDelta < 0) frameDelta = -lowestStart;
    // Nor past the last frame an object may reach, so that every end + 1 is still a frame.
    const std::int64_t highestEnd = std::int64_t{dragRange.maxEnd} + drag.appliedFrame - drag.pressFrame;
    if (frameDelta > 0 && highestEnd + frameDelta > Edit::IniValueCheck::kMaxFrame)
        frameDelta = static_cast<std::int32_t>(std::max<std::int64_t>(Edit::IniValueCheck::kMaxFrame - highestEnd, 0));
    if (layerDelta == 0 && frameDelta == 0) return nothing();

    // Kept because each layer tried has to start from the frames first asked for, not from the
    // result of a failed try. A step of 2 layers and 5 frames is tried as (2,5), (1,5) and (0,5),
    // and ends at (0,0) if none fits.
    const std::int32_t requested = frameDelta;
    while (!resolveMoveCollision(layerDelta, frameDelta, requested)) {
        if (layerDelta == 0 && frameDelta == 0) {
            // Nowhere to go: only what the auto-scroll of this step moved comes on screen.
            owner->setScrollPosition(scene.displayLayer, scene.displayFrame);
            return;
        }
    }

    // The loop runs over a copy, so it does not depend on what the calls inside it do to the
    // scene's own list.
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    const std::int32_t lengthBefore = scene.length;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setStepFlags(section);
    for (const ObjectPtr& object : selected) {
        const std::int32_t layer = object->layer + layerDelta;
        // The lane change goes through the scene, while frames are written directly; refreshLanes,
        // set by setStepFlags, then has the lanes re-sorted for the new starts and ends.
        if (layer != object->layer) scene.setObjectLayer(object, layer);
        object->start += frameDelta;
        object->end += frameDelta;
        scene.markObjectChanged(*object);
    }
    section.close();

    // A single row is enough only if no layer changed, the selection lies on one layer, the scene
    // kept its length and no moved object controls layers. In other cases -1 is passed instead of
    // a row.
    const bool oneRow = layerDelta == 0 && dragRange.minLayer == dragRange.maxLayer && scene.length == lengthBefore &&
                        !controlsLayers(selected);
    owner->updateView(oneRow ? selected.front()->layer : -1);
}

// Tries one layer step for moveSelectedObject. True means that frameDelta now holds a shift that
// fits. False means the deltas were reduced, by one layer or, on the object's own row, to no
// frames at all, and the caller has to test them again.
bool EditLayerObjectControl::resolveMoveCollision(std::int32_t& layerDelta, std::int32_t& frameDelta,
                                                  std::int32_t requested) {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return false;
    // The search works with shifts measured from the press, as dragRange does. With 10 frames
    // applied and a step of 5 it looks for a place near 15; if 12 is free, the step becomes 12 -
    // 10 = 2.
    const std::int32_t applied = drag.appliedFrame - drag.pressFrame;
    LaneGeometry::MoveSearch search;
    search.layerShift = drag.appliedLayer - drag.pressLayer + layerDelta;
    search.wanted = applied + frameDelta;
    search.leftFrame = scene->displayFrame;
    search.visibleFrames = owner->getVisibleFrames();
    const std::optional<std::int32_t> shift = LaneGeometry::findFreeShift(*scene, dragRange, search);
    if (shift) {
        frameDelta = *shift - applied;
        return true;
    }
    // No room on this row: give up one layer of the step (and retry the frames asked for), or stop.
    if (layerDelta != 0) {
        layerDelta += layerDelta > 0 ? -1 : 1;
        frameDelta = requested;
    } else {
        frameDelta = 0;
    }
    return false;
}

// ---- trims --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::prepareTrimSelection(Edge edge) {
    // Builds the selection for a trim, unless one exists already. The grabbed object is selected
    // first and a touching neighbour second, because trimEdge takes the first object as its
    // reference and looks at the second for the neighbour's limit. Objects marked related follow
    // with their opposite edge.
    const bool startTrim = edge == Edge::Start;
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr) return;
    Edit::Scene& scene = *scenePtr;
    if (!scene.selection.objects.empty()) {
        // The trim applies to the selection as it stands: marks that an earlier trim left on these objects
        // must not make them follow as neighbours now.
        for (const ObjectPtr& object : scene.selection.objects) object->related = 0;
        return;
    }
    const ObjectPtr grabbed = hoverMark.object;
    if (!grabbed || grabbed->layer < 0) return;
    // With this option off no touching object is selected, so the trim opens a gap or is stopped
    // at the neighbour.
    const bool related = edit->options().moveStartEndWithRelatedObject != 0;
    edit->selectObject(grabbed, false);
    grabbed->related = 0;

    if (related) {
        const Edit::LayerLane& lane = scene.getLayerLane(grabbed->layer);
        ObjectPtr neighbour;
        if (startTrim) {
            // Only an object that touches counts. If the grabbed one starts at 100, the neighbour
            // must end at exactly 99; an object ending at 98 stays out of the trim.
            auto it = lane.lowerBoundEnd(grabbed->start - 1);
            if (it != lane.objects.end() && *it != grabbed && (*it)->end == grabbed->start - 1) neighbour = *it;
        } else {
            auto it = lane.upperBoundStart(grabbed->end);
            if (it != lane.objects.end() && (*it)->start == grabbed->end + 1) neighbour = *it;
        }
        if (neighbour) {
            edit->selectObject(neighbour, false);
            neighbour->related = 1;
        }
    }
    if (grabbed->group) {
        for (const ObjectPtr& member : Edit::Group::getObjectList(grabbed->group, scene)) {
            // Group members with the same edge frame are trimmed along with the grabbed object, on
            // whatever layer they are. Members that touch that edge from the other side join as
            // related neighbours if the option is on.
            if ((startTrim && member->start == grabbed->start) || (!startTrim && member->end == grabbed->end)) {
                edit->selectObject(member, false);
                member->related = 0;
            }
            if (related && ((startTrim && member->end == grabbed->start - 1) ||
                            (!startTrim && member->start == grabbed->end + 1))) {
                edit->selectObject(member, false);
                member->related = 1;
            }
        }
    }
    // Listeners are called once, after the whole selection is in place, so they do not see it half
    // built.
    if (!scene.selection.objects.empty())
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

// Moves one edge of the selected objects whose related mark matches to the frame base + delta.
// Each object gets its own shift, since an earlier limit may have left its edge elsewhere.
void EditLayerObjectControl::applyTrim(Edit::UpdateSection& section, Edge edge, std::int32_t base, std::int32_t& delta,
                                       bool related) {
    const Edit::Scene& scene = *section.scene;
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    for (const ObjectPtr& object : selected) {
        if ((object->related != 0) != related) continue;
        std::int32_t d = base + delta - edgeFrame(*object, edge);
        if (edge == Edge::Start)
            moveLayerObjectStartFrame(*object, d);
        else
            moveLayerObjectEndFrame(*object, d);
        // The first object's limited shift becomes the delta of the step, and the objects after it
        // aim at the frame it really reached. With base 100 and delta -5 cut to -3, the others aim
        // at 97.
        if (object == selected.front()) delta = d;
        if (d == 0) continue;
        if (edge == Edge::Start) {
            // Section points keep their frames: their offsets from the start shrink.
            object->start += d;
            for (std::int32_t& offset : object->sections) offset -= d;
        } else {
            object->end += d;
        }
        section.scene->markObjectChanged(*object);
    }
}

void EditLayerObjectControl::applyObjectStartFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta,
                                                   bool related) {
    applyTrim(section, Edge::Start, base, delta, related);
}

void EditLayerObjectControl::applyObjectEndFrame(Edit::UpdateSection& section, std::int32_t base, std::int32_t& delta,
                                                 bool related) {
    applyTrim(section, Edge::End, base, delta, related);
}

// Despite its name this only limits delta to what the object's start can do; the object is not
// touched. Without a scene delta stays unchanged.
void EditLayerObjectControl::moveLayerObjectStartFrame(const Edit::Object& object, std::int32_t& delta) const {
    if (const Edit::Scene* scene = owner->scene()) delta = LaneGeometry::clampStartTrim(*scene, object, delta);
}

void EditLayerObjectControl::moveLayerObjectEndFrame(const Edit::Object& object, std::int32_t& delta) const {
    if (const Edit::Scene* scene = owner->scene()) delta = LaneGeometry::clampEndTrim(*scene, object, delta);
}

// Decides what a point drag carries along: without Shift the point alone, with Shift the part of
// the object on the side of the point where the press landed.
LaneGeometry::PointShift EditLayerObjectControl::pointShift(bool shift) const {
    if (!shift) return LaneGeometry::PointShift::PointOnly;
    return drag.pressedRightOfPoint ? LaneGeometry::PointShift::RightPart : LaneGeometry::PointShift::LeftPart;
}

// Limits delta for one point and changes nothing on the object. moveObjectSectionFrame calls it
// for the first object to fix the step, then once more for each selected object.
void EditLayerObjectControl::moveLayerObjectSectionFrame(const Edit::Object& object, bool shift, std::int32_t point,
                                                         std::int32_t& delta) const {
    if (const Edit::Scene* scene = owner->scene())
        delta = LaneGeometry::clampPointMove(*scene, object, point, pointShift(shift), delta);
}

void EditLayerObjectControl::moveObjectStartFrame(std::int32_t& delta) { trimEdge(Edge::Start, delta); }

void EditLayerObjectControl::moveObjectEndFrame(std::int32_t& delta) { trimEdge(Edge::End, delta); }

namespace {

// Shift + trim: every selected object that is no neighbour moves whole so that its edge lands on
// target, as far as its own neighbours allow; the first object's shift becomes the step's delta.
//
//     |A ...|         |A' ...|        (A and B aligned on the grabbed start, lengths kept)
//       |B ...|  ->   |B' ...|
void alignWholeObjects(Edit::UpdateSection& section, Edge edge, std::int32_t target, std::int32_t& delta) {
    const Edit::Scene& scene = *section.scene;
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    for (const ObjectPtr& object : selected) {
        if (object->related != 0) continue;
        std::int32_t d = target - edgeFrame(*object, edge);
        // A whole object is stopped by whatever lies ahead of it, so the direction picks the
        // limit, not the trimmed edge. If the previous object ends at 89 and this one covers 100
        // to 149, a shift of -20 becomes -10 and it ends up at 90 to 139.
        d = d < 0 ? LaneGeometry::clampStartTrim(scene, *object, d) : LaneGeometry::clampEndTrim(scene, *object, d);
        if (object == selected.front()) delta = d;
        if (d == 0) continue;
        object->start += d;
        object->end += d;
        section.scene->markObjectChanged(*object);
    }
}

}  // namespace

// A trim step on the grabbed edge E of the first selected object, with touching neighbours N (marked
// related) taking the other edge along:
//
//     |N ...||first ...|   start trim by -2:   |N .||first .....|
//     |first ...||N ...|   end trim by +2:     |first .....||N .|
// Toward the neighbour, the neighbour's far limit applies first; moving away, the grabbed edge's own.
void EditLayerObjectControl::trimEdge(Edge edge, std::int32_t& delta) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!scenePtr || scenePtr->selection.objects.empty()) {
        delta = 0;
        return;
    }
    Edit::Scene& scene = *scenePtr;
    const bool start = edge == Edge::Start;
    const Edge other = start ? Edge::End : Edge::Start;
    // Toward the neighbour: earlier for a start, later for an end.
    const auto towardNeighbour = [&] { return start ? delta < 0 : delta > 0; };
    // Both tests read delta at the moment they are called. A delta that the first pass has cut to
    // 0 therefore counts as neither direction, and the neighbour is left alone.
    const auto awayFromNeighbour = [&] { return start ? delta > 0 : delta < 0; };
    const std::vector<ObjectPtr> selected = scene.selection.objects;
    const ObjectPtr first = selected.front();
    const std::int32_t e0 = edgeFrame(*first, edge);
    // The neighbour's edge lies one frame beyond the grabbed one: for a grabbed start at 100 the
    // neighbour's end is at 99. Using it as the base keeps the two touching after the step.
    const std::int32_t neighbourBase = start ? e0 - 1 : e0 + 1;
    const auto limit = [this](const Edit::Object& object, Edge which, std::int32_t& d) {
        if (which == Edge::Start)
            moveLayerObjectStartFrame(object, d);
        else
            moveLayerObjectEndFrame(object, d);
    };
    // The neighbour gives way, so what counts is how far it can shrink. A neighbour at 90 to 99
    // without section points allows at most -9, which leaves it the single frame 90 and puts the
    // grabbed start at 91.
    if (towardNeighbour() && selected.size() >= 2 && selected[1]->layer == first->layer)
        limit(*selected[1], other, delta);
    else
        limit(*first, edge, delta);
    if (delta == 0) {
        showMoveTimeTip();
        return;
    }
    // Read before the edit and compared after the section closes: a step that changed the scene's
    // length cannot be shown by updating one row.
    const std::int32_t lengthBefore = scene.length;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setStepFlags(section);
    const auto apply = [&](Edge which, std::int32_t base, bool related) {
        if (which == Edge::Start)
            applyObjectStartFrame(section, base, delta, related);
        else
            applyObjectEndFrame(section, base, delta, related);
    };
    // The side that shrinks has to go first, because the limits read the objects' present frames.
    // With the neighbour still ending at 99 and the grabbed start at 100, clampStartTrim would
    // allow 99 - 100 + 1 = 0 frames. Moving away, the grabbed edge leaves first and the neighbour
    // then fills the gap.
    if (towardNeighbour()) apply(other, neighbourBase, true);
    if (shiftHeld())
        alignWholeObjects(section, edge, e0 + delta, delta);
    else
        apply(edge, e0, false);
    if (awayFromNeighbour()) apply(other, neighbourBase, true);
    section.close();
    const bool oneRow = selected.size() == 1 && scene.length == lengthBefore && first->controlsLayers == 0;
    owner->updateView(oneRow ? first->layer : -1);
    showMoveTimeTip();
}

// ---- section points -----------------------------------------------------------------------------------------

void EditLayerObjectControl::prepareSectionSelection() {
    // Selects the grabbed object and records which of its points is dragged. keptPoints runs
    // parallel to the selection, entry i being the point number in selected object i, and
    // moveObjectSectionFrame refuses to work when the two lengths differ.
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
            // A group member joins only with a real section point on the same frame; its start and
            // its end do not count. For frame 130, a member starting at 100 with a first offset of
            // 30 matches with point 1.
            if (j < 1 || j > member->getSectionPointCount() || pointFrame(*member, j) != frame) continue;
            // The point is recorded only if the member really got selected; otherwise the two
            // lists would no longer match.
            if (edit->selectObject(member, false) && member->selected) drag.keptPoints.push_back(j);
        }
    }
    if (!scene.selection.objects.empty())
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

// One step of a point drag. The first object's point is limited first and its new frame becomes
// the target for the points of the others. Delta returns as 0 when there is no selection, the
// lists do not match or the point cannot move.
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
        // Measured from each object's own point, so one held back by its limits in an earlier step
        // catches up once there is room.
        std::int32_t d = p0 + delta - pointFrame(object, k);
        moveLayerObjectSectionFrame(object, shift, k, d);
        const std::int32_t n = object.getSectionPointCount();
        // Only points 1 to n have an entry in sections; 0 and n + 1 stand for the object's own
        // ends.
        if (d == 0 || k < 1 || k > n) continue;
        const auto index = static_cast<std::size_t>(k - 1);
        if (!shift) {
            // Only the stored offset changes. Start and end stay where they are, so this case does
            // not ask for the lanes to be re-sorted.
            object.sections[index] += d;
            continue;
        }
        if (drag.pressedRightOfPoint) {
            // The grabbed point, the points after it and the end travel together, while the start
            // and the earlier points stay.
            for (std::size_t j = index; j < object.sections.size(); ++j) object.sections[j] += d;
            object.end += d;
        } else {
            object.start += d;
            // Offsets count from the start, so the grabbed point and those before it follow the
            // start by themselves, and the later ones are reduced to stay in place. With start
            // 100, offsets 20 and 50, point 1 and d = 5, the start becomes 105, point 1 moves to
            // 125 and point 2 stays at 150 with offset 45.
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
    // Tells the input effects of trimmed objects which edge has moved. keptFrames must hold one
    // entry for each selected object in the same order, since each request points to its entry by
    // index; if the counts differ nothing is sent.
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene> scene = edit ? edit->getCurrentScene() : nullptr;
    if (!scene || scene->selection.objects.empty() || scene->selection.objects.size() != drag.keptFrames.size()) return;
    const std::vector<ObjectPtr> selected = scene->selection.objects;
    const std::uint32_t kind = drag.mode == LaneDragMode::TrimStart ? Effect::ItemCommandRequest::StartMoved
                                                                    : Effect::ItemCommandRequest::EndMoved;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    // The trim's own group is still open: what the inputs record joins it, so that the edge and the
    // playback range they fit to it come back together in one undo step. Opening a group of their own
    // would clear the trim's records.
    section.joinOpenUndoGroup();
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const ObjectPtr& object = selected[i];
        // Only the first effect is looked at, and the object is passed over unless that effect is
        // an input.
        if (object->effects.empty() || !object->effects.front() ||
            object->effects.front()->kind != Effect::EffectBase::kInput)
            continue;
        Effect::ItemCommandRequest request;
        request.kind = kind;
        // The request borrows the open section, so the section is closed only after the last
        // command has run.
        request.section = &section;
        request.object = object;
        request.effect = object->effects.front();
        request.saved = &drag.keptFrames[i];
        request.effect->itemCommand(request);
    }
    section.close();
}

// Shows the time of the grabbed edge or point and, in brackets, its distance from the object's
// start. For an object at 30 to 89 held by its end, the frame is 90 and the distance 60 frames;
// held by its start, the distance is 0. A drag of the body shows no tip.
void EditLayerObjectControl::showMoveTimeTip() {
    const Edit::Scene* scene = owner->scene();
    const ObjectPtr object = hoverMark.object;
    if (!scene || owner->showMoveObjectTime == 0 || hoverMark.zone == Body || !object) return;
    std::int32_t frame = object->start;
    if (hoverMark.zone == EndEdge)
        frame = object->end + 1;
    else if (hoverMark.zone == SectionPoint)
        frame = pointFrame(*object, hoverMark.point);
    const std::wstring text =
        System::formatString(L"%s ( %s )", System::formatTimeCentiseconds(framesToSeconds(*scene, frame)),
                             formatLength(framesToSeconds(*scene, std::int64_t{frame} - object->start)));
    int x = controlRect.left + xOfFrame(frame);
    // Three pixels below the lower border of the object's row, counted from the first displayed
    // layer.
    int y = controlRect.top + 3 + (object->layer + 1 - scene->displayLayer) * layerHeight;
    Platform::Ui::clientToScreen(window(), x, y);
    Window::ToolTips::show(x, y, text, 0);
}

}  // namespace Component
