// The input the tests give the dialogs as the user would: keys, typed text, clicks, drags and the wheel, sent
// to the controls' widgets; and the picture of a dialog as shown.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>

#include "platform/ui/DialogRegistry.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui::Testing {

using namespace DialogDetail;

namespace {

// Plays the user's part by building Qt key, mouse and wheel events and sending them straight to
// the widget behind a handle, so the handlers have run by the time a call returns. Keys go to the
// widget with the focus, and qtKeyOf translates their virtual key codes; pointer input goes
// through mouseTarget to a scroll area's viewport or to the widget itself. A handler may close the
// dialog and destroy the target, so pressKey, clickControl and middleButtonDrag keep a QPointer
// between their events. The remaining functions read back what a dialog shows.
int qtKeyOf(std::uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    // The function keys are consecutive in both sets: 0x74 is 4 past the first and gives
    // Qt::Key_F5.
    if (vk >= 0x70 && vk <= 0x7B) return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
        case 0x08:
            return Qt::Key_Backspace;
        case 0x09:
            return Qt::Key_Tab;
        case 0x0D:
            return Qt::Key_Return;
        case 0x10:
            return Qt::Key_Shift;
        case 0x11:
            return Qt::Key_Control;
        case 0x12:
            return Qt::Key_Alt;
        case 0x1B:
            return Qt::Key_Escape;
        case 0x20:
            return Qt::Key_Space;
        case 0x25:
            return Qt::Key_Left;
        case 0x26:
            return Qt::Key_Up;
        case 0x27:
            return Qt::Key_Right;
        case 0x28:
            return Qt::Key_Down;
        case 0x2E:
            return Qt::Key_Delete;
        default:
            return Qt::Key_unknown;
    }
}

// Null for an unknown handle and also for a widget already destroyed, since the record holds a
// QPointer.
QWidget* controlWidget(ControlHandle control) {
    Record* record = recordOf(control);
    return record ? record->widget.data() : nullptr;
}

// Coordinates for a scrolling control are therefore relative to its viewport, as in the rectangles
// of the list functions.
QWidget* mouseTarget(ControlHandle control) {
    QWidget* widget = controlWidget(control);
    if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) return view->viewport();
    return widget;
}

// A press or a release at a negative coordinate lands on the middle of the control; a move keeps its point,
// for a pointer held past the control's edge lies outside it.
void sendMouse(ControlHandle control, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* target = mouseTarget(control);
    if (!target) return;
    if (type != QEvent::MouseMove) {
        if (x < 0) x = target->width() / 2;
        if (y < 0) y = target->height() / 2;
    }
    const QPointF local(x, y);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &event);
}

}  // namespace

// Without a focused widget the key goes to the active modal dialog, and without that nowhere.
void pressKey(std::uint32_t virtualKey, bool shift, bool ctrl, bool alt) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeModalWidget();
    if (!target) return;
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (ctrl) modifiers |= Qt::ControlModifier;
    if (alt) modifiers |= Qt::AltModifier;
    const int key = qtKeyOf(virtualKey);
    QString text;
    // Only Return and plain Tab carry text. A letter sent here arrives as a key without text;
    // typeText is the way to enter characters.
    if (key == Qt::Key_Return) text = QStringLiteral("\r");
    if (key == Qt::Key_Tab && !shift) text = QStringLiteral("\t");
    // Qt reports Shift+Tab as a key of its own, Backtab.
    const int sent = key == Qt::Key_Tab && shift ? int(Qt::Key_Backtab) : key;
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, sent, modifiers, text);
    QApplication::sendEvent(target, &press);
    // The press may have closed the dialog, Escape for example, and then no widget is left for the
    // release.
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, sent, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Asks the focused widget whether it wants the key for itself, by the event Qt sends before it
// triggers a shortcut. No key press follows, so nothing is typed.
bool claimsShortcutKey(std::uint32_t virtualKey, bool shift, bool ctrl, bool alt) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return false;
    Qt::KeyboardModifiers modifiers;
    if (shift) modifiers |= Qt::ShiftModifier;
    if (ctrl) modifiers |= Qt::ControlModifier;
    if (alt) modifiers |= Qt::AltModifier;
    QKeyEvent query(QEvent::ShortcutOverride, qtKeyOf(virtualKey), modifiers);
    // Starts from not accepted, so that a true result can only come from the handling of the
    // event.
    query.ignore();
    QApplication::sendEvent(target, &query);
    return query.isAccepted();
}

