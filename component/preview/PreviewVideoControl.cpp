/*
 * Paints the preview bitmap with the anchors over it and turns mouse and key input on those
 * anchors into events for their effects. Painting refreshes the anchors' screen shapes when the
 * image rectangle changes; pointer moves hit-test those shapes and set the focus anchor, which a
 * left press then uses. A press may open an undo group and fill dragEvents, each drag step updates
 * these events and sends them inside one update section, and endAnchorDrag commits the group. The
 * drag state ties this together: while it is not idle, hovering and new presses are ignored.
 */
#include "component/preview/PreviewVideoControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "component/preview/PreviewControl.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"

namespace Component {

namespace {

using Anchor::AnchorItem;
namespace Flag = Anchor::AnchorFlag;

bool keyDown(std::uint32_t key) { return Platform::Ui::isKeyDown(key); }

// The keypad's commands that a held drag hands to the effect (2, 4, 6, 8, *, +, -, /).
bool isKeypadCommand(std::uint32_t code) {
    switch (code) {
        case 98:
        case 100:
        case 102:
        case 104:
        case 106:
        case 107:
        case 109:
        case 111:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Sorts the hits so that the best one comes first: focus object if prioritised, then lower kind,
// smaller distance, focus object as a tie-break, and lower index. Candidates equal in all of these
// keep their incoming order, as the sort is stable.
void orderAnchorHits(std::vector<AnchorItem*>& candidates, const Edit::Object* focusObject, bool prioritizeFocus,
                     std::int32_t x, std::int32_t y) {
    // An outline reaching both infinities has no centre that is a number: such an anchor counts farthest, so
    // that the comparison stays an order the sort can rely on.
    const auto distance = [x, y](const AnchorItem* a) {
        const double dx = a->screenCenter.x - x, dy = a->screenCenter.y - y;
        // Squared distance plus twice the radius, so of two anchors with the same centre the
        // smaller one wins. An anchor of radius 10 whose centre is 3 and 4 pixels away scores 25 +
        // 20 = 45 and beats one of radius 2 at 5 and 5, which scores 50 + 4 = 54.
        const double d = dx * dx + dy * dy + 2.0 * a->screenRadius;
        return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const AnchorItem* a, const AnchorItem* b) {
        const bool af = focusObject && a->object.get() == focusObject;
        const bool bf = focusObject && b->object.get() == focusObject;
        if (prioritizeFocus && af != bf) return af;
        if (a->kind != b->kind) return a->kind < b->kind;
        const double da = distance(a), db = distance(b);
        if (da != db) return da < db;
        if (af != bf) return af;
        return a->index < b->index;
    });
}

PreviewVideoControl::PreviewVideoControl(PreviewControl& pane, Window::WindowControlParent* container)
    : WindowControlRenderTarget(container, 0, 0, 0, 0), pane(pane) {
    // A right press drags the camera control's view; without a camera view it does nothing, and a press
    // released without a drag still opens the window's context menu.
    acceptRightButton = true;
    brushes = brushSet;
    icons = bitmapSet;
}

PreviewVideoControl::~PreviewVideoControl() {
    // A drag cut short by a rebuild still becomes its step.
    endAnchorDrag();
}

// Recomputes the anchors' screen shapes from imageRect and the control's width, so it has to run
// after either changes. The width passed on is at least 1, even for a collapsed control.
void PreviewVideoControl::updateAnchors() {
    display = {imageRect[0], imageRect[1], imageRect[2], imageRect[3]};
    viewWidth = static_cast<float>(std::max(controlRect.width, 1));
    updateScreenShapes();
}

void PreviewVideoControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    // Taken before the drawing scope opens, because this call can change the bars and they are
    // painted outside this control's area.
    const PreviewImageLayout layout = pane.getImageRect();
    // The rectangle just taken may have brought the bars up beside the frame; they lie outside this control.
    pane.paintChangedBars();
    Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                                         controlRect.top + controlRect.height, true);
    // The layout is relative to fullRect, so its offset is added to the bitmap's destination
    // below.
    origin = {fullRect.left, fullRect.top};
    fillRectangle(0, 0, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  Control::brushOf(brushSet->OutsideDisplay));
    const auto& bitmap = pane.bitmap();
    if (bitmap && bitmap->width() > 0 && bitmap->height() > 0 && !layout.empty()) {
        // From 100 % upwards single pixels stay sharp; below that, averaging lets every source
        // pixel contribute to the reduced picture.
        const Platform::Draw2d::Interpolation interpolation = pane.zoom >= 100
                                                                  ? Platform::Draw2d::Interpolation::NearestNeighbor
                                                                  : Platform::Draw2d::Interpolation::BoxAverage;
        const Platform::Draw2d::Rect destination{layout.left + origin.x, layout.top + origin.y, layout.right + origin.x,
                                                 layout.bottom + origin.y};
        target->drawBitmap(*bitmap, &destination, 1.0f, interpolation);
    }
    const float rect[4] = {layout.left, layout.top, layout.right, layout.bottom};
    // The shapes are rebuilt only when the rectangle differs, and before drawAnchors, so the
    // anchors drawn match the bitmap just painted.
    if (!std::equal(std::begin(rect), std::end(rect), std::begin(imageRect))) {
        std::copy(std::begin(rect), std::end(rect), std::begin(imageRect));
        updateAnchors();
    }
    // The drawing scope adds the control's place already; screen points are the control's own pixels.
    originX = 0;
    originY = 0;
    brushes = brushSet;
    icons = bitmapSet;
    drawAnchors(*this);
}

// Returns the anchor that a press at this point would take, or null when none is hit. Anchors
// flagged kNoHit are drawn but never become candidates.
AnchorItem* PreviewVideoControl::hitTestAnchor(std::int32_t x, std::int32_t y) {
    std::vector<AnchorItem*> candidates;
    for (AnchorItem* item : hitList)
        if (!(item->flags & Flag::kNoHit) && item->hitTest(x, y)) candidates.push_back(item);
    if (candidates.empty()) return nullptr;
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    // Held as a shared pointer so that the raw pointer given to the sort stays valid throughout
    // it.
    const std::shared_ptr<Edit::Object> focusObject = scene ? scene->getFocusObject() : nullptr;
    const bool prioritize = edit && edit->options().prioritizeFocusObjectAnchor > 0;
    orderAnchorHits(candidates, focusObject.get(), prioritize, x, y);
    return candidates.front();
}

// True only for the object's own anchor, the one with kObjectIndex, so that a multiple drag does
// not also move the other anchors of a selected object.
bool PreviewVideoControl::isSelectedObjectAnchor(const AnchorItem& anchor) const {
    if (!(anchor.flags & Flag::kObjectAnchor) || anchor.index != Anchor::kObjectIndex || !anchor.object) return false;
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return false;
    const auto& selected = scene->selection.objects;
    return std::find(selected.begin(), selected.end(), anchor.object) != selected.end();
}

std::int32_t PreviewVideoControl::selectedSectionPoint() const {
    const SettingComponent* window = System::Singleton<SettingComponent>::instance();
    return window && window->getFocusObject() ? window->currentIndex : -1;
}

bool PreviewVideoControl::twoPointMode() const {
    // "区間表示する": the window edits a section by its start and end point.
    const SettingComponent* window = System::Singleton<SettingComponent>::instance();
    return window && window->sectionViewMode == 2;
}

// Moves the highlight to the anchor under the pointer and repaints only if setFocusAnchor returns
// true. During a drag it does nothing, which keeps the highlight on the dragged anchor.
void PreviewVideoControl::procMouseMove(int x, int y) {
    if (drag != Drag::kIdle) return;
    if (!setFocusAnchor(hitTestAnchor(x, y))) return;
    procPaint();
    // Needed only with a focus anchor, since the hover and leave handlers do nothing without one.
    if (focus.item) trackMouseEvent();
}

void PreviewVideoControl::procMouseLeave() {
    if (focus.item && setFocusAnchor(nullptr)) procPaint();
}

// Presses the anchor that the last move put in focus; there is no new hit test here. If no anchor
// is pressed, a double-click focuses the object of the first camera view anchor that has one.
void PreviewVideoControl::procLeftDown(int x, int y) {
    AnchorItem* pressed = nullptr;
    if (keyDown(Platform::Ui::VirtualKey::Control) && focus.item) {
        AnchorItem& hovered = *focus.item;
        // With Ctrl held the press always goes to an object anchor: one with a lower index is
        // replaced by the object anchor of the same object and effect. For a higher index nothing
        // is pressed.
        if (hovered.index == Anchor::kObjectIndex) {
            pressed = &hovered;
        } else if (hovered.index < Anchor::kObjectIndex) {
            for (AnchorItem* item : hitList)
                if (item->index == Anchor::kObjectIndex && item->object == hovered.object &&
                    item->effect == hovered.effect)
                    pressed = item;
        }
    } else {
        pressed = focus.item;
    }
    if (pressed) {
        pressAnchor(x, y, false, *pressed);
        return;
    }
    const Window::WindowMouseService* mouse = dispatcher();
    if (!mouse || !mouse->isDoubleClick()) return;
    for (AnchorItem& item : anchors.items)
        if (item.kind == Anchor::AnchorKind::kCameraView && item.object) {
            if (Edit::EditService* edit = editService()) edit->setFocusObject(item.object);
            break;
        }
}

// Uses the first camera view anchor wherever the pointer is, because the view has no handle that
// must be hit.
void PreviewVideoControl::procRightDown(int x, int y) {
    for (AnchorItem& item : anchors.items)
        if (item.kind == Anchor::AnchorKind::kCameraView) {
            pressAnchor(x, y, true, item);
            return;
        }
}

// Starts a click or a drag on the anchor. Each path that sets drag also opens an undo group and
// registers the effects before the first drag step reaches them, and endAnchorDrag closes it;
// paths that return earlier leave drag idle and open no group.
void PreviewVideoControl::pressAnchor(std::int32_t x, std::int32_t y, bool rightButton, AnchorItem& anchor) {
    if (drag != Drag::kIdle) return;
    dragX = dragY = 0;
    Edit::EditService* edit = editService();
    Undo::UndoService* undo = undoService();
    Window::WindowMouseService* mouse = dispatcher();
    const auto capture = [&] {
        if (mouse) mouse->beginCapture(x, y, &Window::CursorResource::sizeAll);
    };
    if (rightButton) {
        dragEvents = {Anchor::AnchorEvent::fromItem(this, anchor, Anchor::AnchorEvent::kRightPress)};
        capture();
        drag = Drag::kRight;
        if (undo) {
            undo->beginGroup();
            if (anchor.effect) undo->pushEffectUpdate(anchor.effect);
        }
        return;
    }
    Anchor::AnchorEvent event = Anchor::AnchorEvent::fromItem(this, anchor, Anchor::AnchorEvent::kClick);
    // Such an anchor acts like a button: its effect gets the click, and neither capture nor drag
    // follows.
    if (anchor.flags & Flag::kClickOnPress) {
        if (event.effect) event.effect->anchorEvent(event);
        return;
    }
    const bool doubleClick = mouse && mouse->isDoubleClick();
    if (edit && !keyDown(Platform::Ui::VirtualKey::Control) && anchor.object) {
        const bool single = edit->options().singleClickFocusAnchorObject > 0;
        // Exactly one of the two gestures sets the focus: with the option on, a single click does
        // and a double-click does not; with it off, the reverse.
        if (single != doubleClick) edit->setFocusObject(anchor.object);
    }
    if (doubleClick) {
        event.type = Anchor::AnchorEvent::kDoubleClick;
        // An effect that handles the double-click ends the press here; otherwise it goes on as a
        // drag.
        if (event.effect && event.effect->anchorEvent(event)) return;
    } else {
        // The selection click comes before the selection is read below, so the drag works on the
        // selection as this click leaves it.
        if (edit && (anchor.flags & Flag::kObjectAnchor) && anchor.object) {
            edit->setCtrlClickObject(anchor.object);
            edit->clickSelectObject(this, anchor.object, edit->options().clickAnchorObjectSelectGroup > 0);
        }
        event.type = Anchor::AnchorEvent::kClick;
        if (event.effect) event.effect->anchorEvent(event);
    }
    capture();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (scene && !scene->selection.objects.empty() && (anchor.flags & Flag::kObjectAnchor)) {
        // Every selected object moves with the pressed one, each by its own object anchor.
        std::vector<Anchor::AnchorEvent> events;
        // Only items with an effect are taken, since the undo loop below passes each effect on
        // without a null check.
        for (const AnchorItem& item : anchors.items)
            if (item.effect && isSelectedObjectAnchor(item))
                events.push_back(Anchor::AnchorEvent::fromItem(this, item, Anchor::AnchorEvent::kDrag));
        if (events.empty()) return;
        dragEvents = std::move(events);
        drag = Drag::kLeft;
        if (undo) {
            undo->beginGroup();
            for (const Anchor::AnchorEvent& e : dragEvents) undo->pushEffectUpdate(e.effect);
        }
        return;
    }
    dragEvents = {Anchor::AnchorEvent::fromItem(this, anchor, Anchor::AnchorEvent::kDrag)};
    drag = Drag::kLeft;
    if (undo) {
        undo->beginGroup();
        if (anchor.effect) undo->pushEffectUpdate(anchor.effect);
        // A size handle of an output changes the input's size too.
        if ((anchor.flags & Flag::kResizeSize) && anchor.effect && anchor.effect->kind == Effect::EffectBase::kOutput &&
            anchor.object && !anchor.object->effects.empty())
            undo->pushEffectUpdate(anchor.object->effects.front());
    }
}

// Lets prepare change each drag event in place and then hands it to its effect. The changes stay
// in dragEvents, which is how running totals survive from step to step. All events of a step share
// one update section, so several moved objects are reported together.
void PreviewVideoControl::sendToEffects(const std::function<void(Anchor::AnchorEvent&)>& prepare) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->getCurrentScene()) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshSettingValues = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.notifyObjectUpdated = 1;
    bool refused = false;
    for (Anchor::AnchorEvent& event : dragEvents) {
        prepare(event);
        // Cleared for each event so that a refusal in an earlier step does not linger; one refusal
        // in this step is enough for the not-allowed cursor.
        event.notAllowed = false;
        if (event.effect) event.effect->anchorEvent(event);
        refused = refused || event.notAllowed;
    }
    section.close();
    // A step the effect refuses shows the not-allowed cursor; the next step it takes shows the drag's own.
    if (Window::WindowMouseService* mouse = dispatcher())
        mouse->setCursor(refused ? &Window::CursorResource::no : &Window::CursorResource::sizeAll);
}

