#pragma once
// Window::WindowMouseService: the single mouse and keyboard dispatcher of the program's own windows.
// It keeps every live input object (Window::WindowMouse) in registration order; the window procedures
// hand their input messages to procMessage, and it hit-tests, tracks hover, presses, capture, drags,
// keyboard focus, the input method, file drags, a one-shot key-release watch and the screen colour pick
// and calls the objects' operations. It also owns the mouse cursor of the main window.
//
// Hit test: while an object is pressed every hit test returns it. Otherwise the visible objects of the
// message's window whose rectangle holds the point are sorted by order (larger first), then by the
// distance of their centre from the point (|dx| + |dy|); the first one is the target if it is enabled (a
// disabled object on top swallows the input). While an operation runs (the dispatch guard), hit tests of
// messages that arrive re-entrantly (from a modal loop opened by the operation) find nothing.
//
// There is exactly one; it is created before the window service and destroyed after it. Main thread only.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "window/WindowMouse.h"

namespace Window {

// A cursor of the program: a system cursor or one of the program's own, loaded on first use and kept for
// the life of the program. Each record is named by what the pointer shows it for.
struct CursorResource {
    std::uint32_t id = 0;
    bool fromSystem = true;
    Platform::Ui::CursorHandle handle = 0;
    bool loaded = false;

    static CursorResource none;         // hides the pointer: an endless drag
    static CursorResource arrow;        // the default
    static CursorResource iBeam;        // text
    static CursorResource wait;         // a command is busy
    static CursorResource sizeWE;       // a vertical separator, an object's edge
    static CursorResource sizeNS;       // a horizontal separator
    static CursorResource sizeAll;      // a view or an item dragged any way
    static CursorResource hand;         // a slider's thumb
    static CursorResource no;           // a drag that cannot go here
    static CursorResource appStarting;  // a playback runs
    // A row moved up or down (layer header, scene list); two panels swapping across a horizontal separator.
    static CursorResource moveVertical;
    // Two panels swapping across a vertical separator.
    static CursorResource moveHorizontal;
    static CursorResource scrollWest;  // the scroll cursors pointing west and east; no control asks for them yet
    static CursorResource scrollEast;
    static CursorResource leftRight;  // a value dragged sideways (the slider inputs)
    static CursorResource colorPick;  // the screen colour pick
    static CursorResource upDown;     // a value dragged up or down (the slider buttons)
};

class WindowMouseService {
public:
    using WindowHandle = Platform::Ui::WindowHandle;
    using Message = Platform::Ui::Message;

    // The cursor of the main window: the default cursor (what a message falls back to), the one asked
    // for and the one applied.
    class MouseCursor {
    public:
        // Applies the requested cursor when it differs from the applied one, loading it on first use
        // (throws "LoadCursor" when it cannot be loaded); the main window keeps it as its cursor.
        void updateWindowCursor();

        WindowHandle mainWindow = 0;
        CursorResource* defaultCursor = &CursorResource::arrow;
        CursorResource* requestedCursor = &CursorResource::arrow;
        CursorResource* appliedCursor = nullptr;
    };

    static constexpr std::int32_t kFocusReleaseWatch = 0x10000;

    // Reads the drag rectangle and the double-click time from the settings service when it exists.
    WindowMouseService();
    ~WindowMouseService();
    WindowMouseService(const WindowMouseService&) = delete;
    WindowMouseService& operator=(const WindowMouseService&) = delete;

    // The one dispatcher, or null before it is created and after it is destroyed.
    static WindowMouseService* instance();

    // The main window exists: its cursor is the arrow, and the input method is off until an object takes
    // the keyboard focus.
    void setMainWindow(WindowHandle window);

    // Called by the input objects' constructor and destructor. detach removes the object from the list
    // and clears every reference of the dispatcher to it (a pick it ran ends, see dropColorPick); it calls
    // nothing on the object.
    void attach(WindowMouse* object);
    void detach(WindowMouse* object);

