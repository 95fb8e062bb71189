#include "platform/os/WaitHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>

namespace Platform::Os {

namespace {

// Waits until fd is readable; a negative timeout waits without limit.
WaitResult pollReadable(int fd, int timeoutMs) {
    // poll would skip a negative descriptor and wait for nothing.
    if (fd < 0) {
        errno = EBADF;
        return WaitResult::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (ready == 0) return WaitResult::Timeout;
        if (entry.revents & POLLNVAL) {
            errno = EBADF;
            return WaitResult::Failed;
        }
        return WaitResult::Signalled;
    }
}

bool isTimer(int fd) {
    itimerspec value;
    return ::timerfd_gettime(fd, &value) == 0;
}

// Takes what an auto-reset object holds; false when nothing was pending (another waiter took it).
bool takeSignal(int fd, bool& failed) {
    std::uint64_t value = 0;
    failed = false;
    for (;;) {
        if (::read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return true;
        if (errno == EINTR) continue;
        failed = errno != EAGAIN;
        return false;
    }
}

// Waits for an auto-reset object (semaphore unit or timer signal) and takes it. Several waiters may see
// the descriptor readable at once; those that lose the read wait again.
WaitResult waitAndTake(int fd, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        bool failed = false;
        if (takeSignal(fd, failed)) return WaitResult::Signalled;
        if (failed) return WaitResult::Failed;
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const WaitResult result = pollReadable(fd, wait);
        if (result != WaitResult::Signalled) {
            // A last try, so that a zero timeout still takes a signal that is there.
            if (result == WaitResult::Timeout && takeSignal(fd, failed)) return WaitResult::Signalled;
            return result;
        }
    }
}

bool writeCount(int fd, std::uint64_t count) {
    for (;;) {
        if (::write(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

int createEvent() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

bool setEvent(int event) {
    // The counter only grows by one per set; reset drains it whatever its value.
    return writeCount(event, 1);
}

bool resetEvent(int event) {
    bool failed = false;
    takeSignal(event, failed);
    return !failed;
}

WaitResult waitEvent(int event, int timeoutMs) { return pollReadable(event, timeoutMs); }

int createSemaphore(std::uint64_t initialCount) {
    const unsigned first = initialCount > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                                               : unsigned(initialCount);
    const int fd = ::eventfd(first, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0 && initialCount > first && !writeCount(fd, initialCount - first)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return kNoHandle;
    }
    return fd;
}

bool releaseSemaphore(int semaphore, std::uint64_t count) { return count == 0 || writeCount(semaphore, count); }

WaitResult acquireSemaphore(int semaphore, int timeoutMs) { return waitAndTake(semaphore, timeoutMs); }

int createTimer() { return ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC); }

bool setTimer(int timer, std::uint32_t dueMs, std::uint32_t periodMs) {
    itimerspec when{};
    when.it_value.tv_sec = dueMs / 1000;
    when.it_value.tv_nsec = static_cast<long>(dueMs % 1000) * 1000000L;
    // A zero due time would disarm a timerfd; the waitable timer fires at once instead.
    if (dueMs == 0) when.it_value.tv_nsec = 1;
    when.it_interval.tv_sec = periodMs / 1000;
    when.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
    return ::timerfd_settime(timer, 0, &when, nullptr) == 0;
}

bool cancelTimer(int timer) {
    itimerspec when{};
    if (::timerfd_settime(timer, 0, &when, nullptr) != 0) return false;
    bool failed = false;
    takeSignal(timer, failed);
    return !failed;
}

WaitResult waitTimer(int timer, int timeoutMs) { return waitAndTake(timer, timeoutMs); }

bool completeWait(int handle) {
    if (!isTimer(handle)) return true;
    bool failed = false;
    return takeSignal(handle, failed);
}

bool closeHandle(int handle) { return handle < 0 || ::close(handle) == 0; }

}  // namespace Platform::Os
