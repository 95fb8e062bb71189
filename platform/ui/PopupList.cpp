#include "platform/ui/PopupList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/DialogRegistry.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

class ListWindow : public QListWidget {
public:
    ListWindow() {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // A scroll bar only when the lines do not fit, and none across: a line longer than the list is cut,
        // so that a list sized for its lines shows every one of them.
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        viewport()->installEventFilter(this);
        // The wheel steps the list alike over its lines and over its scroll bar.
        verticalScrollBar()->installEventFilter(this);
    }

    PopupListProc proc;
    // The window that was active when the list was shown: a list closed while it has the focus gives the
    // focus back there, as the desktop would to the window that owns the list.
    QPointer<QWidget> returnTo;

    // Offers the input to the procedure; true when it handled it.
    bool offer(const PopupListInput& input) {
        if (!proc) return false;
        const PopupListProc current = proc;
        bool handled = false;
        Detail::runGuarded([&] { handled = current(input); });
        return handled;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && (watched == viewport() || watched == verticalScrollBar())) {
            // Only the turn up or down steps the list; a sideways turn has nothing to move.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (delta == 0) return true;
            PopupListInput input;
            input.kind = PopupListInput::Kind::Wheel;
            input.wheelDelta = delta;
            return offer(input);
        }
        if (watched != viewport()) return false;
        switch (event->type()) {
            case QEvent::MouseMove: {
                // The line under the pointer becomes the selection; off the lines (the strip below the last
                // one) nothing is selected, so that a click there chooses nothing.
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                if (QListWidgetItem* item = itemAt(at)) {
                    setCurrentItem(item);
                } else if (currentRow() >= 0) {
                    setCurrentRow(-1);
                    clearSelection();
                }
                return false;
            }
            case QEvent::MouseButtonPress: {
                auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() != Qt::LeftButton) return false;
                PopupListInput input;
                input.kind = PopupListInput::Kind::LeftPress;
                input.control = press->modifiers().testFlag(Qt::ControlModifier);
                if (offer(input)) return true;
                // The list's own handling of a press: the line under the pointer becomes the selection. The
                // view's would toggle it with Ctrl held, unmarking the line that was just chosen.
                if (QListWidgetItem* item = itemAt(press->position().toPoint())) setCurrentItem(item);
                return true;
            }
            default:
                return false;
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            PopupListInput input;
            input.kind = PopupListInput::Kind::Escape;
            if (offer(input)) return;
        }
        QListWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        // The view makes its first line current when it gains the focus without one; a list shown without a
        // current entry keeps none, so that stepping through it starts from nothing rather than line 0.
        const bool none = currentRow() < 0;
        QListWidget::focusInEvent(event);
        if (none && currentRow() >= 0) setCurrentRow(-1);
    }
    void focusOutEvent(QFocusEvent* event) override {
        PopupListInput input;
        input.kind = PopupListInput::Kind::FocusLost;
        if (offer(input)) return;
        QListWidget::focusOutEvent(event);
    }
};

QPointer<ListWindow>& list() {
    static QPointer<ListWindow> window;
    return window;
}

}  // namespace

bool createPopupList(PopupListProc proc) {
    if (!isMainThread()) {
        errno = EPERM;
        return false;
    }
    if (!ensureApplication()) return false;
    if (!list()) {
        list() = new ListWindow();
        QObject::connect(qApp, &QObject::destroyed, [] { delete list().data(); });
    }
    list()->proc = std::move(proc);
    // The dialog controls' font, as it is now (the style may set it after the list was made).
    list()->setFont(DialogDetail::controlFont(false));
    return true;
}

int popupListAddString(const std::wstring& text) {
    if (!list()) return -1;
    list()->addItem(Detail::toQString(text));
    return list()->count() - 1;
}

void popupListReset() {
    if (list()) list()->clear();
}

int popupListCount() { return list() ? list()->count() : 0; }

int popupListItemHeight() {
    if (!list()) return 0;
    // A line whose characters come from a fallback font can be taller than the first: the tallest line
    // decides, so that a list sized for its lines shows all of them.
    int tallest = 0;
    for (int row = 0; row < list()->count(); ++row) tallest = std::max(tallest, list()->sizeHintForRow(row));
    return tallest > 0 ? tallest : list()->fontMetrics().height() + 2;
}

