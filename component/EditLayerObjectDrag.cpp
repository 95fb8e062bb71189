// The timeline's object area while a press lasts: the drag steps of every gesture and the end of a press
// (released, cancelled or given up), split off the press and hover handling for their size.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Component {

namespace {

// The nearest integer, halves away from zero.
std::int32_t roundHalfAway(double value) { return static_cast<std::int32_t>(std::lround(value)); }

}  // namespace

// ---- drag steps ---------------------------------------------------------------------------------------------

void EditLayerObjectControl::procMouseDrag(int x, int y) {
    // Without an edit service or a scene the step does nothing; the drag mode stays set, so a
    // later step can still act.
    Edit::EditService* edit = editService();
    Edit::Scene* scene = owner->scene();
    if (!edit || !scene) return;
    switch (drag.mode) {
        case LaneDragMode::Move:
            // With nothing selected there is nothing to move, so the pointer only takes the "no"
            // shape.
            if (!scene->selection.objects.empty()) {
                dragMoveObject(x, y);
            } else if (Window::WindowMouseService* input = Window::WindowMouseService::instance()) {
                input->setCursor(&Window::CursorResource::no);
            }
            break;
        case LaneDragMode::TrimStart:
        case LaneDragMode::TrimEnd:
        case LaneDragMode::SectionPoint: {
            // The step is measured from the frame already applied, not from the press, so each
            // event adds only what is still missing. With appliedFrame at 100 and the pointer at
            // frame 107, delta is 7; if it stays 7, an event at 110 then adds 3.
            std::int32_t delta = frameAtX(x) - drag.appliedFrame;
            snapDragFrame(delta);
            if (drag.mode == LaneDragMode::TrimStart)
                moveObjectStartFrame(delta);
            else if (drag.mode == LaneDragMode::TrimEnd)
                moveObjectEndFrame(delta);
            else
                moveObjectSectionFrame(delta);
            // Without this, the next event would apply the same distance again.
            drag.appliedFrame += delta;
            break;
        }
        case LaneDragMode::CursorFrame: {
            std::int32_t frame = frameAtX(x);
            if (edit->options().cursorFrameMoveSnap != 0) {
                // The offset starts at the radius itself, which the strict test below rejects, so
                // the frame shifts only when a nearer snap was found. With a radius of 10, an
                // untouched 10 leaves frame 100 alone, while -4 makes it 96.
                std::int32_t offset = snapRadius();
                findSnapFrame(frame, offset, LaneGeometry::kSnapToObjects);
                if (std::abs(offset) < snapRadius()) frame += offset;
            }
            if (frame == scene->getCursorFrame()) break;
            owner->setViewAndCursor(scene->displayLayer, owner->getAutoScrollFrame(x), frame, -1);
            // Passes on the frame the scene holds after the call above, which need not be the one
            // asked for.
            edit->setCurrentFrame(scene->getCursorFrame());
            break;
        }
        case LaneDragMode::RubberBand:
            // Width and height keep their sign while the edges are sorted: an origin at 50 and x
            // at 20 give width -30, left 20 and right 50. Code that asks whether the band has an
            // area must therefore test for non-zero, not for positive.
            rubberBand.width = x - rubberBand.originX;
            rubberBand.height = y - rubberBand.originY;
            rubberBand.left = std::min(x, rubberBand.originX);
            rubberBand.right = std::max(x, rubberBand.originX);
            rubberBand.top = std::min(y, rubberBand.originY);
            rubberBand.bottom = std::max(y, rubberBand.originY);
            selectRubberBand();
            break;
        case LaneDragMode::Scroll:
        case LaneDragMode::Zoom:
        case LaneDragMode::LayerHeight:
            dragView(*scene, x, y);
            break;
        default:
            break;
    }
}

