#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "UserMessageCapture.h"
#include "platform/os/ThreadName.h"
#include "support/LogCapture.h"
#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace {

using namespace std::chrono_literals;

// Keeps a worker's thread busy until released. The events are shared with the task, which may still be
// waking up when the blocker goes.
class Blocker {
public:
    explicit Blocker(Worker::WorkerThread& worker) : state_(std::make_shared<State>()) {
        worker.postUntagged([state = state_] {
            state->started.set();
            state->gate.wait();
        });
        EXPECT_TRUE(state_->started.waitFor(5000));
    }
    ~Blocker() { release(); }
    void release() { state_->gate.set(); }

private:
    struct State {
        Sync::Event started;
        Sync::Event gate;
    };
    std::shared_ptr<State> state_;
};

// Ends the test program with a message when the steps in its scope have not finished in time: a flush
// that never returns then fails the test after a bounded wait instead of holding the whole run.
class Watchdog {
public:
    Watchdog(const char* what, std::uint32_t ms)
        : thread_([this, what, ms] {
              if (done_.waitFor(ms)) return;
              std::fprintf(stderr, "%s: did not finish within %u ms\n", what, ms);
              std::fflush(stderr);
              std::abort();
          }) {}
    ~Watchdog() {
        done_.set();
        thread_.join();
    }

private:
    Sync::Event done_;
    std::thread thread_;
};

// Records which tasks ran, in order.
class Journal {
public:
    std::function<void()> entry(int id) {
        return [this, id] {
            std::lock_guard lock(mutex_);
            ids_.push_back(id);
        };
    }
    std::vector<int> ids() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> ids_;
};

// A post on another thread, to see whether it returns or waits.
class Poster {
public:
    Poster(Worker::WorkerThread& worker, std::uint32_t tag, std::function<void()> task)
        : thread_([&worker, tag, task = std::move(task), this] {
              worker.post(tag, task);
              returned_.set();
          }) {}
    ~Poster() { thread_.join(); }
    bool returnedWithin(std::uint32_t ms) { return returned_.waitFor(ms); }

private:
    Sync::Event returned_;
    std::thread thread_;
};

TEST(WorkerThread, CancelRemovesQueuedTasksOfTheTagOnly) {
    Worker::WorkerThread worker("TestWorker");
    Journal journal;
    {
        Blocker busy(worker);
        worker.post(1, journal.entry(11));
        worker.post(2, journal.entry(2));
        worker.post(1, journal.entry(12));
        worker.post(3, journal.entry(3));
        worker.cancel(1);
        worker.cancel(7);  // no such tag: nothing changes
    }
    worker.flush();
    EXPECT_EQ(journal.ids(), (std::vector<int>{2, 3}));
}

TEST(WorkerThread, CancelLeavesTheRunningTaskAlone) {
    Worker::WorkerThread worker("TestWorker");
    Sync::Event started, gate;
    std::atomic<bool> finished{false};
    worker.post(5, [&] {
        started.set();
        gate.wait();
        finished = true;
    });
    ASSERT_TRUE(started.waitFor(5000));
    worker.cancel(5);
    gate.set();
    worker.flush();
    EXPECT_TRUE(finished);
}

TEST(WorkerThread, CancelFreesPlacesOfABoundedQueue) {
    Worker::WorkerThread worker("TestWorker");
    worker.semaphore().setMax(3);
    Journal journal;
    Blocker busy(worker);  // the running task does not count against the bound
    worker.post(1, journal.entry(1));
    worker.post(2, journal.entry(2));
    worker.post(1, journal.entry(3));
    worker.cancel(1);
    {
        Poster first(worker, 4, journal.entry(4));
        ASSERT_TRUE(first.returnedWithin(2000));
    }
    {
        Poster second(worker, 5, journal.entry(5));
        ASSERT_TRUE(second.returnedWithin(2000));
    }
    Poster third(worker, 6, journal.entry(6));
    EXPECT_FALSE(third.returnedWithin(150));
    busy.release();
    EXPECT_TRUE(third.returnedWithin(5000));
    worker.flush();
    EXPECT_EQ(journal.ids(), (std::vector<int>{2, 4, 5, 6}));
}

TEST(WorkerThread, BoundedPostWaitsUntilTheOldestIsTaken) {
    Worker::WorkerThread worker("TestWorker");
    worker.semaphore().setMax(2);
    Journal journal;
    Sync::Event secondStarted, secondGate;
    Blocker busy(worker);
    worker.postUntagged(journal.entry(1));
    worker.postUntagged([&] {
        secondStarted.set();
        secondGate.wait();
    });
    Poster third(worker, 0, journal.entry(3));
    EXPECT_FALSE(third.returnedWithin(150));
    // The worker takes the oldest queued task: one place is free again.
    busy.release();
    ASSERT_TRUE(secondStarted.waitFor(5000));
    EXPECT_TRUE(third.returnedWithin(5000));
    secondGate.set();
    worker.flush();
    EXPECT_EQ(journal.ids(), (std::vector<int>{1, 3}));
}

