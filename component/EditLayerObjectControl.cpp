/*
 * Turns pointer, key and wheel input on the lane into selection changes, view changes and edits of
 * the current scene. Hovering keeps hoverMark on the object, edge or section point under the
 * pointer, and a left press works from that mark instead of testing the point again. The press
 * facts become a plan whose selection step runs before its gesture step, because a gesture that
 * edits takes its undo records and edge positions from the selection as it then stands. The press
 * state lives in drag, which later steps read and advance. Both marks redraw a row through their
 * changed callback, set in registerListeners, which also ties the lane to focus, scene and
 * selection events.
 */
#include "component/EditLayerObjectControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "component/EditComponent.h"
#include "component/LaneScale.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SplitCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Component {

namespace {

namespace Key = Platform::Ui::VirtualKey;

// Pixels either side of the pointer within which an object, an edge or a section point is grabbed.
constexpr std::int32_t kGrabReach = 8;
// The default keys that name the commands a section-point drag answers to.
constexpr std::uint32_t kSplitObjectKey = 'S';
// The modifier is part of the same value, so a single comparison with the command id in
// procCaptureKey covers both P and Shift.
constexpr std::uint32_t kDeleteSectionKey = Window::Shortcut::kShift | 'P';

bool held(std::uint32_t key) { return Platform::Ui::isKeyDown(key); }

Window::WindowMouseService* mouse() { return Window::WindowMouseService::instance(); }

// False for null as well as for an object whose layer is negative, since the layer is used to pick
// a lane or a row to redraw.
bool onLayer(const std::shared_ptr<Edit::Object>& object) { return object && object->layer >= 0; }

using LaneGeometry::pointFrame;

}  // namespace

std::wstring EditLayerObjectControl::formatLength(double seconds) { return System::formatMinutesCentiseconds(seconds); }

// The product is taken in floating point, so it neither overflows nor truncates. At rate 30000 and
// scale 1001, 30 frames give 30 * 1001 / 30000 = 1.001 seconds.
double EditLayerObjectControl::framesToSeconds(const Edit::Scene& scene, std::int64_t frames) {
    return scene.videoRate == 0 ? 0.0
                                : static_cast<double>(frames) * scene.videoScale / static_cast<double>(scene.videoRate);
}

EditLayerObjectControl::EditLayerObjectControl(EditComponent* owner, Window::WindowControlParent* container,
                                               std::int32_t left, std::int32_t top, std::int32_t width,
                                               std::int32_t height)
    : Window::WindowControlRenderTarget(container, left, top, width, height), owner(owner) {
    // Without a settings service the strip height stays 0, and the two offsets below become 1 and
    // 1. With a strip of 6 they are 7 and -5.
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
        sectionStripHeight =
            Setting::heldLayoutSize("LayerSectionSize", settings->layout.findOrAddValue("LayerSectionSize").toInt());
    barTop = sectionStripHeight + 1;
    moveRowOffset = 1 - sectionStripHeight;
    // ObjectMark starts with zone Body, which in the focus mark would read as a section number, so
    // it is replaced by the "none yet" value.
    focusMark.zone = -1;
    // Right presses (scroll, zoom, layer height, the context menu), the wheel and file drags reach the lane.
    acceptRightButton = true;
    acceptContextMenu = true;
    acceptWheel = true;
    acceptFileDrop = true;
    registerListeners();
}

EditLayerObjectControl::~EditLayerObjectControl() = default;

// Centres the name in the part of the row below the section strip and a gap of 2. With height 30,
// strip 6 and text height 12 the spare room is 22 - 12 = 10, so the text starts at 8 + 5 = 13. A
// row too low for its text gives a negative share, and the name starts higher than the gap.
void EditLayerObjectControl::updateRowMetrics(std::int32_t height) {
    layerHeight = height;
    constexpr std::size_t kLayerObjectFormat = 3;
    // Without text formats the height counts as 0, which puts the name's top at the middle of the
    // free part.
    const float textHeight = textFormats ? (*textFormats)[kLayerObjectFormat].getHeight() : 0.0f;
    nameTextTop = sectionStripHeight + 2 +
                  static_cast<std::int32_t>((static_cast<float>(height - sectionStripHeight - 2) - textHeight) * 0.5f);
}

