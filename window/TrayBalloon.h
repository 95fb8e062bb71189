#pragma once
// The notification icon with its balloon after a file output: shown for five seconds, replaced (with a
// fresh five seconds) by the next output's balloon, removed at the application's end. Where the desktop
// has no notification area nothing is shown. The window service's showTrayBalloon forwards here.
// Main thread only.

#include <cstdint>
#include <memory>

#include "window/OneShotTimer.h"

namespace Window {

class TrayBalloon {
public:
    static constexpr std::uint32_t kShowTime = 5000;

    // Removes an icon that is still shown, then shows the icon with "Mobrix Tavlek2" and the (translated)
    // "ファイル出力が完了しました" and starts the removal timer.
    static void show();
    static void remove();
    static bool isShown();

    // Replaces the removal timer (tests); null restores the thread timer.
    static void setTimer(std::unique_ptr<OneShotTimer> timer);
};

}  // namespace Window
