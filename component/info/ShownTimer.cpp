/*
 * Ties a waitable timer's handle to the window service's wait list, with running_ making repeated
 * starts and stops do nothing.
 */
#include "component/info/ShownTimer.h"

#include <exception>

#include "system/Log.h"
#include "system/Singleton.h"
#include "window/WindowService.h"

namespace Component {

ShownTimer::~ShownTimer() {
    try {
        stop();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, place_, e.what());
    }
}

bool ShownTimer::setRunning(bool run, std::uint32_t intervalMs, std::function<void()> tick) {
    // While running, a new interval or tick is ignored; stop first to change either.
    if (run == running_) return false;
    if (!run) {
        stop();
        return true;
    }
    timer_.setInterval(intervalMs);
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        windows->registerWaitHandle(timer_.handle(), std::move(tick));
    running_ = true;
    return true;
}

void ShownTimer::stop() {
    if (!running_) return;
    // Cleared first, so a stop that throws below is not tried again by the next call.
    running_ = false;
    if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
        windows->unregisterWaitHandle(timer_.handle());
    timer_.clear();
}

}  // namespace Component
