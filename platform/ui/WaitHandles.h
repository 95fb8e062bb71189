#pragma once
// Handles that the main thread's message loop waits on beside its messages.
//
// A handle is a descriptor of platform/os/WaitHandle.h (event, semaphore or timer), readable while signalled.
// When the loop sees it signalled it completes the wait as a desktop wait does (a timer's signal is taken,
// an event stays signalled) and then calls the callback on the main thread; a handle whose signal another
// waiter took first is skipped. An event left signalled keeps firing until it is reset. While a message box
// or file dialog is open, handles are not served (its loop serves messages and thread timers only).
// Main thread only.

#include <functional>

namespace Platform::Ui {

// False when the handle is already watched (the first callback stays) or cannot be watched (errno set).
bool watchHandle(int handle, std::function<void()> callback);
// Stops watching; nothing when the handle is not watched. A callback may unwatch its own handle.
void unwatchHandle(int handle);
bool isWatched(int handle);

}  // namespace Platform::Ui