// Gives 0 when there is no scene, which a caller can't tell from the real frame 0; check the scene
// first where that matters.
std::int32_t EditLayerObjectControl::frameAtX(std::int32_t x) const {
    const Edit::Scene* scene = owner->scene();
    return scene ? LaneScale::of(*scene).frameAtX(x) : 0;
}

std::int32_t EditLayerObjectControl::xOfFrame(std::int32_t frame) const {
    const Edit::Scene* scene = owner->scene();
    return scene ? LaneScale::of(*scene).xOfFrame(frame) : 0;
}

// The division rounds towards zero, so a y just above the lane still gives the top visible layer:
// with rows of 20, y = -5 yields displayLayer. Callers that care about the area above the rows
// test y < 0 themselves. The lower bound of 1 avoids dividing by zero while layerHeight still has
// its initial 0.
std::int32_t EditLayerObjectControl::layerAtY(std::int32_t y) const {
    const Edit::Scene* scene = owner->scene();
    return (scene ? scene->displayLayer : 0) + y / std::max(1, layerHeight);
}

// ---- hit test ---------------------------------------------------------------------------------------------

std::shared_ptr<Edit::Object> EditLayerObjectControl::hitTestObject(std::int32_t x, std::int32_t y) const {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return {};
    const std::int32_t layer = layerAtY(y);
    // The pointer can be below the last lane, so the layer is checked before it is used as a lane
    // index.
    if (layer < 0 || layer >= scene->getLaneCount()) return {};
    // The reach is set in pixels and converted to frames here, so it feels the same at each zoom
    // while spanning more frames when zoomed out.
    return scene->getLayerLane(layer).findNearestObject(frameAtX(x - kGrabReach), frameAtX(x + kGrabReach));
}

// Returns the index of the section point nearest to x, or -1 when none is within reach. Points
// count from 1 here, and section s is taken to begin at point s, so only points s and s + 1 can be
// nearest. With points at 10 and 20 and the pointer on frame 16, s is 1, the distances are 6 and
// 4, and point 2 is chosen.
std::int32_t EditLayerObjectControl::hitTestSectionPoint(const Edit::Object& object, std::int32_t x) const {
    const std::int32_t n = object.getSectionPointCount();
    if (n == 0) return -1;
    const std::int32_t frame = frameAtX(x);
    const std::int32_t s = object.findSection(frame);
    std::int32_t k = s;
    // Before the first point there is no point on the left, so point 1 is the only candidate. In
    // the last section s equals n and k stays at the last point.
    if (s == 0) {
        k = 1;
    } else if (s < n) {
        const std::int64_t before = std::llabs(std::int64_t{pointFrame(object, s)} - frame);
        const std::int64_t after = std::llabs(std::int64_t{pointFrame(object, s + 1)} - frame);
        // On equal distances the left point wins.
        k = after < before ? s + 1 : s;
    }
    const std::int32_t at = pointFrame(object, k);
    return at >= frameAtX(x - kGrabReach) && at <= frameAtX(x + kGrabReach) ? k : -1;
}

// Chooses what a press at x would grab: an edge, a section point or the body. The caller has
// already found the object within reach, so x may lie slightly outside the bar, which makes one of
// the edge distances negative.
EditLayerObjectControl::HitZone EditLayerObjectControl::getHitZone(const Edit::Object& object, std::int32_t x) const {
    const Edit::Scene* scene = owner->scene();
    // On a locked layer the whole bar counts as body, so neither its edges nor its section points
    // can be grabbed.
    if (!scene || scene->getLayerLane(object.layer).layer->lock) return {Body, -1};
    const std::int32_t k = hitTestSectionPoint(object, x);
    // Distances in 64 bits, unclamped: zoomed in, an edge far outside the view lies beyond the 32-bit
    // pixels that xOfFrame saturates to, and the saturated value would read as an edge at hand.
    const LaneScale scale = LaneScale::of(*scene);
    const auto pixelX = [&scale](std::int64_t frame) { return scale.pixelsOf(frame - scale.leftFrame); };
    const std::int64_t ds = x - pixelX(object.start);
    // The end frame belongs to the object, so its right edge is where the next frame begins. An
    // object ending on frame 99 has its edge at the pixel of frame 100.
    const std::int64_t de = pixelX(std::int64_t{object.end} + 1) - x;
    // One more than the reach because the test below uses >=: a distance of 8 still grabs the
    // edge, 9 does not.
    constexpr std::int64_t kEdgeReach = kGrabReach + 1;
    if (ds >= kEdgeReach && de >= kEdgeReach) return k != -1 ? HitZone{SectionPoint, k} : HitZone{Body, -1};
    // On a very short bar both edges can be in reach and the nearer one wins, the end on a tie.
    // For a bar from pixel 100 to 110, x = 104 gives distances 4 and 6 and takes the start, x =
    // 105 gives 5 and 5 and takes the end.
    const bool endEdge = ds >= de;
    const std::int64_t edgeDistance = endEdge ? de : ds;
    const std::int32_t edge = endEdge ? EndEdge : StartEdge;
    if (k == -1) return {edge, -1};
    const std::int64_t dk = std::llabs(pixelX(pointFrame(object, k)) - x);
    // A point as near as the edge wins. Outside the bar edgeDistance is negative, so there the
    // edge wins over a point.
    return edgeDistance < dk ? HitZone{edge, -1} : HitZone{SectionPoint, k};
}

