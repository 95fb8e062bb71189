#pragma once
// Top-level windows with a message procedure.
//
// A window is named by a handle that is never reused, so a message posted to a window that is gone meanwhile
// is dropped instead of reaching a freed object. The procedure gets our own message codes with two
// pointer-sized parameters; whatever it does not handle it passes to defaultWindowProc.
//
// Threads: windows are created, changed and destroyed on the main thread, where every procedure runs.
// postMessage, sendMessage, postUserMessage and sendUserMessage may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Platform::Ui {

using WindowHandle = std::uintptr_t;  // 0: no window

enum class Message : std::uint32_t {
    Destroy,           // the window is being destroyed; it still exists during the call
    Close,             // asked to close, wParam a CloseKind; default: destroy it
    Size,              // client size changed: wParam a SizeKind, lParam packSize(width, height)
    WindowPosChanged,  // position, size or state changed: lParam a const WindowPos* valid during the call
    Paint,             // the window must be drawn
    User,              // the program's own message: both parameters are the sender's
    // Menus.
    Command,  // an item of the window's menu bar was chosen: wParam its command id, lParam 0
    // File drops (FileDrop.h): sent, never posted, so the answer is known when the call returns.
    FileDragOver,   // files are dragged at a point: lParam the receiver's drop data
    FileDrop,       // files are dropped at a point: lParam the receiver's drop data
    FileDragLeave,  // the drag left the window or the drop is over; both parameters 0

    // Input (platform/ui/Input.h gives the parameter packing). Points of button and move messages are
    // client coordinates packed by packPoint in lParam, wParam holds the MouseFlags; the wheel and the
    // context menu carry screen coordinates.
    MouseMove,
    NcMouseMove,  // the pointer moved over the frame (no client point)
    MouseLeave,   // the pointer left the window
    MouseHover,   // the pointer rested for the hover time after trackMouseEvent asked for it
    LButtonDown,  // presses never arrive as double clicks: the program tells them itself
    LButtonUp,
    RButtonDown,
    RButtonUp,  // default handling: ContextMenu at the pointer
    MButtonDown,
    MButtonUp,
    MouseWheel,      // wParam wheelParam(delta, flags), lParam packPoint in screen coordinates
    ContextMenu,     // wParam the window, lParam packPoint in screen coordinates
    CaptureChanged,  // the window lost the mouse capture (releaseCapture or another window took it)
    KeyDown,         // wParam the virtual key, lParam bit 30 set for a repeat of a held key
    KeyUp,
    SysKeyDown,  // a key pressed with Alt (or F10)
    SysKeyUp,
    Char,     // wParam one UTF-16 unit
    SysChar,  // a character typed with Alt
    ImeStartComposition,
    ImeComposition,  // lParam kImeResultString when a finished string waits (imeResultString)
    ImeChar,
    Activate,   // wParam kActivateInactive or kActivateActive
    SetFocus,   // the window took the keyboard focus
    KillFocus,  // the window lost the keyboard focus
};

enum SizeKind : std::uintptr_t { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };

// Who asks a window to close: the user or the desktop, who may be asked a question first, or a termination
// signal, when nobody is at the window to answer one.
enum CloseKind : std::uintptr_t { CloseByUser = 0, CloseByTermination = 1 };

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowPos {
    Rect rect;           // the window's normal geometry as placed now (client area in screen coordinates)
    bool moved = false;  // the position changed
    bool sized = false;  // the size changed
    bool maximized = false;
    bool minimized = false;
};

inline std::intptr_t packSize(int width, int height) {
    return static_cast<std::intptr_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(height)) << 32) |
                                      static_cast<std::uint32_t>(width));
}
inline int sizeWidth(std::intptr_t packed) { return static_cast<int>(static_cast<std::uint32_t>(packed)); }
inline int sizeHeight(std::intptr_t packed) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(packed) >> 32));
}

using WindowProc =
    std::function<std::intptr_t(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam)>;

struct WindowOptions {
    std::wstring title;
    Rect rect{0, 0, 640, 480};
    int minimumWidth = 0;
    int minimumHeight = 0;
    // The window that owns this one: it stays above its owner and has no task-bar entry of its own.
    WindowHandle owner = 0;
    // No caption and no frame of the desktop's: a press on the outer kFrameBorder pixels sizes the window
    // (startSystemResize, or the layer itself where the desktop cannot); startSystemMove moves it.
    bool frameless = false;
    // The caption offers minimising (a panel's own window offers only maximising and closing).
    bool minimizeButton = true;
};

