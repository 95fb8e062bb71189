/*
 * Forwards each operation to the platform lock: the blocking forms and the unlocks turn a nonzero
 * result into an exception, while the try forms report it as false.
 */
#include "system/SyncRwLock.h"

#include <cerrno>

#include "system/Exception.h"

namespace Sync {

namespace {
void check(int error, const char* call, const char* place) {
    if (error == 0) return;
    // The lock calls return their error code, and fromLastError has no parameter for one, so it is
    // handed over in errno.
    errno = error;
    throw System::Exception::fromLastError(call, place);
}
}  // namespace

void RwLock::lock() { check(lock_.lock(), "pthread_rwlock_wrlock", "Sync::RwLock::lock"); }
bool RwLock::try_lock() { return lock_.tryLock() == 0; }
void RwLock::unlock() { check(lock_.unlock(), "pthread_rwlock_unlock", "Sync::RwLock::unlock"); }
void RwLock::lock_shared() { check(lock_.lockShared(), "pthread_rwlock_rdlock", "Sync::RwLock::lock_shared"); }
bool RwLock::try_lock_shared() { return lock_.tryLockShared() == 0; }
void RwLock::unlock_shared() { check(lock_.unlock(), "pthread_rwlock_unlock", "Sync::RwLock::unlock_shared"); }

}  // namespace Sync
