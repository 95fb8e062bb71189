/*
 * Edits the time curve of one number item as points with handles on a plot. The panel chooses the
 * target from the focus object, the title's menu or openTarget, and the curve control loads the
 * item's value list into points. Pointer, menu and preset edits change the points and write the
 * list back through an update section; the refresh that follows reloads the points unless a drag
 * is running. A point drag is one undo group, opened at the press and committed in endDrag, so its
 * writes in between push nothing themselves. Point coordinates run from 0 to 1, with y upwards,
 * and are turned into pixels for drawing and hit tests.
 */
#include "component/setting/EffectTimeSettingComponent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "component/MenuDefineMenu.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectService.h"
#include "effect/MovementParamsManager.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Translation.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

using Platform::Draw2d::Ellipse;
using Platform::Draw2d::Point;
using ControlAnchor = EffectTimeSettingControl::ControlAnchor;

// The tip goes one cursor height below the pointer, so that the pointer does not cover it.
void showTip(const wchar_t* text) {
    int x = 0, y = 0;
    Platform::Ui::cursorPos(x, y);
    Window::ToolTips::show(x, y + Platform::Ui::cursorHeight(), text, 3000);
}

// False for null, for items that are not numbers and for numbers without a movement, so callers
// can pass an item untested.
bool timeControlled(const Effect::EffectItem* item) {
    if (!item || !Effect::EffectItemNumber::isNumberType(item->type)) return false;
    const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
    return number && number->movement() && number->movement()->isTimeControlled();
}

// The failure box's own sentence goes through the Message table by itself: with the reason appended the
// whole text is no entry of the table, and the box would stay untranslated.
std::wstring saveFailedText(const std::wstring& reason) {
    return Window::translateMessage(L"プリセットの保存に失敗しました") + L"\n\n" + reason;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t nearest(double x) { return static_cast<std::int32_t>(std::round(x)); }

}  // namespace

// ---- curve control ---------------------------------------------------------------------------------------

EffectTimeSettingControl::EffectTimeSettingControl(Window::WindowControlParent* parent,
                                                   EffectTimeSettingComponent* owner, std::int32_t y)
    : WindowControlRenderTarget(parent, 0, y, 0, 0), owner(owner) {
    acceptContextMenu = true;
}

// The control can go away in the middle of a point drag, and the undo group opened at the press
// must not stay open. An exception is logged here, because one leaving a destructor ends the
// program.
EffectTimeSettingControl::~EffectTimeSettingControl() {
    if (dragPart == TimeCurve::kNone) return;
    dragPart = TimeCurve::kNone;
    try {
        if (Undo::UndoService* undo = undoService()) undo->commit();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, "Component::EffectTimeSettingControl", e.what());
    }
}

// Null both without a target and when the target's item is not a number; callers test for it.
Effect::EffectItemNumber* EffectTimeSettingControl::item() const {
    return target ? dynamic_cast<Effect::EffectItemNumber*>(target.item) : nullptr;
}

// The plot is the full rectangle less a margin on both sides. In a very small panel its size can
// fall below 1, so code that divides by it or draws it has to allow for that.
void EffectTimeSettingControl::procMove() {
    WindowControlRenderTarget::procMove();
    plot.w = fullRect.width - 2 * TimeCurve::Plot::kMargin;
    plot.h = fullRect.height - 2 * TimeCurve::Plot::kMargin;
}

// Loads the points from the item without writing anything. The title and the frame marker are left
// to the caller, which calls updateTitle and showCursorFrame afterwards.
bool EffectTimeSettingControl::setTarget(const EffectItemTarget& next) {
    if (target.sameAs(next)) return false;
    target = next;
    const Effect::EffectItemNumber* number = item();
    setControlPoints(number ? number->timeCurve : std::vector<double>());
    // The highlight holds an index into the previous points and means nothing for the new ones.
    hover = {};
    procPaint();
    // The setting rows ask timeSettingEdits whether their item is the one edited here, so a change
    // of target has to redraw them.
    repaintSettingRows();
    return true;
}

// True when a target was dropped. The copy buffer is kept, so a copied curve can be pasted into
// the next target.
bool EffectTimeSettingControl::resetTarget() {
    if (!target) return false;
    target.reset();
    hover = {};
    points.clear();
    procPaint();
    repaintSettingRows();
    return true;
}

// Opens no section and pushes no undo step; the callers do both around it.
void EffectTimeSettingControl::setMovementParams(const std::vector<double>& values) {
    Effect::EffectItemNumber* number = item();
    if (!number) return;
    Effect::EffectItemNumberGroup* group = number->group;
    // Linked items share one curve, so each member gets the list. Writing to the edited one alone
    // would let the group drift apart.
    if (group && group->linked) {
        for (Effect::EffectItemNumber* member : group->members) member->timeCurve = values;
    } else {
        number->timeCurve = values;
    }
}

