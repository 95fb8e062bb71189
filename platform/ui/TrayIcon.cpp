#include "platform/ui/TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QSystemTrayIcon>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

QPointer<QSystemTrayIcon>& trayIcon() {
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}

bool reportedMissing = false;
bool simulated = false;
bool simulatedShown = false;
std::vector<Testing::TrayBalloonRecord> simulatedBalloons;

}  // namespace

bool trayAvailable() {
    if (!isMainThread() || !ensureApplication()) return false;
    if (simulated) return true;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool showTrayBalloon(const std::wstring& title, const std::wstring& text, int milliseconds) {
    if (!trayAvailable()) {
        if (!reportedMissing) {
            reportedMissing = true;
            Detail::logLine("the desktop has no notification area: no icon or balloon is shown.");
        }
        return false;
    }
    if (simulated) {
        simulatedShown = true;
        simulatedBalloons.push_back({title, text, milliseconds});
        return true;
    }
    QPointer<QSystemTrayIcon>& icon = trayIcon();
    if (!icon) {
        QIcon picture = QApplication::windowIcon();
        if (picture.isNull()) picture = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        icon = new QSystemTrayIcon(picture, qApp);
    }
    icon->show();
    icon->showMessage(Detail::toQString(title), Detail::toQString(text), QSystemTrayIcon::Information, milliseconds);
    return true;
}

void removeTrayIcon() {
    simulatedShown = false;
    if (QSystemTrayIcon* icon = trayIcon()) icon->hide();
}

bool isTrayIconShown() {
    if (simulated) return simulatedShown;
    QSystemTrayIcon* icon = trayIcon();
    return icon && icon->isVisible();
}

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

void simulateNotificationArea(bool simulate) {
    simulated = simulate;
    simulatedShown = false;
    simulatedBalloons.clear();
}

std::vector<TrayBalloonRecord> takeTrayBalloons() {
    std::vector<TrayBalloonRecord> result = std::move(simulatedBalloons);
    simulatedBalloons.clear();
    return result;
}

}  // namespace Platform::Ui::Testing