// ---- hover --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::procMouseMove(int x, int y) {
    const std::shared_ptr<Edit::Object> object = hitTestObject(x, y);
    if (!object) {
        clearHoverObject();
        return;
    }
    const HitZone zone = getHitZone(*object, x);
    // The mark and the row are touched only when the object, zone or point differs, so moving
    // within one zone causes no redraw.
    if (object != hoverMark.object || zone.zone != hoverMark.zone || zone.point != hoverMark.point) {
        // The callback below redraws only the new object's row, so the old row has to be cleared
        // first when the pointer crosses layers, or it would keep its highlight.
        if (hoverMark.object && hoverMark.object->layer != object->layer) clearHoverObject();
        hoverMark.object = object;
        hoverMark.zone = zone.zone;
        hoverMark.point = zone.point;
        if (hoverMark.changed) hoverMark.changed(object->layer);
        trackMouseEvent();
    }
    // While Control is held the resize cursor is not set, even over an edge or a point.
    if (zone.zone != Body && !held(Key::Control))
        if (Window::WindowMouseService* input = mouse()) input->setCursor(&Window::CursorResource::sizeWE);
}

void EditLayerObjectControl::clearHoverObject() {
    if (!onLayer(hoverMark.object)) return;
    // The layer is read before the object is let go, and the mark is emptied before the callback,
    // so the redrawn row no longer finds anything to highlight.
    const std::int32_t layer = hoverMark.object->layer;
    hoverMark.object.reset();
    hoverMark.zone = Body;
    hoverMark.point = -1;
    if (hoverMark.changed) hoverMark.changed(layer);
}

void EditLayerObjectControl::procMouseLeave() { clearHoverObject(); }

// ---- presses ------------------------------------------------------------------------------------------------

void EditLayerObjectControl::watchControlKey() {
    if (Window::WindowMouseService* input = mouse()) input->watchKeyRelease(this, Platform::Ui::VirtualKey::Control);
}

// Collects what the press plan depends on in one place and changes nothing, so the plan sees the
// state from before the press had any effect.
PressFacts EditLayerObjectControl::gatherPressFacts(const Edit::Scene& scene,
                                                    const std::shared_ptr<Edit::Object>& object, int y) const {
    Edit::EditService* edit = editService();
    Window::WindowMouseService* input = mouse();
    PressFacts facts;
    facts.onObject = object != nullptr;
    // Taken from the last hover, so it matches the highlight and cursor the user saw. It means
    // something only together with onObject.
    facts.zone = hoverMark.zone;
    facts.alt = held(Key::Menu);
    facts.ctrl = held(Key::Control);
    facts.shift = held(Key::Shift);
    facts.doubleClick = input && input->isDoubleClick();
    facts.onFocus = object && scene.getFocusObject() == object;
    facts.aboveRows = y < 0;
    // Both ends must be set; ClearFrameSelection writes -1 to both to say there is none.
    facts.frameSelection = scene.selectFrameStart >= 0 && scene.selectFrameEnd >= 0;
    facts.singleClickFocus = edit && edit->options().singleClickFocusLayerObject != 0;
    facts.snapCursor = edit && edit->options().cursorFrameMoveSnap != 0;
    return facts;
}