// ownStep is true for a single edit such as adding a point. A drag passes false: procLeftDown has
// already opened the group and pushed the effect, and a push per mouse move would split the drag
// into many steps.
void EffectTimeSettingControl::writePoints(bool ownStep) {
    Edit::EditService* edit = editService();
    if (!target || !edit || !edit->currentScene) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = target.object;
    section.refreshTimeSetting = 1;
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    if (ownStep) section.openUndoGroup().pushEffectUpdate(target.effect);
    // The points are turned back into the flat value list the item stores.
    setMovementParams(getControlValues());
    section.close();
    procPaint();
}

// The way in for pasted lists and presets. It has its own section instead of using writePoints,
// because the item is to store the list as given and not one rebuilt from the points.
void EffectTimeSettingControl::setControlValues(const std::vector<double>& values) {
    if (!target) return;
    setControlPoints(values);
    // The item takes the list as given, also one of a count that forms no points (it reads as the straight
    // curve everywhere, and the next edit of the curve replaces it); a number that is not finite would be
    // written into the project as such, so such a list stores the straight curve instead.
    const bool finite = std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    const std::vector<double> stored = finite ? values : std::vector<double>();
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = target.object;
    section.refreshTimeSetting = 1;
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    // Pushed before the list is stored, so a paste or a preset can be undone in one step.
    section.openUndoGroup().pushEffectUpdate(target.effect);
    setMovementParams(stored);
    section.close();
    procPaint();
}

// Takes curve coordinates, not pixels; the context menu converts the pointer position before it
// calls.
void EffectTimeSettingControl::addControlPoint(double x, double y) {
    if (!target) return;
    TimeCurve::addPoint(points, x, y);
    writePoints(true);
}

// When deletePoint refuses the index, nothing is written and no empty undo step appears.
void EffectTimeSettingControl::deleteControlPoint(std::int32_t index) {
    if (!target || !TimeCurve::deletePoint(points, index)) return;
    writePoints(true);
}

// The marker is a fraction of the object's length, or -1 while the frame lies outside the object.
// Nothing happens without a target, so the target has to be set before this is called.
void EffectTimeSettingControl::updateFramePosition(std::int32_t frame) {
    if (!target) return;
    const std::int32_t s = target.object->start, e = target.object->end;
    if (s <= frame && frame <= e) {
        // For an object from 100 to 200, frame 150 gives 50 / 100 = 0.5. When start and end are
        // equal, the divisor 1 prevents a division by zero.
        frameMarker = static_cast<float>(frame - s) / static_cast<float>(std::max(e - s, 1));
        procPaint();
    } else {
        // Frames that pass outside the object cause one repaint, the one that removes the marker,
        // and none after that.
        const bool shown = frameMarker >= 0;
        frameMarker = -1;
        if (shown) procPaint();
    }
}

// Turns a pixel column into a frame of the target object. It does not move the marker itself; the
// listener for frame changes does that.
void EffectTimeSettingControl::seekFrame(double x) {
    Edit::EditService* edit = editService();
    if (!target || !edit) return;
    const std::int32_t s = target.object->start, e = target.object->end;
    // With an object from 100 to 200, a plot 400 wide and x = 210, this is 100 * 200 / 400 = 50,
    // so frame 150. The product is formed in 64 bits, as a long object times a wide offset may not
    // fit 32.
    const float ratio = static_cast<float>((e - s) * static_cast<std::int64_t>(std::trunc(x - 10))) /
                        static_cast<float>(std::max(plot.w, 1));
    // Clamped before it becomes a frame number: past the plot of a long object the offset exceeds any.
    const double offset =
        std::clamp(std::round(static_cast<double>(ratio)), 0.0, static_cast<double>(std::max(e - s, 0)));
    edit->setCurrentFrame(s + static_cast<std::int32_t>(offset));
}

// Without a target there is nothing to hit, even if the pointer is over the plot.
TimeCurve::Hit EffectTimeSettingControl::hitTest(int x, int y) const {
    return target ? TimeCurve::hitTest(points, plot, x, y) : TimeCurve::Hit{};
}

void EffectTimeSettingControl::procMouseMove(int x, int y) {
    const TimeCurve::Hit hit = hitTest(x, y);
    // Repaints when the part or the point under the pointer changes, not on each move.
    if (hit.part == hover.part && hit.index == hover.index) return;
    hover = hit;
    procPaint();
}

void EffectTimeSettingControl::procMouseLeave() {
    // A running drag keeps its hover: dragAnchor does nothing without one, so clearing it here
    // would stop the drag once the pointer left the control.
    if (dragPart != TimeCurve::kNone || hover.part == TimeCurve::kNone) return;
    hover = {};
    procPaint();
}

