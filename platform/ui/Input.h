#pragma once
// Mouse, keyboard, capture, focus, cursors and the input method of the program's windows.
//
// The windows deliver their input to the window procedure as the input messages of Window.h: mouse
// points packed with packPoint, keys as Windows virtual-key numbers (the numbers that the shortcut files
// store, so a file keeps its meaning on every platform). Key messages go through the window's queue, so a
// procedure that is slow to answer can see that a repeat of the same key already waits
// (isKeyDownQueued); mouse messages arrive at once.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Window.h"

namespace Platform::Ui {

// Points of the messages: x and y as signed 16-bit halves of the low 32 bits.
inline std::intptr_t packPoint(int x, int y) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                                      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
inline int pointX(std::intptr_t packed) { return static_cast<std::int16_t>(packed & 0xFFFF); }
inline int pointY(std::intptr_t packed) { return static_cast<std::int16_t>((packed >> 16) & 0xFFFF); }

// wParam of the mouse messages: the buttons and modifiers held.
enum MouseFlags : std::uintptr_t {
    MouseLeft = 0x1,
    MouseRight = 0x2,
    MouseShift = 0x4,
    MouseControl = 0x8,
    MouseMiddle = 0x10,
};
// wParam of MouseWheel: the signed delta (120 per notch) in the high 16 bits of the low word pair.
inline std::uintptr_t wheelParam(int delta, std::uintptr_t flags) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) | (flags & 0xFFFF);
}
inline int wheelDelta(std::uintptr_t wParam) { return static_cast<std::int16_t>((wParam >> 16) & 0xFFFF); }

inline constexpr std::intptr_t kKeyRepeatBit = std::intptr_t{1} << 30;  // lParam of KeyDown, SysKeyDown
inline constexpr std::intptr_t kImeResultString = 0x800;                // lParam of ImeComposition
inline constexpr std::intptr_t kImeCompositionString = 0x8;             // lParam of ImeComposition
inline constexpr std::uintptr_t kActivateInactive = 0;                  // wParam of Activate
inline constexpr std::uintptr_t kActivateActive = 1;
inline constexpr int kHoverTime = 400;  // milliseconds the pointer rests before MouseHover

// The Windows virtual-key numbers the program uses by name.
namespace VirtualKey {
inline constexpr std::uint32_t Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10, Control = 0x11,
                               Menu = 0x12, Pause = 0x13, Capital = 0x14, Kana = 0x15, Kanji = 0x19, Escape = 0x1B,
                               Convert = 0x1C, NonConvert = 0x1D, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
                               Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Select = 0x29,
                               Print = 0x2A, Execute = 0x2B, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E, Help = 0x2F,
                               LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Sleep = 0x5F, Numpad0 = 0x60, Multiply = 0x6A,
                               Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70, F24 = 0x87,
                               NumLock = 0x90, Scroll = 0x91, Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC,
                               OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC,
                               Oem6 = 0xDD, Oem7 = 0xDE, Oem102 = 0xE2;
}  // namespace VirtualKey

// The virtual key of a Qt key number (Qt::Key); keypad: the key came from the numeric keypad. 0 when the
// key has no virtual key.
std::uint32_t virtualKeyFromQtKey(int qtKey, bool keypad);

// Whether the key is held now, as far as the program's windows have seen (the modifiers follow every
// input event). While a queued key message is handled, and no newer input has come in meanwhile, it is
// whether the key was held when that key was typed.
bool isKeyDown(std::uint32_t virtualKey);

// The mouse capture: every mouse message goes to the capturing window. releaseCapture sends
// CaptureChanged to that window before it returns; setCapture of another window sends it to the old one.
bool setCapture(WindowHandle window);
WindowHandle captureWindow();
void releaseCapture();

// The keyboard focus among the program's windows.
bool setFocus(WindowHandle window);
WindowHandle focusWindow();
WindowHandle foregroundWindow();

