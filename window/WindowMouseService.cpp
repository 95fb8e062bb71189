#include "window/WindowMouseService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#include "edit/EditService.h"
#include "system/Exception.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"
#include "window/WindowMouse.h"

namespace Window {

namespace Ui = Platform::Ui;

namespace {
WindowMouseService* theDispatcher = nullptr;

// The right button's row of the button table (an Alt press of the left button may act as it).
constexpr std::size_t kRight = 1;

constexpr std::uint32_t kArrowKeys[] = {Ui::VirtualKey::Left, Ui::VirtualKey::Up, Ui::VirtualKey::Right,
                                        Ui::VirtualKey::Down};

std::uint64_t steadyMilliseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

int left(const WindowMouse& object) { return object.rectangle().left; }
int top(const WindowMouse& object) { return object.rectangle().top; }

bool altLeftClickToRightClick() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit && edit->options().altLeftClickToRightClick.value() != 0;
}

}  // namespace

CursorResource CursorResource::none{0, true};
CursorResource CursorResource::arrow{32512, true};
CursorResource CursorResource::iBeam{32513, true};
CursorResource CursorResource::wait{32514, true};
CursorResource CursorResource::sizeWE{32644, true};
CursorResource CursorResource::sizeNS{32645, true};
CursorResource CursorResource::sizeAll{32646, true};
CursorResource CursorResource::hand{32649, true};
CursorResource CursorResource::no{32648, true};
CursorResource CursorResource::appStarting{32650, true};
CursorResource CursorResource::moveVertical{32652, true};
CursorResource CursorResource::moveHorizontal{32653, true};
CursorResource CursorResource::scrollWest{32657, true};
CursorResource CursorResource::scrollEast{32658, true};
CursorResource CursorResource::leftRight{129, false};
CursorResource CursorResource::colorPick{130, false};
CursorResource CursorResource::upDown{143, false};

std::function<void(int x, int y)> WindowMouseService::hideTooltipUntilMove;
std::function<void()> WindowMouseService::hideTooltip;
std::function<void()> WindowMouseService::hideTooltipOnPress;

