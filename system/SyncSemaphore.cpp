/*
 * Bounds a queue with a platform semaphore that exists only after a successful setMax. Until then
 * both acquiring forms succeed at once and release does nothing, so callers need no separate path
 * for the unbounded case.
 */
#include "system/SyncSemaphore.h"

#include <cerrno>
#include <climits>

#include "platform/os/WaitHandle.h"
#include "system/Exception.h"

namespace Sync {

void Semaphore::setMax(std::int64_t n) {
    // A later call is ignored whatever its n: after setMax(4), setMax(8) leaves max_ at 4.
    if (!handle_.isNull() || n == 0) return;
    if (n < 0) {
        // No platform call has failed at this point, so errno is set by hand for the exception.
        errno = EINVAL;
        throw System::Exception::fromLastError("CreateSemaphore", "Sync::Semaphore::setMax");
    }
    // Held in a local until checked, so a failed creation leaves the object unbounded with max_
    // still 0.
    System::Handle created(Platform::Os::createSemaphore(static_cast<std::uint64_t>(n)));
    if (created.isNull()) throw System::Exception::fromLastError("CreateSemaphore", "Sync::Semaphore::setMax");
    handle_ = std::move(created);
    max_ = n;
}

void Semaphore::acquire() {
    if (handle_.isNull()) return;
    if (Platform::Os::acquireSemaphore(handle_.get(), Platform::Os::kInfinite) != Platform::Os::WaitResult::Signalled)
        throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Semaphore::acquire");
}

bool Semaphore::tryAcquireFor(std::uint32_t ms) {
    if (handle_.isNull()) return true;
    // The platform call takes a signed int: 3000000000 is held at 2147483647 instead of turning
    // negative in the cast.
    const int timeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
    const auto result = Platform::Os::acquireSemaphore(handle_.get(), timeout);
    if (result == Platform::Os::WaitResult::Failed)
        throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Semaphore::acquire");
    return result == Platform::Os::WaitResult::Signalled;
}

void Semaphore::release(std::int64_t count) {
    if (handle_.isNull() || count <= 0) return;
    if (!Platform::Os::releaseSemaphore(handle_.get(), static_cast<std::uint64_t>(count)))
        throw System::Exception::fromLastError("ReleaseSemaphore", "Sync::Semaphore::release");
}

}  // namespace Sync