void EffectTimeSettingControl::procLeftDown(int x, int y) {
    // The press acts on the hover, so this is brought up to date for the pressed position first.
    procMouseMove(x, y);
    Window::WindowMouseService* mice = dispatcher();
    if (hover.part == TimeCurve::kNone) {
        if (!target) return;
        // A press beside the points moves the current frame. Capturing from (0, 0) makes the drags
        // report positions in the control, which is what seekFrame takes.
        plainDrag = true;
        if (mice) mice->beginCapture(0, 0, nullptr);
        seekFrame(x);
        return;
    }
    // Another press during a point drag is ignored; it would open a second undo group and lose the
    // start of the first.
    if (dragPart != TimeCurve::kNone) return;
    dragPart = hover.part;
    dragIndex = hover.index;
    // A copy of the point as it was at the press. Each move is worked out from it and the whole
    // offset so far, so snapping and limits do not add up from move to move.
    dragStart = points[static_cast<std::size_t>(dragIndex)];
    // Drags report the offset from the press.
    if (mice) mice->beginCapture(x, y, &Window::CursorResource::sizeAll);
    if (Undo::UndoService* undo = undoService()) {
        // The group opened here stays open over the whole drag and is closed by the commit in
        // endDrag. The effect is pushed once, before the first move changes it.
        undo->clearPending();
        undo->beginGroup();
        undo->pushEffectUpdate(target.effect);
    }
}

// For a point, x and y are offsets from the press; for a plain drag x is a position. The
// difference comes from the origins given to beginCapture.
void EffectTimeSettingControl::procMouseDrag(int x, int y) {
    if (dragPart != TimeCurve::kNone) {
        dragAnchor(x, y, Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Shift));
    } else if (plainDrag && target) {
        seekFrame(x);
    }
}

void EffectTimeSettingControl::dragAnchor(double dx, double dy, bool shift) {
    if (dragPart == TimeCurve::kNone || hover.part == TimeCurve::kNone || points.size() < 2) return;
    TimeCurve::moveAnchor(points, plot, dragPart, dragIndex, dragStart, dx, dy, shift);
    // Handles are moved freely; the end points and the points between them also snap.
    if (dragPart == TimeCurve::kEndPoint || dragPart == TimeCurve::kMiddlePoint) {
        ControlAnchor& p = points[static_cast<std::size_t>(dragIndex)];
        snapTime(p);
        snapValue(p);
    }
    // The limits come last: they keep the snapped point between its neighbours and its handle inside the
    // square where the point ends up.
    TimeCurve::limitAnchor(points, dragIndex);
    // False, because the step belongs to the group opened at the press. The write on each move
    // keeps the item up to date while the user drags.
    writePoints(false);
}

// Offers the current frame and, when their display is on, the object's section times. While the
// frame is outside the object the marker enters the list as -1.
void EffectTimeSettingControl::snapTime(ControlAnchor& p) const {
    std::vector<double> candidates{frameMarker};
    if (owner && owner->displaySectionTime != 0 && target) {
        const double length = std::max(target.object->end - target.object->start, 1);
        // Section offsets count from the object's start: an offset of 30 in an object of length
        // 120 becomes 0.25.
        for (std::int32_t offset : target.object->sections) candidates.push_back(offset / length);
    }
    p.x = TimeCurve::snap(p.x, candidates, plot.w);
}

void EffectTimeSettingControl::snapValue(ControlAnchor& p) const {
    const auto self = static_cast<std::size_t>(dragIndex);
    // The nearer border is offered first: 0 for a point at 0.3, and 1 from 0.5 upwards.
    std::vector<double> candidates{p.y < 0.5 ? 0.0 : 1.0};
    const Effect::EffectItemNumber* number = item();
    if (owner && owner->displaySectionPosition != 0 && number && number->movement()) {
        // The section positions depend on the movement, so they are asked for anew on each move
        // instead of being kept.
        const std::vector<double> positions =
            number->movement()->getPointPositions(target.object->getObjectFrames(), *number);
        candidates.insert(candidates.end(), positions.begin(), positions.end());
    }
    // The point's own height is left out; it would be the closest candidate by far and hold the
    // point where it is.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i != self) candidates.push_back(points[i].y);
    p.y = TimeCurve::snap(p.y, candidates, plot.h);
}

// May be called more than once for the same drag, from the button release and from the end of the
// capture. The test on dragPart lets the commit happen once.
void EffectTimeSettingControl::endDrag() {
    plainDrag = false;
    if (dragPart == TimeCurve::kNone) return;
    // Cleared before the commit, so that a refresh it causes finds the drag over and reloads the
    // points from the item.
    dragPart = TimeCurve::kNone;
    dragIndex = -1;
    if (Undo::UndoService* undo = undoService()) undo->commit();
}

void EffectTimeSettingControl::procLeftUp(int x, int y) {
    endDrag();
    // The hover still names the dragged part: the test against it redraws when the pointer has left it.
    procMouseMove(x, y);
}

void EffectTimeSettingControl::procCaptureEnd() {
    // Remembered first, because endDrag clears the part this depends on.
    const bool pointDrag = dragPart != TimeCurve::kNone;
    endDrag();
    if (!pointDrag) return;
    // A drag cut short (the capture taken away) leaves the highlight on what the pointer is over now,
    // not on the part that was dragged.
    int x = 0, y = 0;
    // If the pointer position cannot be had in window coordinates, the highlight stays as it is.
    if (!Platform::Ui::cursorPos(x, y) || !Platform::Ui::screenToClient(window(), x, y)) return;
    const Window::InputRect at = rectangle();
    // From window to control coordinates, which hitTest expects.
    procMouseMove(x - at.left, y - at.top);
}

