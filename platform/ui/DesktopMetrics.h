#pragma once
// What the desktop tells about its input and screen settings. A value the window system does not give is
// left empty, so the caller keeps its own starting value. Main thread only.

#include <optional>

namespace Platform::Ui {

struct DesktopMetrics {
    std::optional<int> caretBlinkTime;     // milliseconds between two changes of the caret
    std::optional<int> doubleClickTime;    // milliseconds
    std::optional<int> dragDistance;       // pixels the pointer moves before a press becomes a drag
    std::optional<int> keyRepeatInterval;  // milliseconds between two repeats of a held key
    std::optional<int> screenWidth;        // primary screen, pixels
    std::optional<int> screenHeight;
    std::optional<double> dpi;  // logical dots per inch of the primary screen
};

DesktopMetrics desktopMetrics();

}  // namespace Platform::Ui
