/*
 * Makes a repeating System::Timer fire once by clearing it from inside its own callback.
 */
#include "window/OneShotTimer.h"

#include <exception>

#include "system/Log.h"
#include "system/Timer.h"

namespace Window {

namespace {

class ThreadOneShotTimer : public OneShotTimer {
public:
    // An exception leaving a destructor would end the program, so a failure to clear is logged
    // instead.
    ~ThreadOneShotTimer() override {
        try {
            timer_.clear();
        } catch (const std::exception& e) {
            System::Log::error("Window::OneShotTimer::~OneShotTimer", "%s", e.what());
        }
    }
    void start(std::uint32_t milliseconds, std::function<void()> callback) override {
        timer_.set(milliseconds, [this, callback = std::move(callback)] {
            // Once: the thread timers repeat until cleared. A copy, as clearing drops the stored one.
            const std::function<void()> fire = callback;
            timer_.clear();
            // Runs last, so that a callback which starts this timer again does not have its new
            // run cleared.
            if (fire) fire();
        });
    }
    void stop() override { timer_.clear(); }

private:
    System::Timer timer_;
};

}  // namespace

std::unique_ptr<OneShotTimer> makeThreadOneShotTimer() { return std::make_unique<ThreadOneShotTimer>(); }

}  // namespace Window
