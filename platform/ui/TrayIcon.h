#pragma once
// The program's icon in the desktop's notification area, shown with a balloon message. Where the desktop
// has no notification area nothing is shown (the first attempt says so in the layer's log). Main thread
// only.

#include <string>
#include <vector>

namespace Platform::Ui {

// Shows the icon with the balloon (title, text) for the given time; false when there is no notification
// area.
bool showTrayBalloon(const std::wstring& title, const std::wstring& text, int milliseconds);
// Removes the icon when it is shown.
void removeTrayIcon();
bool isTrayIconShown();
bool trayAvailable();

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Makes the layer behave as if the desktop had a notification area, without showing anything: each
// balloon is recorded (title and text) instead.
void simulateNotificationArea(bool simulate);
struct TrayBalloonRecord {
    std::wstring title;
    std::wstring text;
    int milliseconds = 0;
};
// The balloons shown since the last call, oldest first.
std::vector<TrayBalloonRecord> takeTrayBalloons();

}  // namespace Platform::Ui::Testing
