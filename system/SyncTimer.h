#pragma once
// Sync::Timer: an auto-reset waitable timer. Its owner registers handle() with the message loop's wait
// set together with a callback, which then runs on the main thread each time the timer fires (the loop
// takes the signal, as a completed wait does); owners remove the handle from the wait set themselves,
// before or after clear. The handle is closed when the timer is destroyed.
// Thread-safe: setInterval, clear and the waits may be called from any thread.

#include <cstdint>

#include "system/Handle.h"

namespace Sync {

class Timer {
public:
    // Throws ("CreateWaitableTimer", "Sync::Timer::Timer") when the timer cannot be created.
    Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // First signal ms after the call, then every ms, until clear. Throws ("SetWaitableTimer",
    // "Sync::Timer::setInterval").
    void setInterval(std::uint32_t ms);
    // Stops the timer; a signal not yet taken is dropped. Throws ("CancelWaitableTimer", "Sync::Timer::clear").
    void clear();
    // Waits at most ms milliseconds for the next signal and takes it; true when the timer fired.
    bool waitFor(std::uint32_t ms);

    int handle() const { return handle_.get(); }

private:
    System::Handle handle_;
};

}  // namespace Sync