void EffectTimeSettingControl::procContextMenu(int x, int y) {
    // Fixed when the menu opens, so that a new point goes where the click was and not where the
    // pointer is when the entry is chosen.
    const double cx = plot.toCurveX(x), cy = plot.toCurveY(y);
    // The pointer may rest where an edit (a point added or deleted from this menu) has changed what lies
    // under it; the window system sends no move for a pointer that has not moved, so the hover is brought
    // up to date here, and again after a curve edit.
    const auto rehover = [this, x, y] {
        // Left alone during a point drag, which relies on its hover.
        if (dragPart == TimeCurve::kNone) procMouseMove(x, y);
    };
    rehover();
    // A copy, because the hover can change before the menu entry runs; deletion must use the point
    // that was clicked.
    const TimeCurve::Hit at = hover;
    const bool has = static_cast<bool>(target);
    Window::PopupMenu menu;
    Window::BaseMenu::enableItem(menu.insertItem(L"制御点を追加",
                                                 [this, cx, cy, rehover] {
                                                     addControlPoint(cx, cy);
                                                     rehover();
                                                 }),
                                 has);
    // Offered on points between the ends alone, as the curve needs its two end points.
    Window::BaseMenu::enableItem(menu.insertItem(L"制御点を削除",
                                                 [this, at, rehover] {
                                                     deleteControlPoint(at.index);
                                                     rehover();
                                                 }),
                                 has && at.part == TimeCurve::kMiddlePoint);
    menu.insertSeparator();
    // The buffer takes a flat list, not points, and belongs to the control instead of the target,
    // so it can be carried from one item to another.
    Window::BaseMenu::enableItem(menu.insertItem(L"コピー", [this] { copyBuffer = getControlValues(); }), has);
    Window::BaseMenu::enableItem(menu.insertItem(L"貼り付け",
                                                 [this, rehover] {
                                                     // An empty buffer is accepted too and gives the
                                                     // straight curve.
                                                     setControlValues(copyBuffer);
                                                     rehover();
                                                 }),
                                 has);
    menu.insertSeparator();
    // The panel's own window items close the menu, so its display options can be reached from the
    // plot too.
    if (owner) owner->fillWindowMenu(menu);
    menu.show();
}

// out and in tell which handles the point has; highlight names the part to emphasise. The pointer
// position plays no part here, which lets procPaint draw a point plainly first and highlighted
// later.
void EffectTimeSettingControl::drawControlAnchor(const ControlAnchor& p, bool out, bool in, TimeCurve::Part highlight) {
    // Two members share a name: target is the edited item, and the base class's target is the
    // surface drawn on. The qualified name is needed wherever the surface is meant.
    if (!target || !brushSet || !WindowControlRenderTarget::target) return;
    Platform::Draw2d::RenderTarget& draw = *WindowControlRenderTarget::target;
    // These shapes go straight to the render target, so the control's origin has to be added by
    // hand.
    const auto at = [this](double x, double y) {
        return Point{static_cast<float>(x + origin.x), static_cast<float>(y + origin.y)};
    };
    const double sx = plot.toPixelX(p.x), sy = plot.toPixelY(p.y);
    // y is negated because curve values grow upwards and pixels downwards.
    const double dx = plot.w * p.hx, dy = -plot.h * p.hy;
    const double length = std::hypot(dx, dy);
    // The line ends 4 pixels short of the handle's centre, so it does not run into the ring. For
    // dx = 30 and dy = 40 the length is 50 and the factor 0.92, giving 27.6 and 36.8. Handles
    // shorter than 4 get no line, which also avoids dividing by zero.
    const double gx = length >= 4 ? dx * (1 - 4 / length) : 0, gy = length >= 4 ? dy * (1 - 4 / length) : 0;
    const auto& handle = Control::brushOf(highlight != TimeCurve::kNone ? brushSet->AnchorSelect : brushSet->Anchor);
    draw.fillEllipse(Ellipse{at(sx, sy), 4, 4}, Control::brushOf(brushSet->Anchor));
    // The incoming handle mirrors the outgoing one about the point; a single vector (hx, hy)
    // describes both.
    if (in) {
        draw.drawLine(at(sx - gx, sy - gy), at(sx, sy), handle, 2);
        draw.drawEllipse(Ellipse{at(sx - dx, sy - dy), 3.5f, 3.5f}, Control::brushOf(brushSet->AnchorOut), 2);
    }
    if (out) {
        draw.drawLine(at(sx + gx, sy + gy), at(sx, sy), handle, 2);
        draw.drawEllipse(Ellipse{at(sx + dx, sy + dy), 3.5f, 3.5f}, Control::brushOf(brushSet->AnchorIn), 2);
    }
    // The filled shapes come last and are slightly larger, so they cover the plain drawing of the
    // same part.
    if (highlight == TimeCurve::kOutHandle)
        draw.fillEllipse(Ellipse{at(sx + dx, sy + dy), 4.5f, 4.5f}, Control::brushOf(brushSet->AnchorIn));
    else if (highlight == TimeCurve::kInHandle)
        draw.fillEllipse(Ellipse{at(sx - dx, sy - dy), 4.5f, 4.5f}, Control::brushOf(brushSet->AnchorOut));
    else if (highlight != TimeCurve::kNone)
        draw.fillEllipse(Ellipse{at(sx, sy), 5, 5}, Control::brushOf(brushSet->AnchorSelect));
}

