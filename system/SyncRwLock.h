#pragma once
// Sync::RwLock: the reader/writer lock of the edit model. A waiting writer blocks new readers, so readers
// that keep arriving (a render worker per frame) never starve the writer (the main thread's edits).
// Not recursive: a thread must not take it again while it holds it in either mode (callers keep a
// thread-local count of held sections for that).
// Meets the standard Lockable and SharedLockable requirements, so std::unique_lock and std::shared_lock
// work with it. Thread-safe.

#include "platform/os/RwLock.h"

namespace Sync {

class RwLock {
public:
    RwLock() = default;
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    // The blocking forms throw when the platform refuses the lock (for example a writer that asks again).
    void lock();
    bool try_lock();
    void unlock();
    void lock_shared();
    bool try_lock_shared();
    void unlock_shared();

private:
    Platform::Os::RwLock lock_;
};

}  // namespace Sync