// dx and dy are offsets from the press point, not from the previous call. Each event gets the
// difference from its own total: a total of 10 and a new offset of 14 give a step of 4.
void PreviewVideoControl::updateAnchorDrag(std::int32_t dx, std::int32_t dy) {
    if (drag == Drag::kIdle) return;
    // Stored before Shift takes effect, so the arrow keys continue from the full offset.
    dragX = dx;
    dragY = dy;
    const bool shift = keyDown(Platform::Ui::VirtualKey::Shift);
    const bool ctrl = keyDown(Platform::Ui::VirtualKey::Control);
    std::int32_t cx = dx, cy = dy;
    // Shift keeps the longer axis, the horizontal one on a tie. Pressed in mid-drag at 30 and 8,
    // it makes cy 0, so stepY is 0 - 8 = -8 and the object returns to its starting height.
    if (shift) {
        if (std::abs(dx) >= std::abs(dy))
            cy = 0;
        else
            cx = 0;
    }
    sendToEffects([&](Anchor::AnchorEvent& event) {
        // Events flagged kRawDelta ignore the Shift lock and get the full offset.
        const bool raw = (event.flags & Flag::kRawDelta) != 0;
        const std::int32_t ox = raw ? dx : cx, oy = raw ? dy : cy;
        event.stepX = ox - event.totalX;
        event.stepY = oy - event.totalY;
        event.totalX = ox;
        event.totalY = oy;
        event.shift = shift;
        event.ctrl = ctrl;
    });
}

