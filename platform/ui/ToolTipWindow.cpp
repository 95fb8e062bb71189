#include "platform/ui/ToolTipWindow.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>
#include <cerrno>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

QPointer<QLabel>& tipLabel() {
    static QPointer<QLabel> label;
    return label;
}

QLabel* ensureLabel() {
    if (!isMainThread()) {
        errno = EPERM;
        return nullptr;
    }
    if (!ensureApplication()) return nullptr;
    QPointer<QLabel>& label = tipLabel();
    if (!label) {
        // Transparent for input: a press where a tip is shown goes to the window under it, as though the tip
        // were not there (a tip left over an anchor or a button must not swallow the press meant for it).
        label = new QLabel(
            nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setPalette(QToolTip::palette());
        label->setFont(QToolTip::font());
        label->setMargin(2);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        // The application object ends the window with it.
        QObject::connect(qApp, &QObject::destroyed, [] { delete tipLabel().data(); });
    }
    return label;
}

}  // namespace

bool showToolTipWindow(int x, int y, const std::wstring& text) {
    QLabel* label = ensureLabel();
    if (!label) return false;
    const QString shown = Detail::toQString(text);
    if (label->text() != shown) label->setText(shown);
    // The size of the text itself: a window's adjusted size would be cut to two thirds of the screen.
    label->resize(label->sizeHint());
    label->move(x, y);
    if (!label->isVisible()) label->show();
    return true;
}

void hideToolTipWindow() {
    if (QLabel* label = tipLabel()) label->hide();
}

bool isToolTipWindowVisible() {
    QLabel* label = tipLabel();
    return label && label->isVisible();
}

Rect toolTipWindowRect() {
    QLabel* label = tipLabel();
    if (!label) return Rect{};
    const QRect rect = label->frameGeometry();
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

std::wstring toolTipWindowText() {
    QLabel* label = tipLabel();
    return label ? Detail::fromQString(label->text()) : std::wstring();
}

int cursorHeight() {
    if (!isMainThread() || !ensureApplication()) return 0;
    const QPixmap shape = QCursor(Qt::ArrowCursor).pixmap();
    // The desktop's usual pointer size when the shape is not known here.
    return shape.isNull() ? 32 : static_cast<int>(shape.height() / shape.devicePixelRatio());
}

}  // namespace Platform::Ui
