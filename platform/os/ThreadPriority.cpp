#include "platform/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/os/ThreadName.h"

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

// The helper that starts threads at the normal priority: made by the main thread before it first changes
// its own priority, so that it keeps the one the program started with. Never destroyed: it waits for
// requests until the process ends.
struct Launcher {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<std::thread()>> requests;
};
std::atomic<Launcher*> launcher{nullptr};

void runLauncher(Launcher* self) {
    setCurrentThreadName("ThreadLauncher");
    for (;;) {
        std::unique_lock lock(self->mutex);
        self->wake.wait(lock, [self] { return !self->requests.empty(); });
        std::packaged_task<std::thread()> request = std::move(self->requests.front());
        self->requests.pop_front();
        lock.unlock();
        request();
    }
}

void ensureLauncher() {
    static std::mutex once;
    std::lock_guard lock(once);
    if (launcher.load(std::memory_order_acquire)) return;
    auto* made = new Launcher;
    try {
        std::thread(runLauncher, made).detach();
    } catch (const std::system_error&) {
        // Without it threads are made directly and take over their maker's priority.
        delete made;
        return;
    }
    launcher.store(made, std::memory_order_release);
}

bool isMainThread() { return currentThreadId() == static_cast<id_t>(::getpid()); }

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
    // Threads made later by the main thread would take over its new priority.
    if (isMainThread()) ensureLauncher();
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

std::thread startThreadAtNormalPriority(std::function<void()> body) {
    Launcher* helper = launcher.load(std::memory_order_acquire);
    if (!helper || currentThreadNice() == startNice) return std::thread(std::move(body));
    // The caller waits for its thread, so the request may refer to the body.
    std::packaged_task<std::thread()> request([&body] { return std::thread(std::move(body)); });
    std::future<std::thread> made = request.get_future();
    {
        std::lock_guard lock(helper->mutex);
        helper->requests.push_back(std::move(request));
    }
    helper->wake.notify_one();
    return made.get();
}

}  // namespace Platform::Os
