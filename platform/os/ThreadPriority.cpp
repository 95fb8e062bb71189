#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Platform::Os {

namespace {

constexpr int kHighestNice = -20;
constexpr int kLowestNice = 19;

id_t currentThreadId() { return static_cast<id_t>(::syscall(SYS_gettid)); }

// The program's normal priority: the nice value of its main thread when it started, read by the static
// initialisation (on the main thread, before any priority is set).
const int startNice = [] {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}();

}  // namespace

std::optional<int> niceOfPriority(int priority, int normal) {
    const auto from = [normal](int step) { return std::clamp(normal + step, kHighestNice, kLowestNice); };
    switch (priority) {
        case -15:
            return kLowestNice;
        case -2:
            return from(10);
        case -1:
            return from(5);
        case 0:
            return from(0);
        case 1:
            return from(-5);
        case 2:
            return from(-10);
        case 15:
            return kHighestNice;
        default:
            return std::nullopt;
    }
}

bool setCurrentThreadPriority(int priority) {
    const std::optional<int> nice = niceOfPriority(priority, startNice);
    if (!nice) {
        errno = EINVAL;
        return false;
    }
    // On Linux a thread is a task of its own: PRIO_PROCESS with its id changes this thread only.
    return ::setpriority(PRIO_PROCESS, currentThreadId(), *nice) == 0;
}

int normalNice() { return startNice; }

bool resetCurrentThreadPriority() {
    if (currentThreadNice() == startNice) return true;
    return ::setpriority(PRIO_PROCESS, currentThreadId(), startNice) == 0;
}

int currentThreadNice() {
    errno = 0;
    return ::getpriority(PRIO_PROCESS, currentThreadId());
}

}  // namespace Platform::Os