void EditLayerObjectControl::procLeftDown(int x, int y) {
    Edit::EditService* edit = editService();
    Window::WindowMouseService* input = mouse();
    // Holding the shared pointer keeps this scene alive until both steps have run, whatever they
    // do to the current scene.
    const std::shared_ptr<Edit::Scene> scenePtr = edit ? edit->getCurrentScene() : nullptr;
    if (!edit || !input || !scenePtr) return;
    Edit::Scene& scene = *scenePtr;
    pressX_ = x;
    pressY_ = y;
    // A mark whose object no longer stands on a layer is treated as a press on empty lane.
    const std::shared_ptr<Edit::Object> object = onLayer(hoverMark.object) ? hoverMark.object : nullptr;
    const PressPlan plan = planLeftPress(gatherPressFacts(scene, object, y));
    runPressSelection(plan.selection, scene, object, x);
    runPressGesture(plan, scene, object, x, y);
}

// Adds the objects of the pressed object's layer that the step asks for. AnnounceSelection matches
// none of the branches and uses only the ending, which reports the selection as it already is.
void EditLayerObjectControl::selectAlongLayer(PressSelection step, Edit::Scene& scene, const Edit::Object& object) {
    Edit::EditService* edit = editService();
    const Edit::LayerLane& lane = scene.getLayerLane(object.layer);
    const auto add = [&](const std::shared_ptr<Edit::Object>& o) {
        edit->selectGroupObject(scene.selection, o, scene);
    };
    if (step == PressSelection::SelectLayer) {
        for (const auto& o : lane.objects) add(o);
    } else if (step == PressSelection::SelectEarlierOnLayer) {
        // Walks the lane from its end, so the objects are added in reverse lane order. The strict
        // comparison here and in the next branch leaves out the pressed object itself: with 50..80
        // pressed, 10..40 is earlier and 90..120 is later.
        for (auto it = lane.objects.rbegin(); it != lane.objects.rend(); ++it)
            if ((*it)->start < object.start) add(*it);
    } else if (step == PressSelection::SelectLaterOnLayer) {
        for (const auto& o : lane.objects)
            if (o->end > object.end) add(o);
    }
    // An empty selection sends no event and starts no key watch.
    if (!scene.selection.objects.empty()) {
        watchControlKey();
        if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
    }
}

// Runs the plan's selection step. The layer and section steps dereference object, so the plan must
// choose them only for a press on an object.
void EditLayerObjectControl::runPressSelection(PressSelection step, Edit::Scene& scene,
                                               const std::shared_ptr<Edit::Object>& object, int x) {
    Edit::EditService* edit = editService();
    switch (step) {
        case PressSelection::Keep:
            break;
        case PressSelection::OpenObjectScene:
            if (auto* commands = System::Singleton<Edit::ProjectCommands>::instance())
                commands->scenes.selectObjectScene(object);
            break;
        case PressSelection::SelectLayer:
        case PressSelection::SelectEarlierOnLayer:
        case PressSelection::SelectLaterOnLayer:
        case PressSelection::AnnounceSelection:
            selectAlongLayer(step, scene, *object);
            break;
        case PressSelection::ClearFocus:
            edit->setFocusObject(nullptr);
            break;
        case PressSelection::FocusObjectAndSection:
        case PressSelection::FocusSection: {
            // The section is worked out before the focus moves, so nothing the focus change sets
            // off can alter which frame x stands for.
            const std::int32_t section = object->findSection(frameAtX(x));
            if (step == PressSelection::FocusObjectAndSection) edit->setFocusObject(object);
            edit->setFocusSection(object, section);
            break;
        }
        case PressSelection::ClearFrameSelection:
            scene.selectFrameStart = -1;
            scene.selectFrameEnd = -1;
            owner->redraw({.frames = true});
            if (Event::EventService* events = eventService())
                events->callListeners(events->changeSelectFrameHandlers, -1, -1);
            break;
    }
}