// The right-button drags: x and y are relative to the press (the capture started there).
void EditLayerObjectControl::dragView(const Edit::Scene& scene, int x, int y) {
    switch (drag.mode) {
        case LaneDragMode::Scroll: {
            const std::int32_t h = std::max(1, layerHeight);
            // Both positions are worked out from the values stored in drag, not from the current
            // view, so rounding doesn't add up over many steps. The 64-bit subtraction cannot wrap
            // before the clamp below.
            const std::int64_t left = std::int64_t{drag.leftFrame} - LaneScale::of(scene).framesIn(x);
            // The division truncates towards zero: with rows 30 high, y of 45 goes up one layer,
            // -45 down one, and anything from -29 to 29 leaves the top layer alone.
            const std::int32_t top = drag.topLayer - y / h;
            const std::int32_t maxTop = owner->getLastTopLayer();
            const std::int64_t maxLeft = owner->getLastLeftFrame();
            owner->setScrollPosition(std::clamp(top, 0, maxTop),
                                     static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, maxLeft)));
            break;
        }
        case LaneDragMode::Zoom: {
            // Adding the press position turns the relative x back into a place in the lane, and
            // the zoom scales by the ratio of the two. A press at 200 dragged by 100 gives 300 /
            // 200, so a zoom of 1000 becomes 1500. Both sides are held to at least 1, which rules
            // out a zero divisor and a negative zoom.
            const std::int32_t current = x + pressX_;
            const double value =
                static_cast<double>(drag.zoom) * std::max(current, 1) / static_cast<double>(std::max(pressX_, 1));
            // The clamp is done while the value is still a double, because casting one outside the
            // 32-bit range is undefined.
            Edit::FrameZoom next(static_cast<std::int32_t>(
                std::clamp<double>(std::round(value), Edit::FrameZoom::kMinimum, Edit::FrameZoom::kMaximum)));
            next.setLimit(&Edit::FrameZoom::clampZoom);
            owner->setFrameZoom(next, drag.leftFrame, true);
            break;
        }
        case LaneDragMode::LayerHeight: {
            const std::int32_t current = y + pressY_;
            // Same ratio as for the zoom: a press at 40 dragged down by 20 turns a height of 30
            // into 45.
            const double value = static_cast<double>(std::max(current, 1)) / std::max(pressY_, 1) *
                                 static_cast<double>(drag.layerHeight);
            // The cap keeps the result within what roundHalfAway can cast to 32 bits.
            owner->setLayerHeight(roundHalfAway(std::min(value, 1.0e9)));
            break;
        }
        default:
            break;
    }
}

