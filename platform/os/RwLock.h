#pragma once
// A reader/writer lock that does not starve its writer.
//
// Readers that keep arriving (the render workers take the lock once per frame during playback) must not
// keep the one writer (the main thread's edits) waiting for ever, so a waiting writer blocks new readers.
// The lock is not recursive: a thread that holds it in either mode and asks again may deadlock (shared
// after shared while a writer waits) or gets EDEADLK (exclusive after exclusive).
// Thread-safe; not copyable or movable.

namespace Platform::Os {

class RwLock {
public:
    RwLock();
    ~RwLock();
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    // Each returns 0 or an errno value; the try forms return EBUSY when the lock is taken.
    int lock();
    int tryLock();
    int lockShared();
    int tryLockShared();
    // Releases either mode.
    int unlock();

private:
    // Storage of the native lock, kept opaque so that callers do not see the thread library.
    alignas(8) unsigned char storage_[64];
};

}  // namespace Platform::Os