// Draws from back to front: background, plot box, section guides, frame marker, curve, points, and
// the highlighted point on top.
void EffectTimeSettingControl::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !brushSet) return;
    Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                                         controlRect.top + controlRect.height, true);
    // Set before anything else is drawn, as the direct draws here and in drawControlAnchor add it
    // to their coordinates.
    origin = {fullRect.left, fullRect.top};
    fillRect(Control::brushOf(brushSet->Background));
    const std::int32_t w = plot.w, h = plot.h;
    if (w >= 1 && h >= 1) {
        fillRectangle(10, 10, static_cast<float>(w + 11), static_cast<float>(h + 11),
                      Control::brushOf(brushSet->Grouping));
        drawRectangle(10, 10, w + 11, h + 11, Control::brushOf(brushSet->Border), 1, nullptr);
        // The dotted guide style (3 on, 3 off) that the anchors and the timeline lanes use too.
        const Platform::Draw2d::StrokeStyle* dotted = strokeStyles ? strokeStyles->get(0).get() : nullptr;
        auto& faint = *brushSet->BorderFaint.createResource();
        drawLine(10, (h + 20) / 2, w + 10, (h + 20) / 2, faint, 1, dotted);
        drawLine((w + 20) / 2, 10, (w + 20) / 2, h + 10, faint, 1, dotted);
    }
    // Without a target the points are empty, and the panel shows just the box with its middle
    // lines.
    if (points.size() < 2) return;
    auto& faint = *brushSet->BorderFaint.createResource();
    const Effect::EffectItemNumber* number = item();
    // The section columns are kept for pairing with the section positions further down.
    std::vector<std::int32_t> verticals;
    if (target && owner && owner->displaySectionTime != 0) {
        const double length = std::max(target.object->end - target.object->start, 1);
        for (std::int32_t offset : target.object->sections) {
            // An offset of 30 in a length of 120 on a plot 400 wide gives 0.25 * 400 + 10 = 110.
            const std::int32_t x = nearest(offset / length * w + 10);
            verticals.push_back(x);
            drawLine(x, 10, x, h + 10, faint, 1, nullptr);
        }
    }
    if (target && owner && owner->displaySectionPosition != 0 && number && number->movement()) {
        const std::vector<double> positions =
            number->movement()->getPointPositions(target.object->getObjectFrames(), *number);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // Position 1 is at the top: with h = 200, a position of 0.25 is drawn at 0.75 * 200 +
            // 10 = 160.
            const std::int32_t y = nearest((1 - positions[i]) * h + 10);
            drawLine(10, y, w + 10, y, faint, 1, nullptr);
            // A dot marks where a section's time and position cross. The two lists are paired by
            // index, so it is drawn only when they have the same length; otherwise an index could
            // run past the columns.
            if (owner->displaySectionTime != 0 && positions.size() == verticals.size() &&
                WindowControlRenderTarget::target)
                WindowControlRenderTarget::target->fillEllipse(
                    Ellipse{Point{static_cast<float>(verticals[i] + origin.x), static_cast<float>(y + origin.y)}, 3, 3},
                    faint);
        }
    }
    // -1 means that the current frame lies outside the object, and no marker is drawn. The line
    // uses the whole height of the control, beyond the plot box.
    if (frameMarker >= 0) {
        const std::int32_t x = 10 + nearest(w * frameMarker);
        drawLine(x, 0, x, fullRect.height, Control::brushOf(brushSet->FrameCursor), 1, nullptr);
    }
    const std::int32_t n = plot.sampleCount();
    double px = 0, py = 0;
    // The curve is drawn as n straight pieces between n + 1 samples; the first sample has no
    // predecessor and just sets the starting point.
    for (std::int32_t i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double sx = 10 + w * t, sy = 10 + (1 - TimeCurve::evaluate(points, t)) * h;
        if (i > 0 && WindowControlRenderTarget::target)
            WindowControlRenderTarget::target->drawLine(
                Point{static_cast<float>(px + origin.x), static_cast<float>(py + origin.y)},
                Point{static_cast<float>(sx + origin.x), static_cast<float>(sy + origin.y)},
                Control::brushOf(brushSet->Anchor), 1);
        px = sx, py = sy;
    }
    // The first point has no incoming handle and the last no outgoing one, as no curve lies on
    // those sides.
    const auto count = static_cast<std::int32_t>(points.size());
    for (std::int32_t i = 0; i < count; ++i)
        drawControlAnchor(points[static_cast<std::size_t>(i)], i<count - 1, i> 0, TimeCurve::kNone);
    // The hover index is tested against the count because a refresh can replace the points with
    // fewer while the old hover is still held.
    if (hover.part != TimeCurve::kNone && hover.index >= 0 && hover.index < count)
        drawControlAnchor(points[static_cast<std::size_t>(hover.index)], hover.index<count - 1, hover.index> 0,
                          hover.part);
}