TEST(WorkerThread, SetMaxZeroLeavesTheWorkerUnbounded) {
    Worker::WorkerThread worker("TestWorker");
    worker.semaphore().setMax(0);
    std::atomic<int> ran{0};
    {
        Blocker busy(worker);
        for (int i = 0; i < 100; ++i) worker.postUntagged([&] { ++ran; });  // would block if bounded
    }
    worker.flush();
    EXPECT_EQ(ran, 100);
}

TEST(WorkerThread, FlushReturnsAfterEverythingQueuedBeforeIt) {
    Worker::WorkerThread worker("TestWorker");
    const auto start = std::chrono::steady_clock::now();
    worker.flush();  // idle: only its own task runs
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "an idle flush ends";

    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        worker.postUntagged([&] {
            std::this_thread::sleep_for(200us);
            ++ran;
        });
    worker.flush();
    EXPECT_EQ(ran, 50);
}

TEST(WorkerThread, FlushReturnsWhenItsTaskIsCancelledOrDropped) {
    Worker::WorkerThread worker("TestWorker");
    const Watchdog watchdog("FlushReturnsWhenItsTaskIsCancelledOrDropped", 10000);
    {
        Blocker busy(worker);
        std::thread canceller([&] {
            std::this_thread::sleep_for(50ms);
            worker.cancel(Worker::WorkerThread::flushTag);
        });
        worker.flush();  // would wait for ever if the cancelled flush task never signalled
        canceller.join();
    }
    worker.stop();
    worker.flush();  // stopped: returns at once
}

TEST(WorkerThread, TasksRunInOrderOnTheNamedThread) {
    Worker::WorkerThread worker("TestWorker");
    Journal journal;
    std::string threadName;
    std::thread::id taskThread;
    worker.postUntagged([&] {
        threadName = Platform::Os::currentThreadName();
        taskThread = std::this_thread::get_id();
    });
    for (int i = 0; i < 20; ++i) worker.post(static_cast<std::uint32_t>(i % 3), journal.entry(i));
    worker.flush();
    EXPECT_EQ(threadName, "TestWorker");
    EXPECT_NE(taskThread, std::this_thread::get_id());
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(journal.ids(), expected);
}