void PreviewVideoControl::procMouseDrag(int dx, int dy) { updateAnchorDrag(dx, dy); }

// Returns true when the drag used the key. Keypad commands go to the effects as key events, while
// the arrows move the drag by one pixel through updateAnchorDrag, so Shift and the totals apply to
// them too.
bool PreviewVideoControl::procCaptureKey(std::uint32_t virtualKey) {
    if (drag == Drag::kIdle) return false;
    const std::uint32_t command = Window::Shortcut::getCommandId(virtualKey);
    if (isKeypadCommand(command)) {
        // Sending a key overwrites type and key in the events; without this copy the next drag
        // step would still carry the key type.
        const std::vector<Anchor::AnchorEvent> saved = dragEvents;
        sendToEffects([command](Anchor::AnchorEvent& event) {
            event.type = Anchor::AnchorEvent::kKey;
            event.key = command;
        });
        dragEvents = saved;  // the drag goes on with its own events
        return true;
    }
    switch (virtualKey) {
        case Platform::Ui::VirtualKey::Left:
            updateAnchorDrag(dragX - 1, dragY);
            return true;
        case Platform::Ui::VirtualKey::Up:
            updateAnchorDrag(dragX, dragY - 1);
            return true;
        case Platform::Ui::VirtualKey::Right:
            updateAnchorDrag(dragX + 1, dragY);
            return true;
        case Platform::Ui::VirtualKey::Down:
            updateAnchorDrag(dragX, dragY + 1);
            return true;
        default:
            return false;
    }
}