void EditLayerObjectControl::runPressGesture(const PressPlan& plan, Edit::Scene& scene,
                                             const std::shared_ptr<Edit::Object>& object, int x, int y) {
    Edit::EditService* edit = editService();
    Window::WindowMouseService* input = mouse();
    switch (plan.gesture) {
        case LaneDragMode::TrimStart:
        case LaneDragMode::TrimEnd:
        case LaneDragMode::SectionPoint:
            // The capture comes first so that the drag and the release reach this control even
            // when the pointer leaves it.
            input->beginCapture(0, 0, &Window::CursorResource::sizeWE);
            // The selection has to be settled before beginDrag, which saves undo state and edge
            // frames only for objects selected at that moment. One added later would change
            // without an undo record.
            if (plan.gesture == LaneDragMode::SectionPoint)
                prepareSectionSelection();
            else
                prepareTrimSelection(plan.gesture == LaneDragMode::TrimStart ? LaneGeometry::Edge::Start
                                                                             : LaneGeometry::Edge::End);
            beginDrag(plan.gesture, x, y);
            if (hoverMark.changed) hoverMark.changed(object->layer);
            break;
        case LaneDragMode::Move:
            input->beginCapture(0, 0, &Window::CursorResource::arrow);
            edit->setCtrlClickObject(object);
            // As with trims, the click selection, with the optional range extension after it, must
            // be complete before beginDrag takes its copy.
            edit->clickSelectObject(this, object, edit->options().clickLayerObjectSelectGroup != 0);
            if (plan.addWithinBounds) selectWithinSelectionRange();
            beginDrag(LaneDragMode::Move, x, y);
            break;
        case LaneDragMode::RubberBand:
            input->beginCapture(0, 0, &Window::CursorResource::arrow);
            if (input->pressed() == this) watchControlKey();
            rubberBand = {};
            // The band starts as an empty rectangle with all sides on the press point. It changes
            // no objects, so setDragState is enough and no undo group is opened.
            rubberBand.left = rubberBand.right = rubberBand.originX = x;
            rubberBand.top = rubberBand.bottom = rubberBand.originY = y;
            setDragState(LaneDragMode::RubberBand, x, y);
            break;
        case LaneDragMode::CursorFrame: {
            input->beginCapture(0, 0, &Window::CursorResource::arrow);
            setDragState(LaneDragMode::CursorFrame, x, y);
            std::int32_t frame = frameAtX(x);
            if (plan.snapCursor) {
                // The offset goes in as the largest distance allowed and comes back as the
                // distance to the snap frame; if it still equals the radius, nothing was near
                // enough. With radius 9 and frame 100, an object edge at 104 gives offset 4 and
                // the cursor lands on 104.
                std::int32_t offset = snapRadius();
                findSnapFrame(frame, offset, LaneGeometry::kSnapToObjects);
                if (std::abs(offset) < snapRadius()) frame += offset;
            }
            // Above the rows no layer is meant, and layerAtY would round a small negative y to the
            // top row, so -1 is passed instead.
            const std::int32_t layer = y < 0 ? -1 : layerAtY(y);
            // The current frame is taken back from the scene, not from the local value, so it
            // follows whatever cursor position the scene accepted.
            if (owner->setViewAndCursor(scene.displayLayer, owner->getAutoScrollFrame(x), frame, layer))
                edit->setCurrentFrame(scene.getCursorFrame());
            break;
        }
        default:
            break;
    }
}

void EditLayerObjectControl::procRightDown(int x, int y) {
    Window::WindowMouseService* input = mouse();
    if (!input || !owner->scene()) return;
    pressX_ = x;
    pressY_ = y;
    input->beginCapture(x, y, &Window::CursorResource::sizeAll);
    const bool ctrl = held(Key::Control);
    // A negative x lies left of the lane. There a Ctrl press changes the layer height, while
    // inside the lane it zooms; without Ctrl the press scrolls.
    setDragState(ctrl ? (x < 0 ? LaneDragMode::LayerHeight : LaneDragMode::Zoom) : LaneDragMode::Scroll, x, y);
}

// Records the view and the position at the press. Pressed and applied values start equal, so the
// first drag step is measured from zero movement.
void EditLayerObjectControl::setDragState(LaneDragMode mode, std::int32_t x, std::int32_t y) {
    const Edit::Scene* scene = owner->scene();
    drag.mode = mode;
    drag.topLayer = scene ? scene->displayLayer : 0;
    drag.leftFrame = scene ? scene->displayFrame : 0;
    drag.pressLayer = drag.appliedLayer = layerAtY(y);
    drag.pressFrame = drag.appliedFrame = frameAtX(x);
    if (mode == LaneDragMode::TrimStart || mode == LaneDragMode::TrimEnd || mode == LaneDragMode::SectionPoint)
        showMoveTimeTip();
    // Zoom and layer height are stored only for their own gesture; in other modes these fields may
    // still hold the values of an earlier press.
    if (mode == LaneDragMode::Zoom) drag.zoom = scene ? scene->frameZoom.zoom : 0;
    if (mode == LaneDragMode::LayerHeight) drag.layerHeight = owner->getLayerHeight();
}

