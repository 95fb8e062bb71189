#pragma once
// Scheduling priority of the calling thread, in the priority numbers that the settings files store:
// -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time-critical. Normal is
// the nice value the program started with; the levels between lie 10, 5, -5 and -10 from it, held within
// the nice range, so that a program started with a raised nice value still puts its threads below or
// above one another. Idle and time-critical are the ends of the range (19, -20). Raising a thread above
// its current level needs the right to lower nice values; without it the call fails with EPERM or
// EACCES. Thread-safe.
//
// A new thread takes over the nice value of the thread that made it, where the desktop's threads start at
// normal priority whatever their creator's: a thread that must not follow its creator's priority puts
// itself back at the program's normal one first.

#include <functional>
#include <optional>
#include <thread>

namespace Platform::Os {

// The nice value of a priority number for a program whose normal nice value is the given one; empty for a
// number outside the list.
std::optional<int> niceOfPriority(int priority, int normal);

// Sets the calling thread's priority; false with errno set (EINVAL for a number outside the list).
bool setCurrentThreadPriority(int priority);
// Puts the calling thread back at the nice value the program started with (its normal priority); false
// with errno set when that is a rise the process has no right to.
bool resetCurrentThreadPriority();
// The nice value the program started with.
int normalNice();
// The calling thread's nice value.
int currentThreadNice();

// Starts a thread at the program's normal priority, whatever the calling thread's is. Putting a thread back
// up needs the right to raise priorities, which an ordinary user lacks; so once the main thread changes
// its own priority (its first change starts a helper thread that stays at normal priority), threads
// started from a thread of another priority are made by that helper. Throws what std::thread throws.
std::thread startThreadAtNormalPriority(std::function<void()> body);

}  // namespace Platform::Os
