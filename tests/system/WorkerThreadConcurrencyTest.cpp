#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace {

TEST(WorkerThreadConcurrency, TasksFromManyPostersRunOnceEachInTheirPostersOrder) {
    constexpr int kPosters = 8;
    constexpr int kTasks = 400;
    Worker::WorkerThread worker("Concurrency");
    std::vector<std::vector<int>> seen(kPosters);  // written only by the worker's thread
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (int i = 0; i < kTasks; ++i)
                worker.post(static_cast<std::uint32_t>(p + 1), [&, p, i] { seen[p].push_back(i); });
        });
    for (auto& t : posters) t.join();
    worker.flush();
    for (int p = 0; p < kPosters; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kTasks)) << p;
        for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[p][i], i) << p;
    }
}

TEST(WorkerThreadConcurrency, BoundedQueueNeverHoldsMoreThanItsBound) {
    constexpr int kBound = 4;
    constexpr int kPosters = 6;
    constexpr int kTasks = 150;
    Worker::WorkerThread worker("Concurrency");
    worker.semaphore().setMax(kBound);
    std::atomic<long> returned{0}, started{0}, worst{0};
    auto note = [&](long waiting) {
        long seen = worst.load();
        while (waiting > seen && !worst.compare_exchange_weak(seen, waiting)) {
        }
    };
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&] {
            for (int i = 0; i < kTasks; ++i) {
                worker.postUntagged([&] {
                    started.fetch_add(1);
                    std::this_thread::yield();
                });
                // Every returned post's task is queued, taken or started; at most kBound are queued and one
                // more may have been taken off the queue without having started yet.
                const long r = returned.fetch_add(1) + 1;
                note(r - started.load());
            }
        });
    for (auto& t : posters) t.join();
    worker.flush();
    EXPECT_EQ(started.load(), kPosters * kTasks);
    EXPECT_LE(worst.load(), kBound + 1);
}

TEST(WorkerThreadConcurrency, CancelWhilePostingKeepsTheBoundAndTheOtherTags) {
    Worker::WorkerThread worker("Concurrency");
    worker.semaphore().setMax(8);
    auto token = std::make_shared<int>(0);
    std::atomic<int> keptRan{0};
    std::atomic<bool> postersDone{false};
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p)
        posters.emplace_back([&, token] {
            for (int i = 0; i < 300; ++i) {
                worker.post(1, [token] { std::this_thread::yield(); });
                worker.post(2, [&keptRan, token] { keptRan.fetch_add(1); });
            }
        });
    std::thread canceller([&] {
        // A cancel that forgot to give back the places would leave the posters waiting for ever.
        while (!postersDone.load()) {
            worker.cancel(1);
            std::this_thread::yield();
        }
    });
    for (auto& t : posters) t.join();
    postersDone = true;
    canceller.join();
    worker.flush();
    EXPECT_EQ(keptRan.load(), 4 * 300);
    EXPECT_EQ(token.use_count(), 1);  // every task ran or was destroyed by cancel
}

TEST(WorkerThreadConcurrency, FlushFromSeveralThreadsSeesItsOwnTasksDone) {
    Worker::WorkerThread worker("Concurrency");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                auto done = std::make_shared<std::atomic<int>>(0);
                for (int i = 0; i < 10; ++i) worker.postUntagged([done] { done->fetch_add(1); });
                worker.flush();
                if (done->load() != 10) failures.fetch_add(1);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(WorkerThreadConcurrency, StopReleasesEveryWaitingPoster) {
    auto worker = std::make_unique<Worker::WorkerThread>("Concurrency");
    worker->semaphore().setMax(2);
    Sync::Event started, gate;
    std::atomic<int> ranAfterStop{0};
    std::atomic<bool> stopped{false};
    worker->postUntagged([&] {
        started.set();
        gate.wait();
    });
    ASSERT_TRUE(started.waitFor(5000));
    std::vector<std::thread> posters;
    for (int p = 0; p < 5; ++p)
        posters.emplace_back([&] {
            for (int i = 0; i < 3; ++i)
                worker->postUntagged([&] {
                    if (stopped) ranAfterStop.fetch_add(1);
                });
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::thread stopper([&] { worker->stop(); });
    gate.set();
    stopper.join();
    stopped = true;
    for (auto& t : posters) t.join();  // none is left waiting
    worker.reset();
    EXPECT_EQ(ranAfterStop.load(), 0);
}

TEST(WorkerThreadConcurrency, ExceptionsFromSeveralWorkersAreEachLoggedOnce) {
    ::Test::LogCapture log;
    std::vector<std::unique_ptr<Worker::WorkerThread>> workers;
    for (int w = 0; w < 4; ++w) workers.push_back(std::make_unique<Worker::WorkerThread>("Concurrency"));
    std::atomic<int> after{0};
    std::vector<std::thread> posters;
    for (auto& worker : workers)
        posters.emplace_back([&, w = worker.get()] {
            for (int i = 0; i < 10; ++i) {
                w->postUntagged([] { throw std::runtime_error("task failed"); });
                w->postUntagged([&] { after.fetch_add(1); });
            }
        });
    for (auto& t : posters) t.join();
    for (auto& worker : workers) worker->flush();
    EXPECT_EQ(after.load(), 40);
    EXPECT_EQ(log.count("ERROR"), 40u);
}

}  // namespace

// A stop that comes while the thread is between seeing it still runs and going to sleep on an empty queue
// must still wake it: the destructor would otherwise wait for ever. Each round stops a worker at once after
// it started or after its one task, where that moment falls.
TEST(WorkerThreadConcurrency, AStopRightAfterTheStartOrATaskAlwaysEndsTheThread) {
    for (int round = 0; round < 4000; ++round) {
        Worker::WorkerThread worker("Concurrency");
        if (round % 2 == 1) worker.postUntagged([] {});
        worker.stop();
        ASSERT_FALSE(worker.running());
    }
}