void EditLayerObjectControl::selectRubberBand() {
    Edit::EditService* edit = editService();
    Edit::Scene* scene = owner->scene();
    if (!edit || !scene) return;
    const LaneScale scale = LaneScale::of(*scene);
    const std::int32_t h = std::max(1, layerHeight);
    // The pointer can leave the lane during the drag, so the band is cut to the visible area
    // before it is turned into frames and layers.
    const std::int32_t first = scale.frameAtX(std::max(rubberBand.left, 0));
    const std::int32_t last = scale.frameAtX(std::min(rubberBand.right, controlRect.width));
    // With displayLayer 2 and rows 30 high, a band from y 35 to 95 covers layers 3 to 5.
    const std::int32_t top = scene->displayLayer + std::max(rubberBand.top, 0) / h;
    const std::int32_t bottom = scene->displayLayer + std::min(rubberBand.bottom, controlRect.height) / h;
    for (std::int32_t layer = top; layer <= bottom && layer < scene->getLaneCount(); ++layer) {
        const Edit::LayerLane& lane = scene->getLayerLane(layer);
        // The walk stops at the first object that starts past the band, which relies on the lane
        // being ordered by start. Skipping selected objects means that repeated steps call
        // selectObject only for newcomers.
        for (auto it = lane.lowerBoundEnd(first); it != lane.objects.end() && (*it)->start <= last; ++it)
            if (!(*it)->selected) edit->selectObject(*it, false);
    }
    if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

void EditLayerObjectControl::selectWithinSelectionRange() {
    Edit::EditService* edit = editService();
    Edit::Scene* scene = owner->scene();
    if (!edit || !scene || scene->selection.objects.size() < 2) return;
    // The bounds are taken once, before the loop, so objects added along the way do not widen the
    // range. Selected objects at frames 0 to 50 on layer 1 and 100 to 150 on layer 3 bring in what
    // touches frames 0 to 150 on layers 1 to 3.
    const Edit::ObjectRange bounds(scene->selection.objects);
    const std::size_t before = scene->selection.objects.size();
    for (std::int32_t layer = bounds.minLayer; layer <= bounds.maxLayer; ++layer) {
        const Edit::LayerLane& lane = scene->getLayerLane(layer);
        for (auto it = lane.lowerBoundEnd(bounds.minStart); it != lane.objects.end() && (*it)->start <= bounds.maxEnd;
             ++it)
            edit->selectGroupObject(scene->selection, *it, *scene);
    }
    // Listeners are told only if the selection really grew, unlike the band, which tells them at
    // each step.
    if (scene->selection.objects.size() > before) {
        watchControlKey();
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
    }
}

// ---- the end of a press -------------------------------------------------------------------------------------

void EditLayerObjectControl::procCaptureEnd() {
    finishDrag(true);
    // finishDrag calls endDrag only for modes that change objects; this call resets the others
    // too.
    endDrag();
}

void EditLayerObjectControl::procCaptureCancel() {
    // Passing false only leaves out the Control toggle. Changes made so far are still committed,
    // not rolled back.
    finishDrag(false);
    endDrag();
}

// The button may still be down here, so endDrag is not called: apart from the band, a mode that
// changes no objects carries on.
void EditLayerObjectControl::procKeyRelease() { finishDrag(true); }

void EditLayerObjectControl::finishDrag(bool release) {
    Edit::EditService* edit = editService();
    Edit::Scene* scene = owner->scene();
    bool refresh = false;
    bool moved = false;
    // A band without area was never drawn; either way none outlives the press.
    if (rubberBand.width != 0 && rubberBand.height != 0) refresh = true;
    rubberBand = {};
    // The band mode ends with the band: Control going up before the button would otherwise let the next
    // drag step start a band from the cleared origin at the lane's corner.
    if (drag.mode == LaneDragMode::RubberBand) drag.mode = LaneDragMode::None;
    if (changesObjects(drag.mode)) {
        Window::WindowMouseService* input = Window::WindowMouseService::instance();
        // A press that never became a drag counts as a click, which unselects the Control anchor
        // if it is still selected. A missing mouse service falls into the other branch and counts
        // as a move.
        if (input && !input->isDragStarted()) {
            if (scene && scene->selection.ctrlAnchor) {
                const auto found = std::find_if(
                    scene->selection.objects.begin(), scene->selection.objects.end(),
                    [&](const std::shared_ptr<Edit::Object>& o) { return o.get() == scene->selection.ctrlAnchor; });
                if (found != scene->selection.objects.end()) {
                    // A copy, not a reference, because unselect changes the container that the
                    // iterator points into.
                    const std::shared_ptr<Edit::Object> anchor = *found;
                    scene->selection.unselect(anchor);
                    if (Event::EventService* events = eventService())
                        events->callListeners(events->changeSelectObjectHandlers);
                }
            }
        } else {
            moved = true;
        }
        // The undo step is committed and the mode cleared before the toggle and the update
        // listeners below run.
        endDrag();
    }
    if (release && edit) edit->ctrlToggleSelection(this);
    if (moved) {
        if (Event::EventService* events = eventService()) {
            std::shared_ptr<Edit::Object> any;
            events->callListeners(events->updateObjectHandlers, any);
        }
    } else if (refresh) {
        owner->refreshView();
    }
}

void EditLayerObjectControl::endDrag() {
    // Both tests read the mode, so they must come before it is reset. Once it is None, a second
    // call in the same press sends no further trim notice.
    if (drag.mode == LaneDragMode::TrimStart || drag.mode == LaneDragMode::TrimEnd) notifyMediaTrim();
    if (changesObjects(drag.mode))
        if (Undo::UndoService* undo = undoService()) undo->commit();
    drag.mode = LaneDragMode::None;
    dragRange.spans.clear();
    drag.keptFrames.clear();
    drag.keptPoints.clear();
    if (Window::ToolTips::isVisible()) Window::ToolTips::hide();
}

}  // namespace Component