// The program's active window when it is made (a dialog or box too), held weakly: activate gives it the
// foreground again, so that a window that was over another one stays so after a dialog of its own
// closes. False when there was none or it has gone.
class ActiveWindowRecord {
public:
    ActiveWindowRecord();
    ~ActiveWindowRecord();
    ActiveWindowRecord(const ActiveWindowRecord&) = delete;
    ActiveWindowRecord& operator=(const ActiveWindowRecord&) = delete;
    bool activate() const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// The pointer in screen coordinates. setCursorPos is false where the window system does not let a program
// move the pointer. cursorPos is false (errno set) off the main thread or without a window system.
bool cursorPos(int& x, int& y);
bool setCursorPos(int x, int y);
bool screenToClient(WindowHandle window, int& x, int& y);
bool clientToScreen(WindowHandle window, int& x, int& y);

// Asks for one MouseHover after the pointer rested kHoverTime on the window (renewed by every call);
// cancel stops it.
bool trackMouseEvent(WindowHandle window, bool cancel);

// Whether another KeyDown or SysKeyDown of the key waits in the window's queue behind the one being
// handled.
bool isKeyDownQueued(WindowHandle window, std::uint32_t virtualKey);

// Drops every Char message that waits in the queues now.
void discardQueuedChars();
// Drops every key press and character message (KeyDown, SysKeyDown, Char, SysChar) that waits in the
// queues now; key releases still arrive.
void discardQueuedKeys();

// The input method: enabled for the window or not; the finished composition that the last
// ImeComposition announced.
void associateIme(WindowHandle window, bool enabled);
std::wstring imeResultString(WindowHandle window);
// The composition being typed that the last ImeComposition with kImeCompositionString announced (empty
// when it was ended or cancelled).
std::wstring imeCompositionString(WindowHandle window);
// Where the input method shows its candidates: the caret's box in client coordinates of the window.
void setImeCaretRect(WindowHandle window, const Rect& caret);
Rect imeCaretRect(WindowHandle window);
// The font the input method is told the composition is typed in: a family (empty: the default one) and a
// character height in pixels.
void setImeFont(WindowHandle window, const std::wstring& family, int pixelHeight);
bool imeFont(WindowHandle window, std::wstring& family, int& pixelHeight);

// Cursors. A handle is loaded once and kept for the life of the program; 0 hides the pointer.
// fromSystem: the system cursor numbers (32512 arrow, 32513 I-beam, 32514 wait, 32515 cross, 32644
// size west-east, 32645 size north-south, 32646 size all, 32648 no, 32649 hand, 32650 app-starting and
// the scroll cursors 32652 to 32663); otherwise the program's own cursors 129 (left-right), 130 (colour
// pick) and 143 (up-down). False for a number without a cursor (errno ENOENT), or off the main thread
// (EPERM).
using CursorHandle = std::uintptr_t;
bool loadCursor(bool fromSystem, std::uint32_t id, CursorHandle& handle);
// The cursor shown now over the window under the pointer. The program's windows share one class:
// setClassCursor keeps the cursor for every one of them (the window names the class), and a window made
// later starts with it.
void setCursor(CursorHandle handle);
void setClassCursor(WindowHandle window, CursorHandle handle);

// The colour of the screen pixel at a screen point; false where the screen cannot be read.
bool screenPixel(int x, int y, std::uint8_t (&rgb)[3]);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Key state as if the keys were held or released.
void setKeyDown(std::uint32_t virtualKey, bool down);
// setCursorPos fails and leaves the pointer where it is, as where the window system forbids warping.
void blockPointerWarp(bool blocked);
void clearKeyState();
// Whether the window's widget shows the cursor of the handle while the pointer is over it.
bool showsCursor(WindowHandle window, CursorHandle handle);

// Real window-system events to a window of the program (its widget), as the desktop would deliver them.
enum class MouseEventKind { Move, Press, Release, DoubleClick };
enum MouseButton : int { NoButton = 0, LeftButton = 1, RightButton = 2, MiddleButton = 4 };
// KeypadModifier: the key is on the numeric keypad.
enum Modifier : int { NoModifier = 0, ShiftModifier = 1, ControlModifier = 2, AltModifier = 4, KeypadModifier = 8 };
bool sendMouseEvent(WindowHandle window, MouseEventKind kind, int x, int y, int button, int modifiers);
// The same to whatever the window shows at the point, a child widget of the layer (the file browser) as well:
// a right press there also asks that child for its context menu, as the desktop does.
bool sendMouseEventAtPoint(WindowHandle window, MouseEventKind kind, int x, int y, int button, int modifiers);
bool sendWheelEvent(WindowHandle window, int x, int y, int delta, int modifiers);
// qtKey a Qt::Key number; text what the key types (may be empty).
bool sendKeyEvent(WindowHandle window, bool press, int qtKey, int modifiers, const std::wstring& text, bool autoRepeat);
// An input-method event: the composition shown now and the text it finished (either may be empty).
bool sendInputMethodEvent(WindowHandle window, const std::wstring& preedit, const std::wstring& commit);
// What the window answers the input method that asks for the composition's font.
bool imeFontAnswer(WindowHandle window, std::wstring& family, int& pixelHeight);
// The window becomes the active one, or another window takes the activation from it.
bool sendActivationEvent(WindowHandle window, bool active);
// The pointer leaves the window, as the desktop reports it.
bool sendLeaveEvent(WindowHandle window);
// The window's widget gains or loses the keyboard focus, to another window or to a popup menu opening
// (forPopup) as the toolkit reports them.
bool sendFocusEvent(WindowHandle window, bool in, bool forPopup);

}  // namespace Platform::Ui::Testing
