#include "platform/ui/DesktopMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include "platform/ui/Application.h"

namespace Platform::Ui {

DesktopMetrics desktopMetrics() {
    DesktopMetrics metrics;
    if (!isMainThread() || !ensureApplication()) return metrics;
    const QStyleHints* hints = QGuiApplication::styleHints();
    if (hints) {
        // Qt gives the whole on-and-off cycle of the cursor; 0 means it does not blink.
        if (hints->cursorFlashTime() > 0) metrics.caretBlinkTime = hints->cursorFlashTime() / 2;
        if (hints->mouseDoubleClickInterval() > 0) metrics.doubleClickTime = hints->mouseDoubleClickInterval();
        if (hints->startDragDistance() > 0) metrics.dragDistance = hints->startDragDistance();
        if (hints->keyboardAutoRepeatRate() > 0) metrics.keyRepeatInterval = 1000 / hints->keyboardAutoRepeatRate();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect rect = screen->geometry();
        if (rect.width() > 0 && rect.height() > 0) {
            metrics.screenWidth = rect.width();
            metrics.screenHeight = rect.height();
        }
        if (screen->logicalDotsPerInch() > 0) metrics.dpi = screen->logicalDotsPerInch();
    }
    return metrics;
}

}  // namespace Platform::Ui