// Starts a gesture that works on the selection; call it after the selection is final.
void EditLayerObjectControl::beginDrag(LaneDragMode mode, std::int32_t x, std::int32_t y) {
    setDragState(mode, x, y);
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    const std::vector<std::shared_ptr<Edit::Object>>& selected = scene->selection.objects;
    if (changesObjects(mode)) {
        if (Undo::UndoService* undo = undoService()) {
            // The group opens and the objects' states are stored before any drag step changes
            // them, so one undo returns to the state at the press.
            undo->beginGroup();
            for (const auto& object : selected) undo->pushObjectUpdate(object);
        }
    }
    dragRange = Edit::ObjectRange(selected);
    if (mode == LaneDragMode::TrimEnd || mode == LaneDragMode::TrimStart) {
        // The list runs parallel to the selection, entry i for object i, so the selection must
        // keep its order and size during the drag.
        drag.keptFrames.clear();
        for (const auto& object : selected)
            drag.keptFrames.push_back(mode == LaneDragMode::TrimEnd ? object->end : object->start);
    }
    if (mode == LaneDragMode::SectionPoint && hoverMark.zone == SectionPoint && hoverMark.object)
        drag.pressedRightOfPoint = x >= xOfFrame(pointFrame(*hoverMark.object, hoverMark.point));
}

// ---- keys while pressed -------------------------------------------------------------------------------------

bool EditLayerObjectControl::procCaptureKey(std::uint32_t virtualKey) {
    if (drag.mode == LaneDragMode::SectionPoint && onLayer(hoverMark.object)) {
        // The command the user bound to the key, named by its default key: a default key that was bound
        // elsewhere or unbound no longer splits or deletes.
        const std::uint32_t command = Window::Shortcut::getCommandId(virtualKey);
        if (command == kSplitObjectKey || command == kDeleteSectionKey) {
            // Object, point and frame are copied first, because ending the capture and clearing
            // the hover mark empty the mark they come from. The command then runs on the copies,
            // with the drag already ended.
            const std::shared_ptr<Edit::Object> object = hoverMark.object;
            const std::int32_t point = hoverMark.point;
            const std::int32_t frame = pointFrame(*object, point);
            if (Window::WindowMouseService* input = mouse()) input->cancelCapture();
            clearHoverObject();
            if (command == kSplitObjectKey)
                Edit::SplitCommands::splitObject(frame);
            else
                Edit::ObjectCommands::deleteSection(object, point);
            return true;
        }
    }
    // The arrow keys nudge the running gesture by one frame. In gestures that don't move objects
    // or edges the key is reported as not handled.
    std::int32_t delta = 0;
    if (virtualKey == Key::Left)
        delta = -1;
    else if (virtualKey == Key::Right)
        delta = 1;
    else
        return false;
    switch (drag.mode) {
        case LaneDragMode::Move: {
            std::int32_t layers = 0;
            moveSelectedObject(layers, delta);
            break;
        }
        case LaneDragMode::TrimStart:
            moveObjectStartFrame(delta);
            break;
        case LaneDragMode::TrimEnd:
            moveObjectEndFrame(delta);
            break;
        case LaneDragMode::SectionPoint:
            moveObjectSectionFrame(delta);
            break;
        default:
            return false;
    }
    // The move functions reduce delta to what the objects could take. Adding that keeps the next
    // mouse step in line with the real position: at a limit delta comes back as 0 and the applied
    // frame stays.
    drag.appliedFrame += delta;
    return true;
}

// ---- wheel --------------------------------------------------------------------------------------------------