void typeText(const std::wstring& text) {
    for (wchar_t ch : text) {
        // The focus is looked up for each character, since one may move it or close the dialog;
        // the rest then goes to the new widget or is dropped.
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        const QString unit = Detail::toQString(std::wstring(1, ch));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, unit);
        QApplication::sendEvent(target, &press);
    }
}

// Takes the handle of any control in the dialog as well, and goes through the widget's close event
// as the window's close button does.
void closeDialog(ControlHandle dialog) {
    if (DialogWidget* widget = dialogOf(dialog)) widget->close();
}

Rect dialogFrameRect(ControlHandle dialog) {
    const DialogWidget* widget = dialogOf(dialog);
    if (!widget) return {};
    const QRect frame = widget->frameGeometry();
    return Rect{frame.x(), frame.y(), frame.width(), frame.height()};
}

// Gives Qt's full font description, with size and weight beside the family, so a bold font differs
// from a regular one.
std::wstring controlFontName(ControlHandle control) {
    QWidget* widget = controlWidget(control);
    return widget ? Detail::fromQString(widget->font().toString()) : std::wstring();
}

bool controlShowsCursor(ControlHandle control, std::uintptr_t cursor) {
    QWidget* widget = controlWidget(control);
    if (auto* view = qobject_cast<QTreeView*>(widget)) widget = view->viewport();
    if (!widget || !cursor) return false;
    // The value is the address of a QCursor, which must still exist; only the shapes are compared.
    const QCursor& expected = *reinterpret_cast<const QCursor*>(cursor);
    return widget->cursor().shape() == expected.shape();
}

void clickControl(ControlHandle control, int x, int y, bool right) {
    QWidget* widget = controlWidget(control);
    if (!widget) return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !right) {
        // A button is clicked through its own method, so x and y play no part and a disabled
        // button does nothing. A right click goes on as mouse events.
        button->click();
        return;
    }
    const Qt::MouseButton which = right ? Qt::RightButton : Qt::LeftButton;
    QPointer<QWidget> guard = widget;
    sendMouse(control, QEvent::MouseButtonPress, x, y, which, which);
    if (guard) sendMouse(control, QEvent::MouseButtonRelease, x, y, which, Qt::NoButton);
}

// Leaves the button down: moveMouse with leftHeld and then releaseMouse complete a drag.
void pressMouse(ControlHandle control, int x, int y) {
    sendMouse(control, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}

void middleButtonDrag(ControlHandle control, int x0, int y0, int x1, int y1) {
    QPointer<QWidget> guard = controlWidget(control);
    sendMouse(control, QEvent::MouseButtonPress, x0, y0, Qt::MiddleButton, Qt::MiddleButton);
    // A move names no button as its cause; the middle button appears only among those held.
    if (guard) sendMouse(control, QEvent::MouseMove, x1, y1, Qt::NoButton, Qt::MiddleButton);
    if (guard) sendMouse(control, QEvent::MouseButtonRelease, x1, y1, Qt::MiddleButton, Qt::NoButton);
}

void moveMouse(ControlHandle control, int x, int y, bool leftHeld) {
    sendMouse(control, QEvent::MouseMove, x, y, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton);
}

void releaseMouse(ControlHandle control, int x, int y) {
    sendMouse(control, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

void wheel(ControlHandle control, int delta, bool horizontal) {
    QWidget* target = mouseTarget(control);
    if (!target) return;
    const QPointF local(2, 2);
    // The delta is in Qt's eighths of a degree, so 120 is one notch of a usual wheel.
    const QPoint angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void clickHeader(ControlHandle list, int column) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return;
    QHeaderView* header = view->header();
    QWidget* target = header->viewport();
    // The middle of the column: a section at 100 that is 81 wide is hit at 140.5, away from the
    // edges where a press would start a resize.
    const QPointF local(header->sectionViewportPosition(column) + header->sectionSize(column) / 2.0,
                        target->height() / 2.0);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    // Press and release on the same section make the header report a click, which reaches the
    // dialog as ColumnClick.
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

std::vector<std::uint32_t> grabDialog(ControlHandle dialog, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    *width = *height = 0;
    QWidget* widget = widgetAs<DialogWidget>(dialog);
    // An extension panel shows the whole dialog around it.
    if (widget && static_cast<DialogWidget*>(widget)->host_) widget = static_cast<DialogWidget*>(widget)->host_;
    if (!widget) return pixels;
    // The fixed format gives 32 bits per pixel, which the row copy below relies on. The size is
    // that of the image, which exceeds the widget's on a scaled display.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    // Copied line by line from the top, so pixel (x, y) ends up at y * width + x.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

}  // namespace Platform::Ui::Testing
