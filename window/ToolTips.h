#pragma once
// Window::ToolTips: the one tracking tooltip of the program. Controls show a text at a point: for a time
// (positive milliseconds, then it hides itself), until the next mouse move to another position (a negative
// time), or until code hides it (0). Texts are translated through the Message table while a language is
// loaded, cut to 1023 characters, and a tip that would pass the right edge of the screen is moved left to
// end there (there is no vertical correction). It is hidden at the application's end. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "window/OneShotTimer.h"

namespace Window {

class ToolTips {
public:
    static constexpr std::size_t kTextLimit = 1023;
    static constexpr std::int32_t kUnderTime = 3000;

    // Shows the text at the screen point for the time (see above).
    static void show(int x, int y, const std::wstring& text, std::int32_t time);
    // The same for a text already in the user's language (a name translated through another table), which
    // is shown as it stands.
    static void showTranslated(int x, int y, const std::wstring& text, std::int32_t time);
    // At the pointer, moved down by the pointer's height.
    static void showAtCursor(const std::wstring& text, std::int32_t time);
    // Beside a control: at its right edge plus 2 and its top, rectangle (left, top, width, height) in client
    // coordinates of the window; until hidden.
    static void showBelow(Platform::Ui::WindowHandle window, const std::int32_t* rectangle, const std::wstring& text);
    // Under a field (its screen rectangle): the translated text, a blank and the untranslated detail, at the
    // field's left edge one pixel below its bottom, for 3000 ms.
    static void showUnder(const Platform::Ui::Rect& field, const std::wstring& text, const std::wstring& detail);
    static void hide();
    // The dispatcher's mouse move (screen coordinates): hides a tip shown with a negative time once the
    // pointer is at another position than at the previous move.
    static void mouseMoved(int x, int y);
    // A press: hides a tip shown with a negative time, wherever the pointer is.
    static void hideUntilMove();

    static bool isVisible();
    static std::int32_t time();
    static std::wstring text();

    // Replaces the hide timer (tests); null restores the thread timer.
    static void setTimer(std::unique_ptr<OneShotTimer> timer);
};

}  // namespace Window
