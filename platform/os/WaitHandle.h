#pragma once
// Kernel objects that threads and the message loop wait on: events, semaphores and waitable timers.
//
// Each is a file descriptor that is readable while the object is signalled, so a poll loop can watch it
// beside window messages (eventfd for events and semaphores, timerfd for timers). Functions return -1 or
// false on failure and leave errno set, so that callers can build their error texts from it.
//
//   event      manual reset: stays signalled from setEvent until resetEvent; a wait does not reset it.
//   semaphore  readable while a unit is free; acquiring takes one unit.
//   timer      auto reset: signalled when it fires; a completed wait takes the signal.
//
// Thread-safe: any thread may signal, reset or wait on a handle while it is open.

#include <cstdint>

namespace Platform::Os {

inline constexpr int kNoHandle = -1;
// A timeout that never expires.
inline constexpr int kInfinite = -1;

enum class WaitResult { Signalled, Timeout, Failed };

int createEvent();
bool setEvent(int event);
bool resetEvent(int event);
// Waits until the event is signalled; the event stays signalled.
WaitResult waitEvent(int event, int timeoutMs);

int createSemaphore(std::uint64_t initialCount);
bool releaseSemaphore(int semaphore, std::uint64_t count);
// Waits for a free unit and takes it.
WaitResult acquireSemaphore(int semaphore, int timeoutMs);

int createTimer();
// First signal dueMs after the call (0: at once), then every periodMs (0: only once).
bool setTimer(int timer, std::uint32_t dueMs, std::uint32_t periodMs);
// Stops the timer and takes a signal that is still pending.
bool cancelTimer(int timer);
// Waits until the timer fires and takes the signal.
WaitResult waitTimer(int timer, int timeoutMs);

// For a loop that polled a handle readable: takes the signal of an auto-reset handle (a timer), as a
// completed wait does, and returns whether a signal was there; an event is left signalled (true).
bool completeWait(int handle);

bool closeHandle(int handle);

}  // namespace Platform::Os