void EditLayerObjectControl::procMouseWheel(int x, int, std::int32_t delta) {
    Edit::Scene* scene = owner->scene();
    if (!scene) return;
    if (held(Key::Control)) {
        // Only the direction of the wheel counts, so one event is one zoom step however large its
        // delta is.
        const Edit::FrameZoom next = scene->frameZoom.getStepZoom(delta >= 1 ? 1 : -1);
        const std::int32_t anchor = owner->zoomFrameByCursorFrame != 0 ? scene->getCursorFrame() : frameAtX(x);
        owner->setFrameZoom(next, anchor, false);
        return;
    }
    // Alt swaps the two directions. In mode 0 the plain wheel scrolls frames and Alt scrolls
    // layers; in any other mode the plain wheel scrolls layers and Alt scrolls frames.
    const bool frames = (owner->layerWheelMode != 0) == held(Key::Menu);
    std::int32_t top = scene->displayLayer;
    std::int64_t left = scene->displayFrame;
    if (frames) {
        // A wheel step scrolls the frames of 100 pixels.
        const std::int64_t step = LaneScale::of(*scene).framesIn(100);
        // Wheel forward goes to earlier frames. The sum is kept in 64 bits so that a huge step
        // when zoomed far out can't overflow before the clamp.
        left += delta > 0 ? -step : step;
        left = std::clamp<std::int64_t>(left, 0, owner->getLastLeftFrame());
    } else {
        top = std::clamp(top + (delta >= 1 ? -1 : 1), 0, owner->getLastTopLayer());
    }
    owner->setScrollPosition(top, static_cast<std::int32_t>(left));
}

// ---- tooltip ------------------------------------------------------------------------------------------------

void EditLayerObjectControl::procMouseHover() {
    const Edit::Scene* scene = owner->scene();
    const std::shared_ptr<Edit::Object> object = hoverMark.object;
    if (!scene || !onLayer(object) || object->effects.empty() || !object->effects.front()) return;
    const Effect::EffectBase& first = *object->effects.front();
    // A null name is replaced by an empty one, since a wstring can't be built from a null pointer.
    std::wstring name = first.name ? first.name : L"";
    if (Translate::translationActive)
        if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
            name = translate->translateSection(name, name);
    std::wstring display = object->name;
    // An unnamed object is shown under an effect's name: the second effect for a filter object
    // that has one, otherwise the first.
    if (display.empty()) {
        if (object->isFilterObject() && object->effects.size() >= 2 && object->effects[1])
            display = object->effects[1]->getDisplayName();
        else
            display = first.getDisplayName();
    }
    const std::wstring start = System::formatTimeCentiseconds(framesToSeconds(*scene, object->start));
    // Both end frames belong to the object, hence the added 1: frames 0 to 29 last 30 frames.
    const std::wstring length = formatLength(framesToSeconds(*scene, std::int64_t{object->end} - object->start + 1));
    std::wstring text = name;
    // When both names are the same only one is printed, so the tip doesn't read "Name : Name".
    if (display == name)
        text += System::formatString(L"\n%s ( %s )", start, length);
    else
        text += System::formatString(L" : %s\n%s ( %s )", display, start, length);
    int x = 0, y = 0;
    Platform::Ui::cursorPos(x, y);
    Window::ToolTips::show(x, y + Platform::Ui::cursorHeight(), text, -1);
}

// ---- selection commands -------------------------------------------------------------------------------------

