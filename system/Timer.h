#pragma once
// System::Timer gives an object on the main thread a periodic callback without a window of its own, over
// the window system's thread timers, which the main thread's message loop fires. The callbacks of all
// running timers are kept in one process-wide map keyed by timer id.
//
// The callback fires every interval while the loop runs; not while the main thread is busy, and periods
// missed meanwhile do not queue up. Owners clear their timers in their destructors (the destructor clears
// too). Main thread only: the map has no lock.

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace System {

class Timer {
public:
    Timer() = default;
    // Clears a running timer; a failure to stop it is dropped here.
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts the timer, or re-arms it under the same id with the new interval and callback. Throws
    // ("SetTimer", "System::Timer::set"), leaving the id and the map unchanged.
    void set(std::uint32_t milliseconds, std::function<void()> callback);
    // Stops a running timer and drops its callback; nothing when it is stopped. Throws ("KillTimer",
    // "System::Timer::clear"), leaving the id and the map unchanged.
    void clear();

    // The platform timer id; 0 while the timer is not running.
    std::uintptr_t id() const { return id_; }

    // Called by the message loop with a timer's id: runs that timer's callback; an id not in the map (a
    // timer cleared while its tick was queued) calls nothing.
    static void timerProc(std::uintptr_t id);
    // The map of running timers' callbacks.
    static std::unordered_map<std::uintptr_t, std::function<void()>>& callbacks();

private:
    std::uintptr_t id_ = 0;
};

}  // namespace System
