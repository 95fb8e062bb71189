/*
 * Shows a balloon in the notification area and takes its icon away again through a one-shot timer.
 * One state record is shared by the functions: shown is true only between a successful show() and
 * the next remove(), and it makes remove() a no-op at other times, so the timer, the application's
 * end and the next show() may each call it.
 */
#include "window/TrayBalloon.h"

#include <string>

#include "platform/ui/TrayIcon.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "system/Translation.h"

namespace Window {

namespace {

constexpr std::size_t kTitleLimit = 63;  // the desktop's fields: 64 and 256 characters with terminators
constexpr std::size_t kTextLimit = 255;

struct TrayState {
    bool shown = false;
    std::unique_ptr<OneShotTimer> timer;
    Event::EventService* subscribedTo = nullptr;
};

TrayState& state() {
    static TrayState tray;
    return tray;
}

OneShotTimer& removalTimer() {
    TrayState& tray = state();
    if (!tray.timer) tray.timer = makeThreadOneShotTimer();
    return *tray.timer;
}

}  // namespace

void TrayBalloon::show() {
    TrayState& tray = state();
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    // Subscribes once per event service, even when the balloon then cannot be shown.
    if (events && events != tray.subscribedTo) {
        tray.subscribedTo = events;
        events->addListener(events->applicationEndHandlers, nullptr, [] { TrayBalloon::remove(); });
    }
    // Also clears shown and stops the running timer, so the old balloon's five seconds cannot cut
    // the new one short, and a failure below leaves the state at not shown.
    remove();
    std::wstring title = L"Mobrix Tavlek2";
    std::wstring text = translateMessage(L"ファイル出力が完了しました");
    if (title.size() > kTitleLimit) title.resize(kTitleLimit);
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    // Without a notification area there is nothing to remove later either.
    if (!Platform::Ui::showTrayBalloon(title, text, static_cast<int>(kShowTime))) return;
    tray.shown = true;
    removalTimer().start(kShowTime, [] { TrayBalloon::remove(); });
}

void TrayBalloon::remove() {
    TrayState& tray = state();
    if (!tray.shown) return;
    Platform::Ui::removeTrayIcon();
    tray.shown = false;
    removalTimer().stop();
}

bool TrayBalloon::isShown() { return state().shown; }

void TrayBalloon::setTimer(std::unique_ptr<OneShotTimer> timer) {
    TrayState& tray = state();
    // The removal pending on the old timer ends here; removalTimer() creates a thread timer when
    // the new one is null.
    if (tray.timer) tray.timer->stop();
    tray.timer = std::move(timer);
}

}  // namespace Window
