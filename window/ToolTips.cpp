/*
 * Keeps one tooltip window and one shared state record behind a set of static functions. The show
 * functions work out a point and a text and meet in showText(), which first settles how the tip
 * will end, then puts up the window and marks it visible. The sign of the stored time picks the
 * ending: positive starts the timer, negative leaves it to the mouse functions, 0 leaves it to a
 * caller of hide(). Timer, mouse, application end and controls all take the tip down through
 * hide(), which resets time and timer together.
 */
#include "window/ToolTips.h"

#include <optional>

#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Singleton.h"
#include "system/Translation.h"

namespace Window {

namespace {

struct TipState {
    bool visible = false;
    std::int32_t time = 0;
    std::wstring text;
    std::unique_ptr<OneShotTimer> timer;
    // Empty until the first mouse move, which therefore counts as a move.
    std::optional<std::pair<int, int>> lastMove;
    // Compared by address only, to subscribe once per service.
    Event::EventService* subscribedTo = nullptr;
};

TipState& state() {
    static TipState tip;
    return tip;
}

OneShotTimer& hideTimer() {
    TipState& tip = state();
    if (!tip.timer) tip.timer = makeThreadOneShotTimer();
    return *tip.timer;
}

void subscribeToApplicationEnd() {
    TipState& tip = state();
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    if (!events || events == tip.subscribedTo) return;
    tip.subscribedTo = events;
    // The records die with the service; a later service gets its own.
    events->addListener(events->applicationEndHandlers, nullptr, [] { ToolTips::hide(); });
}

// Shows a text that is already translated.
void showText(int x, int y, std::wstring shown, std::int32_t time) {
    TipState& tip = state();
    subscribeToApplicationEnd();

    if (time != 0) {
        tip.time = time;
        if (time > 0) {
            hideTimer().start(static_cast<std::uint32_t>(time), [] {
                // A callback that comes after hide() finds visible false and does nothing; a time
                // of 0 means that the present tip has no time limit.
                if (state().visible && state().time != 0) ToolTips::hide();
            });
        } else {
            // Hidden by the next mouse move and by nothing else: a timed tip's timer still running from
            // before must not hide this one.
            hideTimer().stop();
        }
    } else if (tip.time != 0) {
        // The tip replaced here had a time or waited for the mouse; neither may end the new one.
        tip.time = 0;
        hideTimer().stop();
    }

    if (shown.size() > ToolTips::kTextLimit) shown.resize(ToolTips::kTextLimit);
    tip.text = std::move(shown);

    // The text is already stored at this point, but visible is set only after success, so a failed
    // first show leaves isVisible() false.
    if (!Platform::Ui::showToolTipWindow(x, y, tip.text))
        throw System::Exception::fromLastError("CreateWindowExW", "Window::ToolTips::initialize");
    tip.visible = true;

    // The tip's width is known only once the window exists, so it is shown first, measured and
    // then shown again further left. On a screen from 0 to 1920, a tip 200 wide at x 1800 ends at
    // 2000; the overflow is 80 and the second call uses x 1720.
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    const Platform::Ui::Rect rect = Platform::Ui::toolTipWindowRect();
    const int overflow = rect.x + rect.width - (screen.x + screen.width);
    if (screen.width > 0 && overflow > 0) Platform::Ui::showToolTipWindow(x - overflow, y, tip.text);
}

}  // namespace

void ToolTips::show(int x, int y, const std::wstring& text, std::int32_t time) {
    showText(x, y, translateMessage(text), time);
}

void ToolTips::showTranslated(int x, int y, const std::wstring& text, std::int32_t time) { showText(x, y, text, time); }

void ToolTips::showAtCursor(const std::wstring& text, std::int32_t time) {
    int x = 0;
    int y = 0;
    if (!Platform::Ui::cursorPos(x, y))
        throw System::Exception::fromLastError("GetCursorPos", "Window::ToolTips::showAtCursor");
    show(x, y + Platform::Ui::cursorHeight(), text, time);
}

void ToolTips::showBelow(Platform::Ui::WindowHandle window, const std::int32_t* rectangle, const std::wstring& text) {
    // Left 10 and width 100 give x 112 in client coordinates, before the conversion to the screen
    // point that show() expects.
    int x = rectangle[0] + rectangle[2] + 2;
    int y = rectangle[1];
    Platform::Ui::clientToScreen(window, x, y);
    show(x, y, text, 0);
}

void ToolTips::showUnder(const Platform::Ui::Rect& field, const std::wstring& text, const std::wstring& detail) {
    // The detail is a value of the user's; it is shown as typed.
    showText(field.x, field.y + field.height + 1, translateMessage(text) + L" " + detail, kUnderTime);
}

void ToolTips::hide() {
    TipState& tip = state();
    if (!tip.visible) return;
    tip.visible = false;
    tip.time = 0;
    hideTimer().stop();
    Platform::Ui::hideToolTipWindow();
}

void ToolTips::mouseMoved(int x, int y) {
    TipState& tip = state();
    const std::pair<int, int> position{x, y};
    const bool moved = !tip.lastMove || *tip.lastMove != position;
    // Recorded even while no tip is shown, so that a repeated message for a pointer at rest does
    // not hide a tip that has appeared since.
    tip.lastMove = position;
    if (moved && tip.visible && tip.time < 0) hide();
}

void ToolTips::hideUntilMove() {
    const TipState& tip = state();
    if (tip.visible && tip.time < 0) hide();
}

bool ToolTips::isVisible() { return state().visible; }

std::int32_t ToolTips::time() { return state().time; }

std::wstring ToolTips::text() { return state().text; }

// The old timer is stopped before it is dropped, and its pending hide is not carried over. After
// null, hideTimer() makes a thread timer on its next use.
void ToolTips::setTimer(std::unique_ptr<OneShotTimer> timer) {
    TipState& tip = state();
    if (tip.timer) tip.timer->stop();
    tip.timer = std::move(timer);
}

}  // namespace Window
