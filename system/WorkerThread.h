#pragma once
// Worker::WorkerThread: one named thread that runs tagged tasks from a queue, one after the other, oldest
// first. Owners post work with a tag, cancel queued work by tag when a newer request makes it useless,
// wait until earlier work has run (flush) and stop the thread at shut-down. A bounded worker makes post
// wait while the bound's number of tasks is queued. A task's standard exception is logged and handed to
// the main thread (event command 7), which ends the program there; the worker goes on with the next task.
// Any other exception is handled the same way, as the text "unknown exception".
//
// Threads: any thread may post, cancel or flush; only the worker's own thread runs tasks. A task may post
// to its own worker only when it is unbounded (a full queue would wait for ever). stop, flush and the
// destructor must not be called from the worker's own thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "system/SyncEvent.h"
#include "system/SyncSemaphore.h"

namespace Worker {

class WorkerThread {
public:
    struct Task {
        std::uint32_t tag = 0;
        std::function<void()> function;
    };

    // Tag of untagged work and of the task that flush posts.
    static constexpr std::uint32_t untaggedTag = 0;
    static constexpr std::uint32_t flushTag = 0xFFFFFFFF;

    // Starts the thread. name is not copied and must outlive the worker (a literal). Throws the thread
    // library's std::system_error when the thread cannot be started. For a bound, call
    // semaphore().setMax(n) right after construction.
    explicit WorkerThread(const char* name);
    // Stops the thread (see stop) and frees what is still queued.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues the task under the tag. After stop the task is destroyed without running. On a bounded
    // worker this first waits for a free place (outside the queue's lock); a failed wait throws.
    void post(std::uint32_t tag, std::function<void()> task);
    void postUntagged(std::function<void()> task) { post(untaggedTag, std::move(task)); }
    // Removes every queued task with the tag (a running task is not affected).
    void cancel(std::uint32_t tag);
    // Returns when every task queued before the call has run, or was dropped by cancel or stop.
    void flush();
    // Ends the thread: a running task finishes, no further task starts, queued tasks are destroyed without
    // running. Posters waiting for a place on a full queue are let go (their tasks are dropped). Idempotent.
    void stop();
    // stop with a bounded wait: false when the thread has not ended by the deadline (a task stuck in code
    // that never returns). The queued tasks are dropped all the same, so that threads waiting for them
    // (a flush behind the stuck task) are let go. A thread left running this way stays joinable: another
    // stopUntil waits for it again, and destroying the worker waits for the task to end (a task that never
    // returns: the caller ends the process without releasing the worker or what the task reaches).
    bool stopUntil(std::chrono::steady_clock::time_point deadline);
    // Tasks queued and not yet started (the running one is not counted).
    std::size_t queuedCount() const;
    // Whether a task with the tag is queued and not yet started.
    bool hasQueued(std::uint32_t tag) const;

    Sync::Semaphore& semaphore() { return semaphore_; }
    const char* name() const { return name_; }
    bool running() const { return running_.load(std::memory_order_acquire); }
    // Whether the caller is this worker's own thread.
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void threadMain();
    // Clears the flag and wakes the worker and the posters waiting for a place; false when already done.
    bool signalStop();
    // Frees what is still queued and waits for the posters inside post.
    void dropQueued();
    // Runs the front task; false when the queue was empty or the task had no function.
    bool processTask();
    // Logs a task's failure and hands it to the main thread.
    void reportFailure(const std::exception& e);
    Task takeTask();

    mutable std::mutex mutex_;  // guards queue_ only
    Sync::Event event_;         // manual reset: set while the queue may hold tasks
    std::thread thread_;
    std::deque<Task> queue_;
    Sync::Semaphore semaphore_;  // the bound; none until setMax
    // Written by stop on another thread and read by the worker without the mutex.
    std::atomic<bool> running_{true};
    const char* name_;
    // Posters inside post, so that stop can let them leave before the worker goes away.
    std::atomic<int> posters_{0};
    Sync::Event ended_;  // set when threadMain returns
};

}  // namespace Worker