// Ends the drag and commits its undo group. Several handlers call it, and the idle check makes
// each call after the first do nothing.
void PreviewVideoControl::endAnchorDrag() {
    if (drag == Drag::kIdle) return;
    dragEvents.clear();
    // Set before the commit, so the control is idle even if that throws. The exception is logged
    // here because the destructor also calls this method, and one escaping from there would
    // terminate the program.
    drag = Drag::kIdle;
    try {
        if (Undo::UndoService* undo = undoService()) undo->commit();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, "Component::PreviewVideoControl::endAnchorDrag", e.what());
    }
}

void PreviewVideoControl::procCaptureEnd() {
    // Has to come first: procMouseMove below returns at once while a drag is active.
    endAnchorDrag();
    if (Edit::EditService* edit = editService()) edit->ctrlToggleSelection(this);
    // The drag held the highlight on its anchor wherever the pointer went (Shift, the arrows, an effect
    // that limits the move): it goes to what is under the pointer now.
    if (const Window::WindowMouseService* mouse = dispatcher()) {
        // A position of -1 means there is none to use. Otherwise it is made relative to this
        // control: x = 250 with controlRect.left = 200 becomes 50.
        const std::intptr_t position = mouse->lastMovePosition();
        if (position != -1)
            procMouseMove(Platform::Ui::pointX(position) - controlRect.left,
                          Platform::Ui::pointY(position) - controlRect.top);
    }
}

