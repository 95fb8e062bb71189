/*
 * Wraps a platform event descriptor and turns each failed platform call into an exception built
 * from the last error; a timed wait that merely runs out returns false instead.
 */
#include "system/SyncEvent.h"

#include <climits>

#include "platform/os/WaitHandle.h"
#include "system/Exception.h"

namespace Sync {

Event::Event() : handle_(Platform::Os::createEvent()) {
    if (handle_.isNull()) throw System::Exception::fromLastError("CreateEvent", "Sync::Event::Event");
}

void Event::set() {
    // Counted before the event is signalled: a waiter can wake as soon as setEvent runs, and an
    // increment made after that could be missed by its acquire load.
    sets_.fetch_add(1, std::memory_order_release);
    if (!Platform::Os::setEvent(handle_.get())) throw System::Exception::fromLastError("SetEvent", "Sync::Event::set");
}

void Event::reset() {
    if (!Platform::Os::resetEvent(handle_.get()))
        throw System::Exception::fromLastError("ResetEvent", "Sync::Event::reset");
}

void Event::wait() {
    if (Platform::Os::waitEvent(handle_.get(), Platform::Os::kInfinite) != Platform::Os::WaitResult::Signalled)
        throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Event::wait");
    // The value is discarded; the load is here only for its acquire ordering.
    sets_.load(std::memory_order_acquire);
}

bool Event::waitFor(std::uint32_t ms) {
    const int timeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    const auto result = Platform::Os::waitEvent(handle_.get(), timeout);
    if (result == Platform::Os::WaitResult::Failed)
        throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Event::wait");
    if (result != Platform::Os::WaitResult::Signalled) return false;
    sets_.load(std::memory_order_acquire);
    return true;
}

}  // namespace Sync
