#pragma once
// Sync::Event: a manual-reset event, not signalled at construction. It stays signalled from set until
// reset; any number of threads may wait for it. Its handle can join the message loop's wait set.
// Thread-safe: set, reset and the waits may be called from any thread while the event exists.

#include <atomic>
#include <cstdint>

#include "system/Handle.h"

namespace Sync {

class Event {
public:
    // Throws ("CreateEvent", "Sync::Event::Event") when the event cannot be created.
    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Waits without limit; throws ("WaitForSingleObject", "Sync::Event::wait") when the wait fails.
    void wait();
    // Waits at most ms milliseconds; true when the event is signalled.
    bool waitFor(std::uint32_t ms);

    int handle() const { return handle_.get(); }

private:
    System::Handle handle_;
    // The kernel orders a set before the waits it ends, but the language's memory model (and the thread
    // sanitizer) sees no order in a descriptor's readiness: set releases through this counter and a
    // satisfied wait acquires it, so what the setter wrote before set is visible after the wait.
    std::atomic<std::uint64_t> sets_{0};
};

}  // namespace Sync