inline constexpr int kFrameBorder = 5;

// Creates a hidden top-level window; 0 when the window system is not available (errno set).
WindowHandle createWindow(const WindowOptions& options, WindowProc proc);
// Sends Destroy to the procedure and then removes the window. False when it does not exist.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
// The default handling: Close destroys the window; everything else answers 0.
std::intptr_t defaultWindowProc(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

// Show keeps the state the window was hidden in (a maximised one comes back maximised); Normal restores it.
enum class ShowCommand { Hide, Show, Normal, Maximized, Minimized };
bool showWindow(WindowHandle window, ShowCommand command);
bool isWindowVisible(WindowHandle window);
bool isMaximized(WindowHandle window);
bool isMinimized(WindowHandle window);
bool setWindowText(WindowHandle window, const std::wstring& text);
std::wstring windowText(WindowHandle window);
// Normal geometry (client area in screen coordinates); an empty rectangle for an unknown window.
Rect windowRect(WindowHandle window);
// The window as it stands on the screen now, maximised too, with the desktop's frame around it (screen
// coordinates); an empty rectangle for an unknown window. What a window placed over this one is set against.
Rect windowScreenRect(WindowHandle window);
bool moveWindow(WindowHandle window, int x, int y);
// Hands the move of the window to the desktop while the left button is held (a press of it is being
// handled); false when the desktop cannot, so the caller moves it itself.
bool startSystemMove(WindowHandle window);
// The window's owner (WindowOptions::owner), 0 when it has none.
WindowHandle windowOwner(WindowHandle window);
bool isFrameless(WindowHandle window);
// The caption of the window offers minimising.
bool hasMinimizeButton(WindowHandle window);
bool resizeWindow(WindowHandle window, int width, int height);
bool setMinimumSize(WindowHandle window, int width, int height);
// Enables or disables mouse and keyboard input; returns whether the window was disabled before.
bool enableWindow(WindowHandle window, bool enable);
bool isWindowEnabled(WindowHandle window);
// Raises and activates the window.
bool setForegroundWindow(WindowHandle window);
// Asks for a Paint message: the procedure draws the whole window at the next paint.
bool invalidateWindow(WindowHandle window);
// The client area in its own pixels: left and top 0, width and height the client size; empty for an
// unknown window.
Rect clientRect(WindowHandle window);
// Shows an image in the client area from now on: rows of `stride` bytes of premultiplied B, G, R, A, row 0
// at the top (copied). Called while the window handles Paint, it is what that paint shows. Called at any
// other time, the pixels that differ from the image shown before are shown again from the kept copy: that
// paint sends no Paint message, so a small change does not redraw the window. The procedure gets Paint
// only for the first paint, a resize it did not draw while handling Size, an expose of the desktop's and
// invalidateWindow. False for an unknown window or an empty image. `changed`, when given, is where the
// image may differ from the one presented before (the caller vouches that every pixel outside it is the
// same): only it is compared and copied. A new size still takes the whole image.
bool presentWindowImage(WindowHandle window, const std::uint8_t* pixels, int width, int height, std::size_t stride,
                        const Rect* changed = nullptr);
// The rectangle covering every screen.
Rect virtualScreenRect();
// The program's icon, from a PNG image: every window that has none of its own and the notification-area
// icon show it. False when there is no window system or the image does not decode.
bool setProgramIcon(const std::uint8_t* png, std::size_t size);

// Queues a message; it is handled on the main thread after the messages queued before it. Messages from one
// thread arrive in the order in which they were posted. False when there is no application or window.
bool postMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);
// Runs the procedure on the main thread and returns its answer. From another thread the caller waits until
// the main thread has handled it; it gets 0 when the window is gone before that.
std::intptr_t sendMessage(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

// The window that receives the program's user messages (the main window), or 0.
void setMainWindow(WindowHandle window);
WindowHandle mainWindow();
// Message::User to the main window, from any thread. postUserMessage is false when there is no main window
// (the payload then still belongs to the caller); sendUserMessage answers 0 then. undelivered, when given,
// runs on the main thread instead of the procedure if the message reaches no window after all (the main
// window went while it was queued), so that what the message owns is released; it never runs when the post
// fails or the message was handled.
bool postUserMessage(std::uintptr_t wParam, std::intptr_t lParam, std::function<void()> undelivered = {});
std::intptr_t sendUserMessage(std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace Platform::Ui
