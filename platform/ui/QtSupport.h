#pragma once
// Internal to platform/ui: the pieces of the layer that share Qt objects. Not for use outside this folder.

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/Window.h"

class QCursor;
class QWidget;
class QWindow;

namespace Platform::Ui::Testing {
struct PaintRecord;
}

namespace Platform::Ui::Detail {

QString toQString(const std::wstring& text);
std::wstring fromQString(const QString& text);

// The reply of a message sent from another thread. The sender waits until the main thread has handled the
// message, or until the message is dropped (its event destroyed unhandled), which answers 0.
struct SendReply {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::intptr_t result = 0;

    void finish(std::intptr_t value);
};

class MessageEvent : public QEvent {
public:
    MessageEvent(WindowHandle window, Message message, std::uintptr_t wParam, std::intptr_t lParam,
                 std::shared_ptr<SendReply> reply);
    ~MessageEvent() override;

    WindowHandle window;
    Message message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::shared_ptr<SendReply> reply;
    std::uint64_t keySequence = 0;  // of a posted key press or character (Detail::noteKeyPosted), else 0
    // The keys held when a key message was posted: what isKeyDown answers while it is handled.
    std::shared_ptr<const std::array<bool, 256>> keyState;
    // Runs instead of the procedure when the message reaches no window (postUserMessage); taken when it is
    // delivered, so that it runs at most once.
    std::function<void()> undelivered;
};

// Main-thread object that receives the layer's queued events and drives the thread timers.
class Dispatcher : public QObject {
public:
    bool event(QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* event) override;
};

// The dispatcher while the application object exists. Posting from other threads holds postMutex() across
// the lookup and the post.
Dispatcher* dispatcher();
std::mutex& postMutex();

QEvent::Type messageEventType();
QEvent::Type quitEventType();

// Runs a handler; an exception it throws is kept for the loop (the first one wins) and ends the loop.
void runGuarded(const std::function<void()>& body);
// Rethrows and clears a kept exception.
void rethrowPending();

// Window.cpp: delivers a queued message on the main thread.
void deliverMessage(MessageEvent& event);
// Window.cpp: the widget of a window, or null.
QWidget* widgetOf(WindowHandle window);
// Makes a dialog stay over its owner (without tying its enabled state to the owner's).
void setTransientOwner(QWidget* dialog, WindowHandle owner);

// WaitHandles.cpp: while a box or dialog runs its own loop the wait handles are not served, as a modal loop
// on the desktop serves only messages; their callbacks never run nested inside one another's boxes. Each
// loop says how it ends itself with its cancel answer (nothing stored), so that a termination can end
// every open loop before the windows they run over go.
class ModalScope {
public:
    explicit ModalScope(std::function<void()> end);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    friend bool endModalLoops(std::function<void()> then);
    std::function<void()> end_;
    // The context of an end queued for a loop opened while the loops are ending.
    std::unique_ptr<QObject> queued_;
};

// Ends the open modal loops, innermost first, with their cancel answers; a loop opened before the last of
// them has returned ends as soon as it runs. After that, then runs from the event loop. False (then not
// kept) when no loop is open. Main thread only.
bool endModalLoops(std::function<void()> then);

// ThreadTimer.cpp: a Qt timer of the dispatcher fired.
void dispatchThreadTimer(int qtTimerId);

// Window.cpp: the cursor of the program's window class: every window made by createWindow shows it, and
// one made later starts with it. The cursor is one of the kept handles of loadCursor; null hides the pointer.
void setClassCursor(const QCursor* cursor);

// Menu.cpp: Alt is held and something other than a key was done with it (the wheel turned): its release
// does not highlight the menu bar, as it does not after an Alt+key or an Alt+click.
void endMenuBarAlt();
// Menu.cpp: whether releasing Alt alone may take the window's bar (setMenuBarAltEnabled); true without a bar.
bool menuBarTakesAlt(WindowHandle window);

// Window.cpp: the handle of one of the program's top-level widgets, or 0.
WindowHandle handleOfWidget(QWidget* widget);
// Window.cpp: the strip across the top of a window's widget that a menu bar covers. The client area (its
// drawing, its points and its size) starts below it, as a desktop window's menu bar lies outside the
// client area. A change reports the new client size and repaints.
void setClientTop(WindowHandle window, int top);
int clientTop(WindowHandle window);
// Window.cpp: the paints of a window, for the test hooks.
Testing::PaintRecord paintRecord(WindowHandle window);
// Window.cpp: the next paint of the window runs its procedure (a grab shows what the program draws now).
void markWindowStale(WindowHandle window);
// Window.cpp: the client image the window shows between paints, as the program last presented it.
QImage keptWindowImage(WindowHandle window);

// Input.cpp: what the windows tell the input layer. The modifiers follow every input event; key downs
// are counted while they wait in the queue; a window that goes takes its input records with it.
void noteModifiers(Qt::KeyboardModifiers modifiers);
void noteKey(std::uint32_t virtualKey, bool down);
void noteMouseWindow(WindowHandle window);
// The number a posted key press or character carries (0 for any other message).
std::uint64_t noteKeyPosted(WindowHandle window, Message message, std::uintptr_t wParam);
// The keys held now, for a key message being posted (null off the main thread or for other messages).
std::shared_ptr<const std::array<bool, 256>> keyStateForPost(Message message);
// While it lives, isKeyDown answers from the keys held when the message being handled was posted, as long
// as no newer input has been seen (a nested loop that takes new input answers from the keys held now).
class PostedKeyState {
public:
    explicit PostedKeyState(std::shared_ptr<const std::array<bool, 256>> keys);
    ~PostedKeyState();
    PostedKeyState(const PostedKeyState&) = delete;
    PostedKeyState& operator=(const PostedKeyState&) = delete;

    // The innermost live state that still holds, or null.
    static const std::array<bool, 256>* current();

private:
    std::shared_ptr<const std::array<bool, 256>> keys_;
    std::uint64_t seen_;
    PostedKeyState* outer_;
};
// False for a message that discardQueuedChars or discardQueuedKeys dropped.
bool noteKeyDelivered(WindowHandle window, Message message, std::uintptr_t wParam, std::uint64_t sequence);
void setImeResult(WindowHandle window, const std::wstring& text);
void setImeComposition(WindowHandle window, const std::wstring& text);
void forgetWindowInput(WindowHandle window);

// A line of the layer for the log sink (TestHooks.h), or standard error without one.
void logLine(const std::string& text);

}  // namespace Platform::Ui::Detail