    // Handles one message of a program window; true: answered, the procedure returns 0 at once. What a
    // press, a key or a drop starts may fail with the system's error: it is shown (the message counts as
    // answered) and the editor goes on.
    bool procMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

    // The target at a client point of the window (see above); hitTestIf adds a condition.
    WindowMouse* hitTest(WindowHandle window, int x, int y);
    WindowMouse* hitTestIf(WindowHandle window, int x, int y, const std::function<bool(WindowMouse&)>& accept);

    // Called by an object from its press operation: it takes the capture, drags report positions relative
    // to its rectangle's left and top plus (dx, dy), and the cursor becomes the given one (the no-cursor
    // record hides the pointer and makes the drag endless: only horizontal motion accumulates).
    void beginCapture(int dx, int dy, CursorResource* cursor);
    // While the pressed object holds the capture: the following drag positions count from its rectangle's
    // left and top plus (dx, dy). The drag goes on as it was: no new drag threshold is waited for.
    void moveDragOrigin(int dx, int dy);
    // Called by click controls from their press operation: the press is held without a drag; the motion
    // keeps arriving as procMouseMove and the release brings procLeftUp and procCaptureEnd.
    void holdPress();
    // Hands the press on to another object that continues the gesture (a thumb taking over a press on its
    // track): a capture held by the pressed object ends, and the other object becomes the pressed one.
    void passPress(WindowMouse* target);
    // Cancels the capture of the pressed object (procCaptureCancel); the release still ends it.
    void cancelCapture();

    void setKeyboardFocus(WindowMouse* object);
    // Detaches the input method from the window it is attached to (for a focus object that takes plain
    // characters only); the next focus attaches it again.
    void detachIme();
    // The composition the input method finished in the object's window (empty when none waits).
    static std::wstring getImeResultString(const WindowMouse& object);
    // Releases the focus unless it is except; true when a focus was released.
    bool releaseKeyboardFocus(WindowMouse* except);
    // Tells the object once of the release of the key (a virtual key, or kFocusReleaseWatch: the release
    // of the keyboard focus). One watch at a time: the first one wins.
    void watchKeyRelease(WindowMouse* object, std::int32_t code);
    // Fires the watch if its key is no longer held (or no object has the focus).
    void checkKeyRelease();
    // The object picks a screen colour with the next left press (procColorPick).
    void beginColorPick(WindowMouse* object);
    // The object leaves its window (a rebuilt panel takes it out before it is freed): a pick it runs ends
    // as cancelled, with no colour, and the pointer gets the default cursor back. The object is not called.
    void dropColorPick(const WindowMouse* object);

    void setCursor(CursorResource* cursor);
    void setDefaultCursor(CursorResource* cursor);

    void endHoverTracking();
    void endDropHover();

    // Every live input object in registration order (removal moves the last entry into the gap).
    const std::vector<WindowMouse*>& objects() const { return objects_; }

    WindowMouse* focus() const { return focus_; }
    WindowMouse* pressed() const { return pressed_; }
    WindowMouse* hoveredObject() const { return hovered_; }
    WindowMouse* dropHover() const { return dropHover_; }
    WindowMouse* keyWatch() const { return keyWatch_; }
    std::int32_t keyWatchCode() const { return keyWatchCode_; }
    WindowMouse* colorPickObject() const { return colorPick_; }
    bool isCaptured() const { return captured_; }
    bool isDragStarted() const { return dragStarted_; }
    bool isDoubleClick() const { return doubleClick_; }
    bool isDispatchGuarded() const { return dispatchGuard_; }
    const ImeAttachment& imeAttachment() const { return ime_; }
    std::intptr_t lastMovePosition() const { return lastMovePosition_; }
    // The window the last move was over (0 before the first).
    WindowHandle lastMoveWindow() const { return lastMoveWindow_; }
    // The client point of the last move over this window (-1 when the pointer has not moved over it): where
    // the pointer was over a panel before it went on to a popup menu or another window.
    std::intptr_t lastMovePositionIn(WindowHandle window) const;

