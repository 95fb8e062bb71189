#include "system/WorkerThread.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/os/ThreadName.h"
#include "platform/os/ThreadPriority.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Process.h"

namespace Worker {

namespace {

// Large enough that every poster that waits on a stopped worker's bound gets a unit at once.
constexpr std::int64_t kStoppedRelease = std::int64_t(1) << 40;

// Sets the flush event when the flush task is destroyed: after it ran, or when cancel or stop dropped it.
class FlushSignal {
public:
    explicit FlushSignal(std::shared_ptr<Sync::Event> event) : event_(std::move(event)) {}
    FlushSignal(const FlushSignal&) = delete;
    FlushSignal& operator=(const FlushSignal&) = delete;
    ~FlushSignal() {
        try {
            event_->set();
        } catch (const std::exception&) {
            // Already logged by the exception builder; the waiter cannot be woken otherwise.
        }
    }

private:
    std::shared_ptr<Sync::Event> event_;
};

}  // namespace

WorkerThread::WorkerThread(const char* name) : name_(name ? name : "") {
    // Started only now, once every member exists.
    // At the program's normal priority, not its maker's (the main thread's "MainThreadPriority"): its own
    // key then changes it.
    thread_ = Platform::Os::startThreadAtNormalPriority([this] { threadMain(); });
}

WorkerThread::~WorkerThread() {
    stop();
    // A thread that a bounded stop left running (a slow task, not a stuck one) is waited for here: what
    // its task reaches goes with this worker only once it has ended.
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::post(std::uint32_t tag, std::function<void()> task) {
    // Counted before the flag is read, so that a stop that clears it afterwards waits for this call.
    posters_.fetch_add(1, std::memory_order_acq_rel);
    struct Leave {
        std::atomic<int>& posters;
        ~Leave() {
            posters.fetch_sub(1, std::memory_order_acq_rel);
            posters.notify_all();
        }
    } leave{posters_};
    if (!running()) return;

    semaphore_.acquire();
    std::lock_guard lock(mutex_);
    // Stopped while waiting for a place: the task is dropped (it is destroyed with the parameter).
    if (!running()) return;
    queue_.push_back(Task{tag, std::move(task)});
    event_.set();
}

void WorkerThread::cancel(std::uint32_t tag) {
    std::vector<Task> removed;
    {
        std::lock_guard lock(mutex_);
        auto kept = std::stable_partition(queue_.begin(), queue_.end(), [tag](const Task& t) { return t.tag != tag; });
        removed.assign(std::make_move_iterator(kept), std::make_move_iterator(queue_.end()));
        queue_.erase(kept, queue_.end());
        semaphore_.release(static_cast<std::int64_t>(removed.size()));
    }
    // Destroyed outside the lock: a task's captures may post to this worker when they go.
}

void WorkerThread::flush() {
    if (std::this_thread::get_id() == thread_.get_id())
        throw System::Exception::fromMessage("Worker::WorkerThread::flush", "called on the worker's own thread.",
                                             name_);
    auto done = std::make_shared<Sync::Event>();
    auto signal = std::make_shared<FlushSignal>(done);
    post(flushTag, [signal]() {});
    signal.reset();
    done->wait();
}

bool WorkerThread::signalStop() {
    if (!running_.exchange(false, std::memory_order_acq_rel)) return false;
    // Posters waiting for a place would otherwise wait for ever; they find the flag cleared and leave.
    semaphore_.release(kStoppedRelease);
    std::lock_guard lock(mutex_);
    event_.set();
    return true;
}

void WorkerThread::dropQueued() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    dropped.clear();
    for (int inside = posters_.load(std::memory_order_acquire); inside != 0;
         inside = posters_.load(std::memory_order_acquire))
        posters_.wait(inside, std::memory_order_acquire);
}

void WorkerThread::stop() {
    if (!signalStop()) return;
    if (thread_.joinable()) thread_.join();
    dropQueued();
}

bool WorkerThread::stopUntil(std::chrono::steady_clock::time_point deadline) {
    signalStop();
    if (!thread_.joinable()) return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(0, left.count()));
    const bool ended = ended_.waitFor(ms);
    // The running task was taken off the queue before it started: what is left may go while it runs.
    if (ended) thread_.join();
    dropQueued();
    return ended;
}

std::size_t WorkerThread::queuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool WorkerThread::hasQueued(std::uint32_t tag) const {
    std::lock_guard lock(mutex_);
    for (const Task& task : queue_)
        if (task.tag == tag) return true;
    return false;
}

WorkerThread::Task WorkerThread::takeTask() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return {};
    Task task = std::move(queue_.front());
    queue_.pop_front();
    // While it runs, the task no longer counts against the bound.
    semaphore_.release(1);
    return task;
}

void WorkerThread::reportFailure(const std::exception& e) {
    // A foreign type may give no text at all; copying that would throw out of the handler and end the
    // program, while a task's failure must never stop the worker.
    if (e.what() == nullptr) {
        reportFailure(std::runtime_error(""));
        return;
    }
    System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", name_, e.what());
    Event::postExceptionCommand(Event::EventCommandType::WorkerException, e);
}

bool WorkerThread::processTask() {
    Task task = takeTask();
    if (!task.function) return false;
    try {
        task.function();
    } catch (const std::exception& e) {
        reportFailure(e);
    } catch (...) {
        // Anything else (a foreign library's own type) fails the task as loudly: it must neither end this
        // thread nor pass unnoticed.
        reportFailure(std::runtime_error("unknown exception"));
    }
    return true;
}

void WorkerThread::threadMain() {
    struct Ended {
        Sync::Event& event;
        ~Ended() {
            try {
                event.set();
            } catch (const std::exception&) {
                // Already logged by the exception builder; only a bounded stop waits for it.
            }
        }
    } ended{ended_};
    Platform::Os::setCurrentThreadName(name_);
    // Started at the program's normal priority; should it have taken over another, it goes back where it
    // has the right to.
    Platform::Os::resetCurrentThreadPriority();
    System::Process::SetThreadPriority("WorkerThreadPriority");
    while (running()) {
        {
            std::unique_lock lock(mutex_);
            // Reset only under the mutex, only when empty and only while running: post and stop set it under
            // the same mutex, so no wake-up is lost, not even a stop that came after the loop's own check.
            // A failed wait escapes the thread and ends the program.
            if (queue_.empty() && running()) {
                event_.reset();
                lock.unlock();
                event_.wait();
            }
        }
        while (running() && processTask()) {
        }
    }
}

}  // namespace Worker
