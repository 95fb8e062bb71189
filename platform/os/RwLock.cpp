#include "platform/os/RwLock.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

namespace Platform::Os {

namespace {
static_assert(sizeof(pthread_rwlock_t) <= 64, "RwLock storage too small");
static_assert(alignof(pthread_rwlock_t) <= 8, "RwLock storage misaligned");

pthread_rwlock_t* native(unsigned char* storage) { return std::launder(reinterpret_cast<pthread_rwlock_t*>(storage)); }
}  // namespace

RwLock::RwLock() {
    pthread_rwlockattr_t attr;
    pthread_rwlockattr_init(&attr);
    // glibc's default prefers readers; this kind makes a waiting writer block new readers.
    pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    auto* lock = new (storage_) pthread_rwlock_t;
    // Initialisation of a process-private lock with valid attributes cannot fail on Linux.
    if (pthread_rwlock_init(lock, &attr) != 0) std::abort();
    pthread_rwlockattr_destroy(&attr);
}

RwLock::~RwLock() { pthread_rwlock_destroy(native(storage_)); }

int RwLock::lock() { return pthread_rwlock_wrlock(native(storage_)); }
int RwLock::tryLock() { return pthread_rwlock_trywrlock(native(storage_)); }
int RwLock::lockShared() { return pthread_rwlock_rdlock(native(storage_)); }
int RwLock::tryLockShared() { return pthread_rwlock_tryrdlock(native(storage_)); }
int RwLock::unlock() { return pthread_rwlock_unlock(native(storage_)); }

}  // namespace Platform::Os