    MouseCursor cursor;

    // The drag rectangle and the double-click time (from the settings service at construction).
    std::int32_t dragWidth = 6;
    std::int32_t dragHeight = 6;
    std::int32_t doubleClickTime = 500;
    // Milliseconds of a monotonic clock (tests give their own).
    std::function<std::uint64_t()> tickCount;

    // The tooltip's part: a move to another position (the move's own point in screen coordinates) for a tip
    // that is shown until the mouse moves, hide any visible tip, and hide a tip that is shown until the
    // mouse moves (a press).
    static std::function<void(int x, int y)> hideTooltipUntilMove;
    static std::function<void()> hideTooltip;
    static std::function<void()> hideTooltipOnPress;

private:
    bool dispatchMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);
    class Guard;

    // One row per mouse button: left, right, middle.
    struct MouseButton;
    static const MouseButton kButtons[3];

    bool mouseMove(WindowHandle window, std::intptr_t lParam);
    // The press of a button: colour pick, press bookkeeping, the capture, then pressTarget.
    bool buttonDown(WindowHandle window, const MouseButton& button, std::intptr_t lParam);
    // The target of the press takes the focus decision, becomes the pressed object and hears of the press.
    bool pressTarget(WindowHandle window, const MouseButton& button, std::intptr_t lParam);
    bool buttonUp(WindowHandle window, const MouseButton& button, std::intptr_t lParam);
    WindowMouse* buttonTarget(WindowHandle window, const MouseButton& button, int x, int y);
    void captureChanged();
    bool mouseWheel(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam);
    bool keyDown(WindowHandle window, std::uint32_t key, std::intptr_t lParam);
    void contextMenu(WindowHandle window, std::intptr_t lParam);
    bool systemKeyDown(WindowHandle window, std::uint32_t key, std::intptr_t lParam);
    void imeStartComposition();
    void imeComposition(std::intptr_t lParam);
    // The program's window became active or inactive.
    void activate(WindowHandle window, bool active);
    bool fileDrag(WindowHandle window, Message message, std::intptr_t lParam);

    void pressButton(WindowHandle window, Message message, std::intptr_t lParam);
    void switchPressed(WindowMouse* target);
    void cancelColorPick();
    bool pickScreenColor();
    void fireKeyWatch();
    bool alive(const WindowMouse* object) const;
    // Whether a move to this point of this window is the last move again.
    bool atLastMove(WindowHandle window, std::intptr_t position) const;
    void rememberMove(WindowHandle window, std::intptr_t position);
    bool wheelAccepts(WindowMouse& object, std::uint64_t now);

    std::vector<WindowMouse*> objects_;
    ImeAttachment ime_;
    WindowMouse* focus_ = nullptr;
    WindowMouse* pressed_ = nullptr;
    WindowMouse* hovered_ = nullptr;
    WindowMouse* dropHover_ = nullptr;
    WindowMouse* keyWatch_ = nullptr;
    std::int32_t keyWatchCode_ = 0;
    WindowMouse* colorPick_ = nullptr;
    bool captured_ = false;
    std::int32_t dragOriginX_ = 0;
    std::int32_t dragOriginY_ = 0;
    bool dragStarted_ = false;
    std::int32_t savedCursorX_ = 0;
    std::int32_t savedCursorY_ = 0;
    Message lastButtonMessage_ = Message::Destroy;
    std::uint64_t lastButtonTime_ = 0;
    std::intptr_t lastButtonPosition_ = -1;
    std::intptr_t lastMovePosition_ = -1;
    WindowHandle lastMoveWindow_ = 0;
    std::unordered_map<WindowHandle, std::intptr_t> lastMoveIn_;
    std::uint64_t lastWheelTime_ = 0;
    const WindowMouse* lastWheelObject_ = nullptr;
    bool doubleClick_ = false;
    bool rightPressReleasedFocus_ = false;
    bool systemKeyResult_ = false;
    bool dispatchGuard_ = false;
};

}  // namespace Window
