#include "system/Timer.h"

#include "platform/ui/ThreadTimer.h"
#include "system/Exception.h"

namespace System {

std::unordered_map<std::uintptr_t, std::function<void()>>& Timer::callbacks() {
    // Never destroyed: timers held by objects with static storage may be cleared after it would have gone.
    static auto* map = new std::unordered_map<std::uintptr_t, std::function<void()>>();
    return *map;
}

Timer::~Timer() {
    try {
        clear();
    } catch (const std::exception&) {
        // Already logged by the exception builder; a destructor cannot report more.
    }
}

void Timer::set(std::uint32_t milliseconds, std::function<void()> callback) {
    const std::uintptr_t id = Platform::Ui::setThreadTimer(id_, milliseconds, &Timer::timerProc);
    if (id == 0) throw Exception::fromLastError("SetTimer", "System::Timer::set");
    if (id_ != 0 && id != id_) callbacks().erase(id_);
    id_ = id;
    callbacks()[id_] = std::move(callback);
}

void Timer::clear() {
    if (id_ == 0) return;
    if (!Platform::Ui::killThreadTimer(id_)) throw Exception::fromLastError("KillTimer", "System::Timer::clear");
    callbacks().erase(id_);
    id_ = 0;
}

void Timer::timerProc(std::uintptr_t id) {
    auto found = callbacks().find(id);
    if (found == callbacks().end() || !found->second) return;
    // A copy: the callback may clear or re-arm its own timer.
    std::function<void()> callback = found->second;
    callback();
}

}  // namespace System
