#pragma once
// SIGTERM and SIGINT end the program the way the desktop ends it at log-out: the main window gets a Close
// message with CloseByTermination (from a self-pipe, on the main thread), so the program shuts down in order
// and writes what it writes at exit. A signal that arrives while that close is being handled, or after the
// main window has gone, is ignored; when the window refused to close, the next signal asks again. Without a
// main window a signal posts the quit message. Open modal loops (dialogs, boxes, popup menus) end first with
// their cancel answers, loops opened meanwhile end at once, and the close comes after the outermost has
// returned. Main thread only.

#include <atomic>
#include <cstdint>

namespace Platform::Ui {

// Installs the handlers (once); false with errno set when the pipe or a handler cannot be set up.
bool installTerminationSignals();
// Puts back the dispositions that were there before.
void removeTerminationSignals();
// A flag the handler itself sets, right when a signal comes (the main thread may be busy then, or
// waiting for a thread that only this flag stops): a lock-free atomic, kept until replaced. Null: none.
void setTerminationFlag(std::atomic<bool>* flag);
// How many times the main thread has taken termination signals so far: when the count grew while a box was
// open, the box ended with its cancel answer, which no user gave.
std::uint32_t terminationSignalCount();

}  // namespace Platform::Ui
