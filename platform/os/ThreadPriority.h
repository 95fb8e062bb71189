#pragma once
// Scheduling priority of the calling thread, in the priority numbers that the settings files store:
// -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time-critical. Each maps
// onto a nice value of the thread (19, 10, 5, 0, -5, -10, -20). Raising a thread above normal needs the
// right to lower nice values; without it the call fails with EPERM or EACCES. Thread-safe.

#include <optional>

namespace Platform::Os {

// The nice value of a priority number; empty for a number outside the list.
std::optional<int> niceOfPriority(int priority);

// Sets the calling thread's priority; false with errno set (EINVAL for a number outside the list).
bool setCurrentThreadPriority(int priority);
// The calling thread's nice value.
int currentThreadNice();

}  // namespace Platform::Os
