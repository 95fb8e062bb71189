#pragma once
// Sync::Semaphore: the counting semaphore that bounds a worker's queue. It has no handle (no bound) until
// setMax creates it with n free units; the bound can be set once and only from unbounded.
// Thread-safe for acquire and release from any thread; setMax must happen before other threads use it
// (a worker's owner calls it right after constructing the worker, before the first post).

#include <cstdint>

#include "system/Handle.h"

namespace Sync {

class Semaphore {
public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Creates the semaphore with n free units of at most n, when there is none yet and n is not 0.
    // Throws ("CreateSemaphore", "Sync::Semaphore::setMax") when it cannot be created (also for n < 0).
    void setMax(std::int64_t n);
    // Waits without limit for one unit and takes it; throws ("WaitForSingleObject",
    // "Sync::Semaphore::acquire") when the wait fails.
    void acquire();
    // Waits at most ms milliseconds; true when a unit was taken.
    bool tryAcquireFor(std::uint32_t ms);
    // Gives back count units (nothing when there is no semaphore or count <= 0).
    void release(std::int64_t count);

    bool bounded() const { return !handle_.isNull(); }
    std::int64_t max() const { return max_; }
    int handle() const { return handle_.get(); }

private:
    System::Handle handle_;
    std::int64_t max_ = 0;
};

}  // namespace Sync
