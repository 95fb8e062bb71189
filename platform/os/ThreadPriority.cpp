#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace Platform::Os {

namespace {

id_t currentThreadId() { return static_cast<id_t>(::syscall(SYS_gettid)); }

// The program's normal priority: the nice value of its main thread when it started, read by the static
// initialisation (on the main thread, before any priority is set).
const int startNice = [] {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}();

}  // namespace

std::optional<int> niceOfPriority(int priority) {
    switch (priority) {
        case -15:
            return 19;
        case -2:
            return 10;
        case -1:
            return 5;
        case 0:
            return 0;
        case 1:
            return -5;
        case 2:
            return -10;
        case 15:
            return -20;
        default:
            return std::nullopt;
    }
}

bool setCurrentThreadPriority(int priority) {
    const std::optional<int> nice = niceOfPriority(priority);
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