void EditLayerObjectControl::announceSelection() {
    const Edit::Scene* scene = owner->scene();
    if (!scene || scene->selection.objects.empty()) return;
    watchControlKey();
    if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

namespace {

// Selects each object that meets the condition on layers 0 to lastUsedLayer, that layer included.
// Callers follow it with announceSelection.
template <typename Condition>
void selectWhere(Edit::EditService* edit, const Edit::Scene* scene, Condition condition) {
    if (!edit || !scene) return;
    for (std::int32_t layer = 0; layer <= scene->lastUsedLayer; ++layer)
        for (const auto& object : scene->getLayerLane(layer).objects)
            if (condition(*object)) edit->selectObject(object, false);
}

}  // namespace

void EditLayerObjectControl::selectAllObject() {
    selectWhere(editService(), owner->scene(), [](const Edit::Object&) { return true; });
    announceSelection();
}

void EditLayerObjectControl::selectObjectAfterCurrentFrame() {
    const Edit::Scene* scene = owner->scene();
    const std::int32_t cursor = scene ? scene->getCursorFrame() : 0;
    // Only the start counts, so an object already running at the cursor is left out: with the
    // cursor on 50, 50..70 is selected and 40..60 is not.
    selectWhere(editService(), scene, [cursor](const Edit::Object& o) { return o.start >= cursor; });
    announceSelection();
}

void EditLayerObjectControl::selectObjectBeforeCurrentFrame() {
    const Edit::Scene* scene = owner->scene();
    const std::int32_t cursor = scene ? scene->getCursorFrame() : 0;
    // The object must have ended by the cursor frame, which itself still counts: with the cursor
    // on 50, 30..50 is selected and 30..51 is not.
    selectWhere(editService(), scene, [cursor](const Edit::Object& o) { return o.end <= cursor; });
    announceSelection();
}

void EditLayerObjectControl::selectObjectOnCurrentFrame() {
    const Edit::Scene* scene = owner->scene();
    const std::int32_t cursor = scene ? scene->getCursorFrame() : 0;
    selectWhere(editService(), scene, [cursor](const Edit::Object& o) { return o.start <= cursor && cursor <= o.end; });
    announceSelection();
}

// ---- listeners ----------------------------------------------------------------------------------------------

void EditLayerObjectControl::clearFocusMark() {
    // The mark is emptied before its callback runs, so the row is redrawn without the focus
    // highlight.
    const std::shared_ptr<Edit::Object> old = std::move(focusMark.object);
    focusMark.object.reset();
    focusMark.zone = -1;
    if (onLayer(old) && focusMark.changed) focusMark.changed(old->layer);
}

void EditLayerObjectControl::setFocusMark(const std::shared_ptr<Edit::Object>& object) {
    if (!object) {
        clearFocusMark();
        return;
    }
    // The same object again keeps the section already reported and causes no redraw.
    if (object == focusMark.object) return;
    // The callback at the end redraws only the new row, so a mark on another layer is cleared
    // first to repaint the row it leaves.
    if (focusMark.object && focusMark.object->layer != object->layer) clearFocusMark();
    focusMark.object = object;
    focusMark.zone = -1;
    if (focusMark.changed && object->layer >= 0) focusMark.changed(object->layer);
}

void EditLayerObjectControl::registerListeners() {
    // The mark callbacks are set before the event service is looked up, so hovering redraws rows
    // even when there is no service to listen to.
    hoverMark.changed = [this](std::int32_t layer) { drawLayer(layer); };
    focusMark.changed = [this](std::int32_t layer) { drawLayer(layer); };
    Event::EventService* events = eventService();
    if (!events) return;
    events->addListener(events->changeFocusObjectHandlers, this,
                        [this](std::shared_ptr<Edit::Object>& object) { setFocusMark(object); });
    events->addListener(events->updateSettingSectionHandlers, this, [this](int section) {
        // A section number without a focus object has nothing to mark, and a repeated one would
        // only redraw the same row.
        if (!focusMark.object || focusMark.zone == section) return;
        focusMark.zone = section;
        if (focusMark.changed && focusMark.object->layer >= 0) focusMark.changed(focusMark.object->layer);
    });
    events->addListener(events->changeSceneHandlers, this, [this](int) {
        // The old mark is dropped without its callback, because its layer number belongs to the
        // scene being left. Emptying it also keeps setFocusMark from clearing that old row or
        // returning early.
        focusMark.object.reset();
        focusMark.zone = -1;
        if (const Edit::Scene* scene = owner->scene()) setFocusMark(scene->getFocusObject());
        if (Window::WindowMouseService* input = mouse()) {
            // A position from another window (the timeline floats, the scene was chosen elsewhere) says
            // nothing about this lane: read as a lane point it would mark an object far from the pointer.
            const std::intptr_t position = input->lastMovePosition();
            // The pointer may not have moved, yet another object can now lie under it, so the last
            // position is replayed as a move. It is relative to the window, and subtracting the
            // control's corner turns it into a lane point; -1 means no position is known.
            if (position != -1 && input->lastMoveWindow() == window())
                procMouseMove(Platform::Ui::pointX(position) - controlRect.left,
                              Platform::Ui::pointY(position) - controlRect.top);
            else
                clearHoverObject();
        }
    });
    // A selection can span several rows, so the whole lane is painted instead of a single layer.
    events->addListener(events->changeSelectObjectHandlers, this, [this] { procPaint(); });
    events->addListener(events->updateWaveformHandlers, this, [this] { procPaint(); });
}

}  // namespace Component