// The watched key went up: the Ctrl-click rule applies; a drag whose button is still held goes on.
void PreviewVideoControl::procKeyRelease() {
    if (!holdsCapture()) endAnchorDrag();
    if (Edit::EditService* edit = editService()) edit->ctrlToggleSelection(this);
}

void PreviewVideoControl::procLeftUp(int, int) { endAnchorDrag(); }

// Gives fixed texts for icons and size handles, and "layer : name" for the rest. Those need a
// non-null object and effect, which procMouseHover checks before calling.
std::wstring PreviewVideoControl::tooltipOf(const AnchorItem& anchor) const {
    if (anchor.index == Anchor::kClippingIconIndex) return L"クリッピングオブジェクトの視覚化";
    if (anchor.index == Anchor::kCameraViewIconIndex)
        return L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点("
               L"自由移動)";
    if (anchor.flags & Flag::kResizeHandle)
        return (anchor.flags & Flag::kResizeSize) ? L"サイズの変更" : L"拡大率の変更";
    const Edit::EditService* edit = editService();
    const Edit::Object& object = *anchor.object;
    std::wstring name;
    const auto& effects = object.effects;
    // Effects by the name the user reads (translated while a language is active).
    if (!effects.empty() && anchor.effect != effects.front() && anchor.effect->kind != Effect::EffectBase::kOutput)
        name = anchor.effect->getDisplayName();
    else if (!object.name.empty())
        name = object.name;
    else if (!effects.empty())
        name = (std::wstring(effects.front()->name) == L"フィルタ" && effects.size() > 1)
                   ? effects[1]->getDisplayName()
                   : effects.front()->getDisplayName();
    return (edit ? edit->getLayerName(object.layer) : std::wstring()) + L" : " + name;
}

void PreviewVideoControl::procMouseHover() {
    const AnchorItem* anchor = focus.item;
    if (!anchor || !(anchor->flags & Flag::kTooltip) || !anchor->effect || !anchor->object || anchor->object->layer < 0)
        return;
    // Until the pointer moves: the dispatcher's next move or press hides it, so it never stays over the frame
    // after the pointer left the anchor.
    Window::ToolTips::showAtCursor(tooltipOf(*anchor), -1);
}

}  // namespace Component