// ---- panel -----------------------------------------------------------------------------------------------

EffectTimeSettingComponent::EffectTimeSettingComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::settingTime, Window::kFloatWithoutTitle),
      titleHeight(layoutValue("SettingItemHeight", 22)),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      title(&controls, titleHeight, kBarTitle, bitmapSet ? &bitmapSet->IconClock : nullptr, true),
      curve(&controls, this, titleHeight) {
    // A right click on the title bar opens the window menu, as on the other panels; the curve opens its own
    // menu, which ends with the same items.
    acceptContextMenu = true;
    // The title doubles as the target chooser: a click lists the focus object's items that can be
    // edited here.
    title.titleClick = [this](WindowTitleControl&) { showTargetMenu(); };
    Control::IconButtonControl* presets = title.addIconButton(&Control::IconShape::List);
    presets->tooltipText = L"制御点のプリセットを読込";
    presets->clickCallback = [this](Control::ButtonControl&) { showPresetMenu(); };
    title.addCloseButton(this);
    if (Event::EventService* events = eventService()) {
        events->addListener(events->changeFocusObjectHandlers, this,
                            [this](const std::shared_ptr<Edit::Object>& object) { updateTarget(object); });
        events->addListener(events->changeFrameHandlers, this, [this](int frame) { curve.updateFramePosition(frame); });
        // The target is set before the frame, as updateFramePosition ignores a call without a
        // target. With no scene the target is dropped.
        events->addListener(events->changeSceneHandlers, this, [this](int) {
            Edit::EditService* edit = editService();
            if (!edit || !edit->currentScene) return updateTarget(nullptr);
            updateTarget(edit->currentScene->getFocusObject());
            curve.updateFramePosition(edit->currentScene->getCursorFrame());
        });
    }
    // Registers for refreshTimeSetting until the destructor removes it.
    if (Edit::EditService* edit = editService()) edit->addSettingRefresh(this);
    procMove();
}

EffectTimeSettingComponent::~EffectTimeSettingComponent() {
    if (Edit::EditService* edit = editService()) edit->removeSettingRefresh(this);
}

void EffectTimeSettingComponent::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    for (Window::WindowControl* child : controls.children) child->procPaint();
}

// The rectangle comes first: the title and the curve were built on the address of clientArea and
// are laid out from it.
void EffectTimeSettingComponent::procMove() {
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    controls.procMove();
}

// Also fills the end of the curve's own context menu, so an entry added here shows up in both
// places.
void EffectTimeSettingComponent::fillWindowMenu(Window::BaseMenu& menu) {
    // Flips between 0 and 1 and redraws the curve at once. The two options govern snapping as well
    // as the guides, since snapTime and snapValue read them too.
    const auto toggle = [this](System::Config::Int& option) {
        option = option > 0 ? 0 : 1;
        curve.procPaint();
    };
    Window::BaseMenu::checkItem(
        menu.insertItem(L"中間点の位置を表示", [this, toggle] { toggle(displaySectionPosition); }),
        displaySectionPosition > 0);
    Window::BaseMenu::checkItem(menu.insertItem(L"中間点の時間を表示", [this, toggle] { toggle(displaySectionTime); }),
                                displaySectionTime > 0);
    menu.insertSeparator();
    {
        Window::BaseMenu options(menu, L"オプション");
        Window::BaseMenu::checkItem(
            options.insertItem(L"時間制御の設定対象へ変更した時にウィンドウを表示",
                               [this] { showWindowTargetMovement = showWindowTargetMovement > 0 ? 0 : 1; }),
            showWindowTargetMovement > 0);
    }
    WindowClient::fillWindowMenu(menu);
}

void EffectTimeSettingComponent::recreateClient() {
    // The rebuilt window (floated or docked) goes on editing the curve this one edited, and a curve copied
    // before can still be pasted: an empty buffer would paste the straight curve over the user's.
    const EffectItemTarget keptTarget = curve.target;
    std::vector<double> keptCopy = curve.copyBuffer;
    System::Singleton<EffectTimeSettingComponent>::recreateInstance("Component::EffectTimeSettingComponent");
    // This object is gone: only the copies above and the new instance remain.
    auto* fresh = System::Singleton<EffectTimeSettingComponent>::instance();
    if (!fresh) return;
    fresh->curve.copyBuffer = std::move(keptCopy);
    fresh->setVisible(true);
    if (!keptTarget) return;
    // setVisible chooses no target in this panel, so the kept one is set here. The marker follows
    // it, because it cannot be placed without a target.
    fresh->curve.setTarget(keptTarget);
    fresh->showCursorFrame();
    fresh->updateTitle();
    // A target that changed meanwhile (left the scene, lost its time control) is dropped as at any refresh.
    fresh->refreshTimeSetting(keptTarget.object);
}