TEST(WorkerThread, TaskExceptionIsLoggedAndHandedToTheMainThread) {
    const struct {
        const char* what;
        std::function<void()> task;
        const char* text;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"any other type", [] { throw 42; }, "unknown exception"},
        {"null text",
         [] {
             struct Odd : std::exception {
                 const char* what() const noexcept override { return nullptr; }
             };
             throw Odd();
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::Test::UserMessageCapture mainWindow;
        ::Test::LogCapture log;
        Worker::WorkerThread worker("TestWorker");
        std::atomic<bool> nextRan{false};
        worker.postUntagged(c.task);
        worker.postUntagged([&] { nextRan = true; });
        worker.flush();
        EXPECT_TRUE(nextRan) << "the worker goes on";

        const auto errors = log.ofType("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].place, "Worker::WorkerThread::processTask");
        EXPECT_EQ(errors[0].message, std::string("[TestWorker] exception.\n") + c.text);
        ASSERT_TRUE(mainWindow.pumpUntil([&] { return mainWindow.count(7) > 0; }));
        mainWindow.pumpFor(50ms);
        ASSERT_EQ(mainWindow.messages().size(), 1u);
        EXPECT_EQ(mainWindow.messages()[0].code, 7u);
        EXPECT_EQ(mainWindow.messages()[0].text, c.text);
    }
}

TEST(WorkerThread, EmptyTaskIsDroppedSilently) {
    ::Test::LogCapture log;
    Worker::WorkerThread worker("TestWorker");
    std::atomic<bool> nextRan{false};
    worker.postUntagged(std::function<void()>());
    worker.postUntagged([&] { nextRan = true; });
    worker.flush();
    EXPECT_TRUE(nextRan);
    EXPECT_TRUE(log.entries().empty());
}

TEST(WorkerThread, StopFinishesTheRunningTaskAndDropsTheQueue) {
    Worker::WorkerThread worker("TestWorker");
    Sync::Event started, gate;
    std::atomic<bool> runningFinished{false};
    std::atomic<int> queuedRan{0};
    auto token = std::make_shared<int>(0);  // shows when the dropped tasks were destroyed
    worker.postUntagged([&] {
        started.set();
        gate.wait();
        runningFinished = true;
    });
    ASSERT_TRUE(started.waitFor(5000));
    for (int i = 0; i < 3; ++i) worker.postUntagged([&, token] { ++queuedRan; });
    EXPECT_EQ(token.use_count(), 4);
    std::thread stopper([&] { worker.stop(); });
    std::this_thread::sleep_for(50ms);
    gate.set();
    stopper.join();
    EXPECT_TRUE(runningFinished);
    EXPECT_EQ(queuedRan, 0);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(worker.running());
}

// The bounded stop: a task that ends before the deadline is waited for and the queue dropped, as by stop;
// one that never returns makes it give up at the deadline, leaving the thread running, and still drops the
// queue, which lets a flush waiting behind the stuck task go; asked again, it waits again.
TEST(WorkerThread, StopUntilWaitsForTheRunningTaskOnlyUntilTheDeadline) {
    {
        Worker::WorkerThread worker("TestWorker");
        Sync::Event started;
        std::atomic<int> queuedRan{0};
        worker.postUntagged([&] {
            started.set();
            std::this_thread::sleep_for(100ms);
        });
        ASSERT_TRUE(started.waitFor(5000));
        worker.postUntagged([&] { ++queuedRan; });
        EXPECT_TRUE(worker.stopUntil(std::chrono::steady_clock::now() + 5s));
        EXPECT_EQ(queuedRan, 0);
        EXPECT_EQ(worker.queuedCount(), 0u);
    }
    // Never freed, nor what the stuck task uses: its thread runs on until the test program ends.
    static auto* stuck = new Worker::WorkerThread("TestWorker");
    static Sync::Event neverSet;
    static Sync::Event started;
    stuck->postUntagged([] {
        started.set();
        neverSet.wait();
    });
    ASSERT_TRUE(started.waitFor(5000));
    std::atomic<bool> flushed{false};
    std::thread flusher([&] {
        stuck->flush();
        flushed = true;
    });
    while (stuck->queuedCount() == 0) std::this_thread::sleep_for(1ms);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(stuck->stopUntil(begin + 200ms));
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 20s) << "the bounded stop ends";
    EXPECT_FALSE(stuck->running());
    flusher.join();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(stuck->queuedCount(), 0u);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(stuck->stopUntil(again + 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - again, 90ms);
}

TEST(WorkerThread, AWorkerWhoseBoundedStopEndedEarlyWaitsForItsSlowTaskWhenDestroyed) {
    // A task longer than the bound but not stuck (a heavy frame at the end): the owner that releases the
    // worker after the bounded stop must neither end the program nor free what the task still uses.
    std::atomic<bool> finished{false};
    auto worker = std::make_unique<Worker::WorkerThread>("TestWorker");
    Sync::Event started;
    worker->postUntagged([&] {
        started.set();
        std::this_thread::sleep_for(300ms);
        finished = true;
    });
    ASSERT_TRUE(started.waitFor(5000));
    EXPECT_FALSE(worker->stopUntil(std::chrono::steady_clock::now() + 20ms));
    EXPECT_FALSE(finished);
    worker.reset();
    EXPECT_TRUE(finished);
}

TEST(WorkerThread, PostAfterStopNeitherRunsNorBlocks) {
    Worker::WorkerThread worker("TestWorker");
    worker.semaphore().setMax(1);
    worker.stop();
    worker.stop();  // second stop: nothing happens
    auto token = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i) worker.postUntagged([&, token] { ++ran; });  // bound 1: would block if queued
    EXPECT_EQ(token.use_count(), 1);                                         // dropped at once
    EXPECT_EQ(ran, 0);
}

TEST(WorkerThread, StopLetsAWaitingPosterGo) {
    auto worker = std::make_unique<Worker::WorkerThread>("TestWorker");
    worker->semaphore().setMax(1);
    std::atomic<int> ran{0};
    Sync::Event started, gate;
    worker->postUntagged([&] {
        started.set();
        gate.wait();
    });
    ASSERT_TRUE(started.waitFor(5000));
    worker->postUntagged([&] { ++ran; });  // fills the queue
    {
        Poster blocked(*worker, 0, [&] { ++ran; });
        EXPECT_FALSE(blocked.returnedWithin(100));
        std::thread stopper([&] { worker->stop(); });
        std::this_thread::sleep_for(20ms);
        gate.set();
        stopper.join();
        EXPECT_TRUE(blocked.returnedWithin(5000));
    }
    worker.reset();
    EXPECT_EQ(ran, 0);
}

TEST(WorkerThread, TaskMayPostToItsOwnUnboundedWorker) {
    Worker::WorkerThread worker("TestWorker");
    Sync::Event done;
    worker.postUntagged([&] { worker.postUntagged([&] { done.set(); }); });
    EXPECT_TRUE(done.waitFor(5000));
}

TEST(WorkerThread, FlushOnTheWorkersOwnThreadIsRefused) {
    ::Test::LogCapture log;
    Worker::WorkerThread worker("TestWorker");
    std::atomic<bool> refused{false};
    worker.postUntagged([&] {
        try {
            worker.flush();
        } catch (const std::exception&) {
            refused = true;
        }
    });
    worker.flush();
    EXPECT_TRUE(refused);
}

}  // namespace
