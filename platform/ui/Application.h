#pragma once
// The application object of the window layer and the main thread's message loop.
//
// The first call that needs the window system (ensureApplication, or any window, timer, box, dialog or
// clipboard call) creates the application object; the thread that does so is the main thread from then
// on. Windows, timers, boxes, dialogs and the clipboard belong to the main thread. Posting and sending
// messages (Window.h) and postQuitMessage may be called from any thread.
//
// Handlers run by the loop (window messages, thread timers, wait handles) never let an exception into the
// window system: the first one is kept, the loop ends, and runMessageLoop (or processPendingMessages)
// rethrows it to its caller.

namespace Platform::Ui {

// Creates the application object when there is none. After creating it the numeric locale (LC_NUMERIC)
// is set back to "C", so that number parsing and printing never follow the user's locale. Returns false
// when the window system cannot be reached (no display); errno is then set.
bool ensureApplication();
bool applicationExists();
// The interface at one size whatever the desktop's DPI (fixed), or following it. The program scales the
// controls it draws itself; fixed, the toolkit's own fonts (the menu bar, boxes, dialogs without a font of
// their own, the file browser) take the pixel size a 96-DPI desktop gives their point size, so that they
// keep the size of those controls. Not fixed, they follow the desktop's DPI again.
void setFixedInterfaceSize(bool fixed);
// True on the thread that created the application object (and on every thread while there is none).
bool isMainThread();

// True under the offscreen and minimal platforms (tests, CI): message boxes and dialogs never wait for a
// user there but take their default or scripted answer (TestHooks.h) and log their text. MOBRIX_UNATTENDED=1
// in the environment makes any platform unattended (a real display that nobody watches).
bool isUnattended();

// Runs the loop until the quit message and returns its exit code. A quit posted while no loop runs stays
// pending, as a thread's quit message does: the next loop handles what was posted before it and ends.
int runMessageLoop();
// Asks the running (or the next) loop to end with exitCode once the messages posted before it have been
// handled. Any thread.
void postQuitMessage(int exitCode);
// Handles every message that is waiting now and returns; rethrows a handler's exception.
void processPendingMessages();

}  // namespace Platform::Ui
