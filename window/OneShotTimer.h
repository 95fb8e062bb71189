#pragma once
// A timer that fires once after a delay, on the main thread's message loop. The program-wide tips and the
// notification icon use it; tests put a timer of their own in its place to step time themselves.

#include <cstdint>
#include <functional>
#include <memory>

namespace Window {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Starts the timer, or starts it again with the new delay and callback.
    virtual void start(std::uint32_t milliseconds, std::function<void()> callback) = 0;
    // Stops it; nothing when it is not running.
    virtual void stop() = 0;
};

// Over the system's thread timers (System::Timer).
std::unique_ptr<OneShotTimer> makeThreadOneShotTimer();

}  // namespace Window
