/*
 * Runs a periodic platform timer that setInterval arms and clear cancels, while waitFor tells
 * whether it fired within a time limit.
 */
#include "system/SyncTimer.h"

#include <climits>

#include "platform/os/WaitHandle.h"
#include "system/Exception.h"

namespace Sync {

Timer::Timer() : handle_(Platform::Os::createTimer()) {
    if (handle_.isNull()) throw System::Exception::fromLastError("CreateWaitableTimer", "Sync::Timer::Timer");
}

void Timer::setInterval(std::uint32_t ms) {
    // The interval is both the first delay and the period, so setInterval(40) fires first after 40
    // ms, not at once.
    if (!Platform::Os::setTimer(handle_.get(), ms, ms))
        throw System::Exception::fromLastError("SetWaitableTimer", "Sync::Timer::setInterval");
}

void Timer::clear() {
    if (!Platform::Os::cancelTimer(handle_.get()))
        throw System::Exception::fromLastError("CancelWaitableTimer", "Sync::Timer::clear");
}

bool Timer::waitFor(std::uint32_t ms) {
    const int timeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    const auto result = Platform::Os::waitTimer(handle_.get(), timeout);
    if (result == Platform::Os::WaitResult::Failed)
        throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Timer::waitFor");
    // Failure has already thrown above, so false here means that the time ran out.
    return result == Platform::Os::WaitResult::Signalled;
}

}  // namespace Sync