// Follows the focus object to its first time-controlled number item. One effect is searched, not
// all of them; the title's menu offers the others. A hidden panel, a null object and an object
// without such an item lose the target.
void EffectTimeSettingComponent::updateTarget(const std::shared_ptr<Edit::Object>& object) {
    if (!isHidden() && object && !object->effects.empty()) {
        // A media object's own effect is its input: its output effect is searched instead, and one read
        // without an output effect has nothing to search.
        const std::size_t at = object->effects.front()->kind == Effect::EffectBase::kInput ? 1 : 0;
        // An object whose one effect is its input gives index 1 with a size of 1, so there is no
        // effect to search and the target is reset.
        const std::shared_ptr<Effect::EffectBase> effect = at < object->effects.size() ? object->effects[at] : nullptr;
        if (effect)
            for (Effect::EffectItem* candidate : effect->items)
                if (timeControlled(candidate)) {
                    curve.setTarget({object, effect, candidate});
                    showCursorFrame();
                    updateTitle();
                    return;
                }
    }
    if (curve.resetTarget()) updateTitle();
}

// Opens a given item directly. Unlike updateTarget it searches the whole object for the item's
// effect and does not ask whether the item is time controlled. An item that belongs to none of the
// object's effects is ignored.
void EffectTimeSettingComponent::openTarget(const std::shared_ptr<Edit::Object>& object,
                                            Effect::EffectItemNumber* item) {
    if (!object || !item) return;
    const std::shared_ptr<Effect::EffectBase> effect = findEffectOfItem(*object, item);
    if (!effect) return;
    curve.setTarget({object, effect, item});
    showCursorFrame();
    updateTitle();
    // Toggled just when hidden, as a toggle would close a window that is already open.
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::instance()) windows->toggleClient(this);
    }
    procPaint();
}

// Places the marker at the scene's present frame; needed after a change of target, when no frame
// event follows.
void EffectTimeSettingComponent::showCursorFrame() {
    Edit::EditService* edit = editService();
    if (edit && edit->currentScene) curve.updateFramePosition(edit->currentScene->getCursorFrame());
}

// Shows the target's label and the name of its movement, or the plain bar title when there is no
// target or no movement.
void EffectTimeSettingComponent::updateTitle() {
    const Effect::EffectItemNumber* number = curve.item();
    if (number && number->movement()) {
        std::wstring movement = number->movement()->name;
        if (Translate::translationActive)
            if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
                movement = translate->translateSection(movement, movement);
        titleText = getTargetLabel(curve.target) + L" " + movement;
        title.setTitle(titleText);
    } else {
        titleText = kBarTitle;
        title.updateTitle();
    }
    title.procPaint();
}

void EffectTimeSettingComponent::showTargetMenu() {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Object> focus =
        edit && edit->currentScene ? edit->currentScene->getFocusObject() : nullptr;
    // Each dead end explains itself with a tip at the pointer, instead of an empty menu or no
    // reaction at all.
    if (!focus) return showTip(L"設定対象のオブジェクトをフォーカスすると表示されます");
    const std::vector<EffectItemTarget> targets = getTargetList(focus);
    if (targets.empty()) return showTip(L"時間制御の設定対象の項目がありません");
    Window::PopupMenu menu;
    for (const EffectItemTarget& t : targets) {
        // Effect and item names are the effects' and scripts' own: an "&" in one is shown as written.
        const Window::BaseMenu::Item entry =
            menu.insertItem(Window::BaseMenu::literalText(getTargetLabel(t)), [this, t] {
                // The marker still holds its place in the object targeted before, if any.
                if (curve.setTarget(t)) showCursorFrame();
                updateTitle();
            });
        // Compared by item address, so two entries with the same label are still told apart.
        Window::BaseMenu::checkItem(menu.setRadioCheck(entry), t.item == curve.target.item);
    }
    menu.show();
}

// Needs a target, because a chosen preset is applied to it and a new preset is made from its
// curve.
void EffectTimeSettingComponent::showPresetMenu() {
    if (!curve.target) return showTip(L"時間制御の設定対象を選択すると表示されます");
    Effect::EffectService* registry = Effect::EffectService::instance();
    Window::PopupMenu menu;
    Menu::MenuDefineCache cache;
    if (registry)
        for (const Effect::MovementParamsDefine* preset : registry->movementParams.getParamsList()) {
            if (preset->isHidden()) continue;
            Window::BaseMenu& into = Menu::insertMenuDefineItem(Menu::getMenuDefineLabel(*preset), menu, cache);
            // Copied into the callback, so the entry does not depend on the preset staying where
            // it is in the registry.
            const std::vector<double> values = preset->values;
            Menu::insertMenuDefineEntry(into, *preset, [this, values] { curve.setControlValues(values); });
        }
    menu.insertSeparator();
    menu.insertItem(L"現在の設定でプリセットを作成", [this] { createPreset(); });
    menu.show();
}