int popupListSelection() { return list() ? list()->currentRow() : -1; }

void popupListSetSelection(int index) {
    if (list()) list()->setCurrentRow(index);
}

int popupListTopIndex() {
    if (!list()) return 0;
    const QModelIndex top = list()->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void popupListSetTopIndex(int index) {
    if (!list() || index < 0 || index >= list()->count()) return;
    list()->scrollToItem(list()->item(index), QAbstractItemView::PositionAtTop);
}

void popupListShow(int x, int y, int width, int height) {
    if (!list()) return;
    if (QWidget* active = QApplication::activeWindow(); active != list()) list()->returnTo = active;
    list()->setGeometry(x, y, width, height);
    list()->show();
    list()->raise();
    list()->activateWindow();
    list()->setFocus();
}

void popupListHide() {
    if (!list()) return;
    // Closed by a loss of the focus, the focus is already where the user put it.
    const bool focused = list()->isActiveWindow();
    list()->hide();
    QWidget* back = list()->returnTo.data();
    list()->returnTo = nullptr;
    if (focused && back && back->isVisible()) back->activateWindow();
}

bool popupListVisible() { return list() && list()->isVisible(); }

Rect popupListRect() {
    if (!list()) return Rect{};
    const QRect rect = list()->geometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

namespace {

QPoint itemCentre(int index) {
    ListWindow* window = list();
    if (!window || index < 0 || index >= window->count()) return QPoint(-1, -1);
    window->scrollToItem(window->item(index));
    return window->visualItemRect(window->item(index)).center();
}

}  // namespace

void popupListHoverAt(int x, int y) {
    if (!list()) return;
    const QPoint at(x, y);
    QMouseEvent event(QEvent::MouseMove, at, list()->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list()->viewport(), &event);
}

void popupListPressAt(int x, int y, bool control) {
    if (!list()) return;
    popupListHoverAt(x, y);
    const QPoint at(x, y);
    const Qt::KeyboardModifiers modifiers = control ? Qt::ControlModifier : Qt::NoModifier;
    QMouseEvent event(QEvent::MouseButtonPress, at, list()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(list()->viewport(), &event);
    // The button comes up where it went down; a list that closed at the press no longer sees it.
    if (!list()->isVisible()) return;
    QMouseEvent release(QEvent::MouseButtonRelease, at, list()->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(list()->viewport(), &release);
}

int popupListViewHeight() { return list() ? list()->viewport()->height() : 0; }

void popupListHover(int index) {
    const QPoint at = itemCentre(index);
    popupListHoverAt(at.x(), at.y());
}

void popupListPress(int index, bool control) {
    const QPoint at = itemCentre(index);
    popupListPressAt(at.x(), at.y(), control);
}

void popupListEscape() {
    if (!list()) return;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list(), &event);
}

void popupListWheel(int delta) {
    if (!list()) return;
    const QPointF at(2, 2);
    QWheelEvent event(at, list()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list()->viewport(), &event);
}

void popupListWheelAt(int deltaX, int deltaY, bool overScrollBar) {
    if (!list()) return;
    QWidget* target = list()->viewport();
    if (overScrollBar && list()->verticalScrollBar()->isVisible()) target = list()->verticalScrollBar();
    const QPointF at(2, 2);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(deltaX, deltaY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void popupListLoseFocus() {
    if (!list()) return;
    QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(list(), &event);
}

void popupListArrowKey(bool down) {
    if (!list()) return;
    QKeyEvent event(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(list(), &event);
}

bool popupListRowHighlighted(int index) {
    if (!list() || index < 0 || index >= list()->count()) return false;
    return list()->item(index)->isSelected();
}

std::vector<std::uint32_t> grabPopupList(int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    *width = *height = 0;
    if (!list() || !list()->isVisible()) return pixels;
    const QImage image = list()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    *width = image.width();
    *height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

}  // namespace Platform::Ui::Testing