// Holds the dispatch guard of one message: the message that set it clears it on its way out, also when an
// operation throws; a message that arrived while it was set leaves it alone.
class WindowMouseService::Guard {
public:
    explicit Guard(WindowMouseService& service) : service_(service), wasSet_(service.dispatchGuard_) {}
    ~Guard() {
        if (!wasSet_) service_.dispatchGuard_ = false;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    WindowMouseService& service_;
    bool wasSet_;
};

// The three buttons differ only in what this row says: which objects take them, which operations hear
// of them, and what a press does with a running colour pick, Alt and the context menu.
struct WindowMouseService::MouseButton {
    Message down;
    Message up;
    bool WindowMouse::*accept;  // null: every object takes the button
    // The flag of an object that takes the press also while it holds the capture; null: none does.
    bool WindowMouse::*acceptWhileCaptured;
    void (WindowMouse::*press)(int x, int y);
    void (WindowMouse::*release)(int x, int y);
    bool picksColor;           // a press ends a running colour pick by picking; other buttons cancel it
    bool altActsAsRight;       // with the edit option, an Alt press is handled as a right press
    bool precedesContextMenu;  // an unhandled release lets default processing open the context menu
};

const WindowMouseService::MouseButton WindowMouseService::kButtons[3] = {
    {Message::LButtonDown, Message::LButtonUp, nullptr, nullptr, &WindowMouse::procLeftDown, &WindowMouse::procLeftUp,
     true, true, false},
    {Message::RButtonDown, Message::RButtonUp, &WindowMouse::acceptRightButton,
     &WindowMouse::acceptRightButtonWhileCaptured, &WindowMouse::procRightDown, &WindowMouse::procRightUp, false, false,
     true},
    {Message::MButtonDown, Message::MButtonUp, &WindowMouse::acceptMiddleButton, nullptr, &WindowMouse::procMiddleDown,
     &WindowMouse::procMiddleUp, false, false, false},
};

void WindowMouseService::MouseCursor::updateWindowCursor() {
    CursorResource* requested = requestedCursor;
    if (!requested || requested == appliedCursor) return;
    // Taken as applied before it loads: a cursor that cannot be loaded fails once, not at every message
    // after it (the release of a drag that asked for it still ends the capture).
    appliedCursor = requested;
    if (!requested->loaded && requested->id != 0) {
        if (!Ui::loadCursor(requested->fromSystem, requested->id, requested->handle))
            throw System::Exception::fromLastError("LoadCursor",
                                                   "Window::WindowMouseService::MouseCursor::updateWindowCursor");
        requested->loaded = true;
    }
    Ui::setCursor(requested->handle);
    if (mainWindow) Ui::setClassCursor(mainWindow, requested->handle);
}

WindowMouseService::WindowMouseService() : tickCount(&steadyMilliseconds) {
    if (theDispatcher) {
        throw System::Exception::fromMessage("Window::WindowMouseService::WindowMouseService",
                                             "the input dispatcher exists already.", nullptr);
    }
    if (const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        dragWidth = std::max(1, settings->system.dragWidth);
        dragHeight = std::max(1, settings->system.dragHeight);
        doubleClickTime = settings->system.doubleClickTime;
    }
    theDispatcher = this;
}

WindowMouseService::~WindowMouseService() {
    if (theDispatcher == this) theDispatcher = nullptr;
}

WindowMouseService* WindowMouseService::instance() { return theDispatcher; }

void WindowMouseService::setMainWindow(WindowHandle window) {
    cursor.mainWindow = window;
    cursor.defaultCursor = &CursorResource::arrow;
    cursor.requestedCursor = &CursorResource::arrow;
    Ui::associateIme(window, false);
}

void WindowMouseService::attach(WindowMouse* object) { objects_.push_back(object); }

void WindowMouseService::detach(WindowMouse* object) {
    const auto found = std::find(objects_.begin(), objects_.end(), object);
    if (found != objects_.end()) {
        *found = objects_.back();
        objects_.pop_back();
    }
    // The input method was on for the focus object only: left attached, it would stay on a window with no
    // field to take its text, and the next field to take the focus in another window would not get it.
    if (focus_ == object) detachIme();
    dropColorPick(object);
    for (WindowMouse** reference : {&focus_, &pressed_, &hovered_, &dropHover_, &keyWatch_}) {
        if (*reference == object) *reference = nullptr;
    }
    if (lastWheelObject_ == object) lastWheelObject_ = nullptr;
}

bool WindowMouseService::atLastMove(WindowHandle window, std::intptr_t position) const {
    // The same client point of another window is another place on the screen.
    return position == lastMovePosition_ && window == lastMoveWindow_;
}

void WindowMouseService::rememberMove(WindowHandle window, std::intptr_t position) {
    lastMovePosition_ = position;
    lastMoveWindow_ = window;
    lastMoveIn_[window] = position;
}

std::intptr_t WindowMouseService::lastMovePositionIn(WindowHandle window) const {
    const auto found = lastMoveIn_.find(window);
    return found == lastMoveIn_.end() ? -1 : found->second;
}

bool WindowMouseService::alive(const WindowMouse* object) const {
    return object && std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

WindowMouse* WindowMouseService::hitTest(WindowHandle window, int x, int y) { return hitTestIf(window, x, y, nullptr); }

WindowMouse* WindowMouseService::hitTestIf(WindowHandle window, int x, int y,
                                           const std::function<bool(WindowMouse&)>& accept) {
    if (dispatchGuard_) return nullptr;
    WindowMouse* target = pressed_;
    if (!target) {
        std::vector<WindowMouse*> candidates;
        for (WindowMouse* object : objects_) {
            if (object->window() != window || !object->visible || !object->rectangle().contains(x, y)) continue;
            if (accept && !accept(*object)) continue;
            candidates.push_back(object);
        }
        if (candidates.empty()) return nullptr;
        const auto best = std::min_element(candidates.begin(), candidates.end(), [&](WindowMouse* a, WindowMouse* b) {
            if (a->order() != b->order()) return a->order() > b->order();
            return a->rectangle().centreDistance(x, y) < b->rectangle().centreDistance(x, y);
        });
        if (!(*best)->enabled) return nullptr;
        target = *best;
    }
    dispatchGuard_ = true;
    return target;
}

bool WindowMouseService::wheelAccepts(WindowMouse& object, std::uint64_t now) {
    if (!object.acceptWheel || !object.isWheelEnabled()) return false;
    return &object == lastWheelObject_ || now - lastWheelTime_ > static_cast<std::uint64_t>(doubleClickTime);
}

bool WindowMouseService::procMessage(WindowHandle window, Message message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
    bool answered = true;
    // The box opens after the dispatch guard is gone, so the input that follows it finds its targets.
    Dialog::runUserCommand([&] { answered = dispatchMessage(window, message, wParam, lParam); });
    return answered;
}

bool WindowMouseService::dispatchMessage(WindowHandle window, Message message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    Guard guard(*this);
    for (const MouseButton& button : kButtons) {
        if (message == button.down) return buttonDown(window, button, lParam);
        if (message == button.up) return buttonUp(window, button, lParam);
    }
    const std::uint32_t key = static_cast<std::uint32_t>(wParam);
    // A window disabled behind a modal dialog takes no keys: keys typed ahead of the dialog, which its
    // loop delivers, would otherwise run commands behind it while it is open. (Its field loses the keyboard
    // focus as the window is disabled, so no character reaches one.)
    if ((message == Message::KeyDown || message == Message::SysKeyDown) && Ui::isWindow(window) &&
        !Ui::isWindowEnabled(window)) {
        if (message == Message::SysKeyDown) systemKeyResult_ = false;
        return false;
    }
    switch (message) {
        case Message::MouseMove:
            return mouseMove(window, lParam);
        case Message::NcMouseMove:
        case Message::MouseLeave:
            endHoverTracking();
            return true;
        case Message::MouseHover:
            if (hovered_ && !hovered_->captured) hovered_->procMouseHover();
            return true;
        case Message::CaptureChanged:
            captureChanged();
            return true;
        case Message::MouseWheel:
            return mouseWheel(window, wParam, lParam);
        case Message::ContextMenu:
            contextMenu(window, lParam);
            return true;
        case Message::KeyDown:
            return keyDown(window, key, lParam);
        case Message::SysKeyDown:
            return systemKeyDown(window, key, lParam);
        case Message::SysKeyUp:
        case Message::SysChar:
            // Releasing Alt after a handled Alt+key or Alt+wheel does not open the menu bar.
            return systemKeyResult_;
        case Message::KeyUp:
            if (keyWatch_ && static_cast<std::uint32_t>(keyWatchCode_) == key) fireKeyWatch();
            return false;
        case Message::Char:
            return focus_ ? focus_->procChar(static_cast<std::uint16_t>(wParam & 0xFFFF)) : false;
        case Message::ImeStartComposition:
            imeStartComposition();
            return false;
        case Message::ImeComposition:
            imeComposition(lParam);
            return false;
        case Message::ImeChar:
            // The characters arrived with the finished composition already.
            return true;
        case Message::Activate:
            activate(window, (wParam & 0xFFFF) != Ui::kActivateInactive);
            return false;
        case Message::KillFocus:
            // A press in another of the program's windows hands the focus to a field there, and the desktop
            // may move the activation only after that press: the focus loss of the window the pointer came
            // from then arrives late and leaves the field that the window now taking the activation holds.
            if (!focus_ || focus_->window() == window || focus_->window() != Ui::foregroundWindow())
                releaseKeyboardFocus(nullptr);
            return true;
        case Message::FileDragOver:
        case Message::FileDrop:
            return fileDrag(window, message, lParam);
        case Message::FileDragLeave:
            endDropHover();
            return true;
        default:
            return false;
    }
}

void WindowMouseService::contextMenu(WindowHandle window, std::intptr_t lParam) {
    cancelColorPick();
    int x = Ui::pointX(lParam);
    int y = Ui::pointY(lParam);
    Ui::screenToClient(window, x, y);
    WindowMouse* target = hitTestIf(window, x, y, [](WindowMouse& o) { return o.acceptContextMenu; });
    if (target) target->procContextMenu(x - left(*target), y - top(*target));
    cursor.updateWindowCursor();
}

bool WindowMouseService::systemKeyDown(WindowHandle, std::uint32_t key, std::intptr_t lParam) {
    // A repeat answers as the first press did; a new press always counts, however fast it follows.
    if (lParam & Ui::kKeyRepeatBit) return systemKeyResult_;
    cancelColorPick();
    systemKeyResult_ = Shortcut::processKeyDown(key);
    return systemKeyResult_;
}

void WindowMouseService::imeStartComposition() {
    if (focus_ && focus_->procFocusIme(&ime_)) return;
    // Composition starts only for an object that wants it.
    if (ime_.attached) {
        ime_.attached = false;
        Ui::associateIme(ime_.window, false);
    }
}

void WindowMouseService::imeComposition(std::intptr_t lParam) {
    if ((lParam & Ui::kImeResultString) && focus_ && ime_.attached) {
        const std::wstring text = getImeResultString(*focus_);
        if (!text.empty()) focus_->procImeResult(text);
    }
    if ((lParam & Ui::kImeCompositionString) && focus_ && ime_.attached)
        focus_->procImeComposition(Ui::imeCompositionString(focus_->window()));
}

std::wstring WindowMouseService::getImeResultString(const WindowMouse& object) {
    return Ui::imeResultString(object.window());
}

void WindowMouseService::activate(WindowHandle window, bool active) {
    if (!active) {
        // A pick that a click in another of the program's windows started runs on: the desktop may move the
        // activation to that window only after the click, and this window's deactivation then follows it.
        const bool startedWhereTheActivationWent =
            colorPick_ && colorPick_->window() != window && colorPick_->window() == Ui::foregroundWindow();
        if (!startedWhereTheActivationWent) pickScreenColor();
        cursor.updateWindowCursor();
    } else if (!pressed_) {
        // A key released while the program was inactive ends its watch now. Not while a button is held:
        // the desktop may report the activation of a clicked window after the press itself, and the
        // press's own end settles the watch.
        checkKeyRelease();
    }
}

bool WindowMouseService::mouseMove(WindowHandle window, std::intptr_t lParam) {
    const std::intptr_t position = lParam & 0xFFFFFFFF;
    if (!atLastMove(window, position) && hideTooltipUntilMove) {
        // The move's own point: the pointer's position as the desktop reports it may lag behind the moves.
        int x = Ui::pointX(position);
        int y = Ui::pointY(position);
        Ui::clientToScreen(window, x, y);
        hideTooltipUntilMove(x, y);
    }
    const bool endless =
        captured_ && dragStarted_ && pressed_ && pressed_->captured && cursor.requestedCursor == &CursorResource::none;
    if (endless) {
        int x = 0;
        int y = 0;
        if (Ui::cursorPos(x, y) && (x != savedCursorX_ || y != savedCursorY_) &&
            Ui::setCursorPos(savedCursorX_, savedCursorY_)) {
            // Only the horizontal motion counts; the pointer went back where the drag hid it, and the move
            // that this causes reports the drag.
            dragOriginX_ += savedCursorX_ - x;
            rememberMove(window, position);
            return true;
        }
        // Where the pointer cannot be put back, the drag goes on with plain offsets from its origin.
    } else if (atLastMove(window, position)) {
        return true;
    }
    rememberMove(window, position);
    if (colorPick_) return true;
    const int x = Ui::pointX(position);
    const int y = Ui::pointY(position);
    if (!captured_) {
        cursor.requestedCursor = cursor.defaultCursor;
        WindowMouse* target = hitTest(window, x, y);
        if (target != hovered_) {
            endHoverTracking();
            // The object the pointer left may have taken the new one with it.
            if (alive(target)) {
                hovered_ = target;
                target->hovered = true;
                target->procMouseEnter();
                Ui::trackMouseEvent(window, false);
            }
        }
        if (alive(target)) target->procMouseMove(x - left(*target), y - top(*target));
    } else {
        if (!dragStarted_) {
            const int dx = std::abs(x - Ui::pointX(lastButtonPosition_));
            const int dy = std::abs(y - Ui::pointY(lastButtonPosition_));
            const bool late = tickCount() - lastButtonTime_ >= static_cast<std::uint64_t>(doubleClickTime);
            if (dx >= dragWidth || dy >= dragHeight || (late && (dx != 0 || dy != 0))) dragStarted_ = true;
        }
        if (dragStarted_) {
            WindowMouse* target = hitTest(window, x, y);
            if (target && target->captured) target->procMouseDrag(x - dragOriginX_, y - dragOriginY_);
        }
    }
    cursor.updateWindowCursor();
    return true;
}

void WindowMouseService::pressButton(WindowHandle window, Message message, std::intptr_t lParam) {
    // A press hides such a tip even where the pointer has not moved since it was shown.
    if (hideTooltipOnPress) hideTooltipOnPress();
    if (Ui::focusWindow() != window) Ui::setFocus(window);
    const std::uint64_t now = tickCount();
    const std::intptr_t position = lParam & 0xFFFFFFFF;
    if (message == lastButtonMessage_ && now - lastButtonTime_ < static_cast<std::uint64_t>(doubleClickTime) &&
        position == lastButtonPosition_) {
        doubleClick_ = true;
        return;
    }
    lastButtonMessage_ = message;
    lastButtonTime_ = now;
    lastButtonPosition_ = position;
    doubleClick_ = false;
    // Hover and cursor are brought up to date before the press arrives. A press that a modal loop pumps
    // while an operation runs keeps the dispatch guard for its move too: that move reaches no object.
    if (!atLastMove(window, position)) procMessage(window, Message::MouseMove, 0, position);
}

void WindowMouseService::switchPressed(WindowMouse* target) {
    if (pressed_ == target) return;
    if (pressed_ && pressed_->captured) {
        WindowMouse* old = pressed_;
        old->captured = false;
        old->procCaptureEnd();
    }
    captured_ = false;
    // The old object's capture end, or the focus release before it (a field that commits its value and so
    // rebuilds the panel), may have taken the new one with it.
    pressed_ = alive(target) ? target : nullptr;
}

WindowMouse* WindowMouseService::buttonTarget(WindowHandle window, const MouseButton& button, int x, int y) {
    if (!button.accept) return hitTest(window, x, y);
    return hitTestIf(window, x, y, [&button](WindowMouse& o) { return o.*button.accept; });
}

bool WindowMouseService::buttonDown(WindowHandle window, const MouseButton& button, std::intptr_t lParam) {
    if (!button.picksColor) {
        cancelColorPick();
    } else if (colorPick_) {
        pickScreenColor();
        cursor.updateWindowCursor();
        return false;
    }
    pressButton(window, button.down, lParam);
    Ui::setCapture(window);
    if (button.altActsAsRight && altLeftClickToRightClick() && Ui::isKeyDown(Ui::VirtualKey::Menu))
        return pressTarget(window, kButtons[kRight], lParam);
    return pressTarget(window, button, lParam);
}

bool WindowMouseService::pressTarget(WindowHandle window, const MouseButton& button, std::intptr_t lParam) {
    const int x = Ui::pointX(lParam);
    const int y = Ui::pointY(lParam);
    WindowMouse* target = buttonTarget(window, button, x, y);
    const bool releasedFocus = releaseKeyboardFocus(target);
    if (button.precedesContextMenu) rightPressReleasedFocus_ = releasedFocus;
    switchPressed(target);
    const bool whileCaptured =
        alive(target) && target->captured && button.acceptWhileCaptured && target->*button.acceptWhileCaptured;
    if (alive(target) && (!target->captured || whileCaptured))
        (target->*button.press)(x - left(*target), y - top(*target));
    cursor.updateWindowCursor();
    // A press taken during a capture may have handed the capture on: the answer is the new holder's.
    if (whileCaptured) return alive(pressed_) && pressed_->captured;
    return alive(target) && target->captured;
}

bool WindowMouseService::buttonUp(WindowHandle window, const MouseButton& button, std::intptr_t lParam) {
    const int x = Ui::pointX(lParam);
    const int y = Ui::pointY(lParam);
    WindowMouse* target = buttonTarget(window, button, x, y);
    if (target && target->captured) (target->*button.release)(x - left(*target), y - top(*target));
    cursor.updateWindowCursor();
    bool result = alive(target) && target->captured && dragStarted_;
    // A press that took the focus away from a field opens no context menu on its release.
    if (button.precedesContextMenu && rightPressReleasedFocus_) result = true;
    // The capture ends here, through CaptureChanged, before the release is answered.
    if (Ui::captureWindow() != 0) {
        Ui::releaseCapture();
    } else {
        captureChanged();
    }
    return result;
}

void WindowMouseService::captureChanged() {
    if (pressed_) {
        WindowMouse* old = pressed_;
        pressed_ = nullptr;
        if (old->captured) {
            old->captured = false;
            old->procCaptureEnd();
        }
    }
    captured_ = false;
    // A pick started by a click runs on after that click's release: the pointer keeps showing it.
    cursor.requestedCursor = colorPick_ ? &CursorResource::colorPick : cursor.defaultCursor;
    cursor.updateWindowCursor();
}

bool WindowMouseService::mouseWheel(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) {
    systemKeyResult_ = true;
    const std::uint64_t now = tickCount();
    int x = Ui::pointX(lParam);
    int y = Ui::pointY(lParam);
    Ui::screenToClient(window, x, y);
    WindowMouse* target = hitTestIf(window, x, y, [&](WindowMouse& o) { return wheelAccepts(o, now); });
    releaseKeyboardFocus(target);
    if (alive(target)) {
        lastWheelObject_ = target;
        lastWheelTime_ = now;
        target->procMouseWheel(x - left(*target), y - top(*target), Ui::wheelDelta(wParam));
    }
    cursor.updateWindowCursor();
    return true;
}

bool WindowMouseService::keyDown(WindowHandle window, std::uint32_t key, std::intptr_t lParam) {
    // Of a backlog of repeats of a held key only the last one is processed; a new press always counts,
    // however fast it follows the one before.
    if ((lParam & Ui::kKeyRepeatBit) && Ui::isKeyDownQueued(window, key)) return false;
    cancelColorPick();
    if (captured_ && pressed_) {
        if (std::find(std::begin(kArrowKeys), std::end(kArrowKeys), key) != std::end(kArrowKeys)) dragStarted_ = true;
        if (pressed_->procCaptureKey(key)) {
            dragStarted_ = true;
            return true;
        }
    }
    if (focus_) return focus_->procKeyDown(key);
    return Shortcut::processKeyDown(key);
}

bool WindowMouseService::fileDrag(WindowHandle window, Message message, std::intptr_t lParam) {
    auto* data = reinterpret_cast<DropTarget::DropData*>(lParam);
    if (!data || data->files.empty()) return true;
    // Behind a modal dialog (its disabler has disabled the window) a drag shows no effect and a drop
    // starts nothing: what it would start (a load, an install) must wait for the dialog to close.
    if (Ui::isWindow(window) && !Ui::isWindowEnabled(window)) {
        endDropHover();
        return true;
    }
    int x = data->x;
    int y = data->y;
    Ui::screenToClient(window, x, y);
    const bool locked = data->locked;
    WindowMouse* target = hitTestIf(
        window, x, y, [locked](WindowMouse& o) { return o.acceptFileDrop && (!locked || o.acceptLockedFileDrop); });
    if (message == Message::FileDrop && hideTooltip) hideTooltip();
    if (target != dropHover_) {
        endDropHover();
        dropHover_ = alive(target) ? target : nullptr;
    }
    if (!alive(target)) return true;
    const int ox = x - left(*target);
    const int oy = y - top(*target);
    // What a drop starts (an install, a plug-in's handler, a project load) may fail; the failure is shown
    // and the editor goes on, as for a menu command.
    try {
        if (message == Message::FileDragOver) {
            if (target->procDragOver(ox, oy, data)) {
                data->accepted = true;
                if (Ui::foregroundWindow() != window) Ui::setForegroundWindow(window);
            }
        } else if (target->procDrop(ox, oy, data)) {
            data->accepted = true;
        }
    } catch (const std::exception& error) {
        Dialog::showException(error);
    }
    return true;
}

void WindowMouseService::beginCapture(int dx, int dy, CursorResource* requested) {
    if (pressed_) {
        pressed_->captured = true;
        captured_ = true;
        dragStarted_ = false;
        dragOriginX_ = left(*pressed_) + dx;
        dragOriginY_ = top(*pressed_) + dy;
    } else if (!captured_) {
        return;
    }
    cursor.requestedCursor = requested;
    if (requested == &CursorResource::none) Ui::cursorPos(savedCursorX_, savedCursorY_);
}

void WindowMouseService::moveDragOrigin(int dx, int dy) {
    if (!pressed_ || !captured_) return;
    dragOriginX_ = left(*pressed_) + dx;
    dragOriginY_ = top(*pressed_) + dy;
}

void WindowMouseService::holdPress() {
    if (!pressed_) return;
    pressed_->captured = true;
    dragStarted_ = true;
}

void WindowMouseService::passPress(WindowMouse* target) {
    if (pressed_ && alive(target)) switchPressed(target);
}

void WindowMouseService::cancelCapture() {
    if (pressed_ && captured_) {
        captured_ = false;
        pressed_->procCaptureCancel();
    }
    cursor.requestedCursor = cursor.defaultCursor;
}

void WindowMouseService::setKeyboardFocus(WindowMouse* object) {
    if (!object || object == focus_) return;
    releaseKeyboardFocus(nullptr);
    focus_ = object;
    object->focused = true;
    Ui::setFocus(object->window());
    if (!ime_.attached) {
        ime_.attached = true;
        Ui::associateIme(object->window(), true);
        ime_.window = object->window();
    }
}

void WindowMouseService::detachIme() {
    if (!ime_.attached) return;
    ime_.attached = false;
    Ui::associateIme(ime_.window, false);
}

bool WindowMouseService::releaseKeyboardFocus(WindowMouse* except) {
    if (!focus_ || focus_ == except) return false;
    WindowMouse* old = focus_;
    if (old->focused) {
        old->focused = false;
        // The focus still names the old object while it hears of the loss.
        old->procFocusLost();
    }
    if (ime_.attached) {
        ime_.attached = false;
        Ui::associateIme(ime_.window, false);
    }
    focus_ = nullptr;
    if (keyWatch_ && keyWatchCode_ == kFocusReleaseWatch) fireKeyWatch();
    cursor.requestedCursor = cursor.defaultCursor;
    cursor.updateWindowCursor();
    return true;
}

void WindowMouseService::watchKeyRelease(WindowMouse* object, std::int32_t code) {
    if (keyWatch_ || !object) return;
    keyWatch_ = object;
    keyWatchCode_ = code;
}

void WindowMouseService::fireKeyWatch() {
    WindowMouse* object = keyWatch_;
    keyWatch_ = nullptr;
    keyWatchCode_ = 0;
    if (object) object->procKeyRelease();
}

void WindowMouseService::checkKeyRelease() {
    if (!keyWatch_) return;
    const bool fire = keyWatchCode_ == kFocusReleaseWatch ? focus_ == nullptr
                                                          : !Ui::isKeyDown(static_cast<std::uint32_t>(keyWatchCode_));
    if (fire) fireKeyWatch();
}

void WindowMouseService::beginColorPick(WindowMouse* object) {
    if (!object || colorPick_ == object) return;
    cancelColorPick();
    if (pressed_) {
        WindowMouse* old = pressed_;
        pressed_ = nullptr;
        if (old->captured) {
            old->captured = false;
            old->procCaptureEnd();
        }
    }
    captured_ = false;
    endHoverTracking();
    colorPick_ = object;
    cursor.requestedCursor = &CursorResource::colorPick;
}

void WindowMouseService::dropColorPick(const WindowMouse* object) {
    if (!object || colorPick_ != object) return;
    colorPick_ = nullptr;
    // A pressed object keeps the cursor it asked for; otherwise the pointer stops showing the pick at once,
    // not only at its next move.
    if (captured_) return;
    cursor.requestedCursor = cursor.defaultCursor;
    // Also called from an object's destructor, where nothing may throw: a default cursor that cannot be
    // loaded leaves the pointer as it was.
    try {
        cursor.updateWindowCursor();
    } catch (const std::exception&) {
    }
}

void WindowMouseService::cancelColorPick() {
    if (!colorPick_) return;
    WindowMouse* object = colorPick_;
    colorPick_ = nullptr;
    cursor.requestedCursor = cursor.defaultCursor;
    object->procColorPick(nullptr);
}

bool WindowMouseService::pickScreenColor() {
    if (!colorPick_) return false;
    WindowMouse* object = colorPick_;
    colorPick_ = nullptr;
    cursor.requestedCursor = cursor.defaultCursor;
    // The last move's point counts only in its own window: the same coordinates in another window (the
    // picker floating, the click on the main window) lie elsewhere on the screen.
    if (object->window() == lastMoveWindow_ &&
        object->rectangle().contains(Ui::pointX(lastMovePosition_), Ui::pointY(lastMovePosition_))) {
        object->procColorPick(nullptr);
        return true;
    }
    int x = 0;
    int y = 0;
    std::uint8_t rgb[3] = {};
    // A screen that cannot be read ends the pick as cancelled rather than with a made-up colour.
    if (Ui::cursorPos(x, y) && Ui::screenPixel(x, y, rgb)) {
        object->procColorPick(rgb);
    } else {
        object->procColorPick(nullptr);
    }
    return true;
}

void WindowMouseService::setCursor(CursorResource* requested) {
    cursor.requestedCursor = requested;
    cursor.updateWindowCursor();
}

void WindowMouseService::setDefaultCursor(CursorResource* requested) {
    if (cursor.defaultCursor == requested) return;
    cursor.defaultCursor = requested;
    cursor.requestedCursor = requested;
    cursor.updateWindowCursor();
}

void WindowMouseService::endHoverTracking() {
    if (!hovered_) return;
    WindowMouse* old = hovered_;
    hovered_ = nullptr;
    if (old->hovered) {
        old->hovered = false;
        Ui::trackMouseEvent(old->window(), true);
        old->procMouseLeave();
    }
}

void WindowMouseService::endDropHover() {
    if (!dropHover_) return;
    if (hideTooltip) hideTooltip();
    WindowMouse* old = dropHover_;
    dropHover_ = nullptr;
    old->procDragLeave();
}

}  // namespace Window
