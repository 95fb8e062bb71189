#pragma once
// Scheduling priority of the calling thread, in the priority numbers that the settings files store:
// -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time-critical. Each maps
// onto a nice value of the thread (19, 10, 5, 0, -5, -10, -20). Raising a thread above normal needs the
// right to lower nice values; without it the call fails with EPERM or EACCES. Thread-safe.
//
// A new thread takes over the nice value of the thread that made it, where the desktop's threads start at
// normal priority whatever their creator's: a thread that must not follow its creator's priority puts
// itself back at the program's normal one first.

#include <optional>

namespace Platform::Os {

// The nice value of a priority number; empty for a number outside the list.
std::optional<int> niceOfPriority(int priority);

// Sets the calling thread's priority; false with errno set (EINVAL for a number outside the list).
bool setCurrentThreadPriority(int priority);
// Puts the calling thread back at the nice value the program started with (its normal priority); false
// with errno set when that is a rise the process has no right to.
bool resetCurrentThreadPriority();
// The nice value the program started with.
int normalNice();
// The calling thread's nice value.
int currentThreadNice();

}  // namespace Platform::Os