// Asks for a name and label until the name can be used or the dialog is cancelled, then saves the
// curve and reloads the presets. It returns without effect when no dialog has been provided.
void EffectTimeSettingComponent::createPreset() {
    Effect::EffectService* registry = Effect::EffectService::instance();
    const auto& ask = SettingDialogs::instance().nameLabelFolder;
    if (!registry || !ask) return;
    // Declared outside the loop, so that after a refused name the dialog is called again with what
    // was entered.
    std::wstring name, label;
    std::wstring path;
    for (;;) {
        if (!ask(L"プリセットを作成 - 時間制御", L"プリセット名", name, label,
                 registry->movementParams.getParamsLabelList()))
            return;
        path = System::FileName::expanded(L"%Default%\\" + name + L".params");
        // Tells the two kinds of clash apart: a file of this name may be overwritten after a
        // question, while a name held by a preset with no such file is refused.
        const bool ownFile = System::File::exists(path);
        // The name becomes the preset's key: one that another preset holds (a shipped curve) would be
        // refused as a duplicate at every load, and the new curve never listed.
        if (!ownFile && registry->movementParams.presets.count(name)) {
            Dialog::showErrorText(
                saveFailedText(System::format(L"Invalid preset name. [%s]\n\nAnother preset has this name.", name)));
            continue;
        }
        if (!ownFile) break;
        // Answering no leads back to the name dialog, with nothing written.
        if (Dialog::confirm(L"同名のプリセットが存在しています\n上書きしますか？", false)) break;
    }
    try {
        Effect::MovementParamsDefine::saveMovementParamsFile(path, curve.getControlValues());
    } catch (const std::exception& e) {
        // The file layer's text names the file and the reason.
        System::Log::error("Component::EffectTimeSettingComponent::createPreset", "%s", std::string(e.what()));
        Dialog::showErrorText(saveFailedText(System::utf8ToWide(e.what())));
    }
    // Read again from the files, so the new curve gets into the registry; this also runs after a
    // failed save.
    registry->movementParams.loadMovementParams();
    // The save is given the path and the values alone, so the label is put on the loaded preset
    // here.
    for (auto& [key, preset] : registry->movementParams.presets)
        if (preset.name == name) preset.label = label;
}

// A null object stands for a change that may concern any target; a change to another object is
// ignored.
void EffectTimeSettingComponent::refreshTimeSetting(const std::shared_ptr<Edit::Object>& targetObject) {
    if (!curve.target || (targetObject && targetObject != curve.target.object)) return;
    Edit::EditService* edit = editService();
    // The item can still exist and yet have lost its time control, for instance by a change of
    // movement; the target is dropped then too.
    if (!edit || !isTargetLive(edit->currentScene.get(), curve.target) || !timeControlled(curve.target.item)) {
        if (curve.resetTarget()) updateTitle();
        return;
    }
    // A drag keeps its own points (the item holds what they wrote).
    if (curve.dragPart == TimeCurve::kNone) curve.setControlPoints(curve.item()->timeCurve);
    curve.procPaint();
    updateTitle();
}

// Lets other code open the editor without knowing the panel's class; does nothing while there is
// no instance.
void openTimeSetting(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item) {
    if (auto* window = System::Singleton<EffectTimeSettingComponent>::instance()) window->openTarget(object, item);
}

void EffectTimeSettingComponent::setVisible(bool visible) {
    WindowClientRenderTarget::setVisible(visible);
    // Whether a row counts as edited here depends on the panel being visible, so showing or hiding
    // it redraws the rows.
    repaintSettingRows();
}

// True for the edited item and for the members of its linked group, matching setMovementParams,
// which writes the curve to all of them. False while the panel is hidden, even if it still has a
// target.
bool timeSettingEdits(const Effect::EffectItemNumber* item) {
    const auto* window = System::Singleton<EffectTimeSettingComponent>::instance();
    if (!item || !window || window->isHidden()) return false;
    const Effect::EffectItemNumber* edited = window->curve.item();
    if (edited == item) return true;
    const Effect::EffectItemNumberGroup* group = edited ? edited->group : nullptr;
    return group && group->linked && group->members.size() >= 2 &&
           std::find(group->members.begin(), group->members.end(), item) != group->members.end();
}

// Gives the panel's option to outside code; false when the panel does not exist.
bool showsTimeSettingOnMovement() {
    const auto* window = System::Singleton<EffectTimeSettingComponent>::instance();
    return window && window->showWindowTargetMovement != 0;
}

}  // namespace Component
