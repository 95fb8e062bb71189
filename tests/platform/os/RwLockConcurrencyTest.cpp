#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/os/RwLock.h"
#include "system/SyncRwLock.h"

namespace {

using namespace std::chrono_literals;

// Readers that overlap each other without pause keep the lock held in shared mode all the time; a lock
// that prefers readers would never let the writer in.
TEST(RwLockConcurrency, WriterGetsInWhileReadersKeepArriving) {
    Platform::Os::RwLock lock;
    std::atomic<bool> stopReaders{false};
    std::atomic<bool> writerDone{false};
    std::atomic<long> readsAfterWriterStarted{0};
    std::atomic<bool> writerWaiting{false};

    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stopReaders.load()) {
                ASSERT_EQ(lock.lockShared(), 0);
                if (writerWaiting.load()) readsAfterWriterStarted.fetch_add(1);
                std::this_thread::sleep_for(200us);
                ASSERT_EQ(lock.unlock(), 0);
            }
        });
    }
    // Let the readers reach a state where one always holds the lock.
    std::this_thread::sleep_for(20ms);

    std::thread writer([&] {
        writerWaiting.store(true);
        ASSERT_EQ(lock.lock(), 0);
        writerDone.store(true);
        ASSERT_EQ(lock.unlock(), 0);
    });
    // Readers hold the lock 0.2 ms each: a writer that is not starved gets in at once, a starved one never.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!writerDone.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    const bool gotIn = writerDone.load();
    stopReaders.store(true);
    writer.join();
    for (auto& reader : readers) reader.join();
    EXPECT_TRUE(gotIn) << "the writer was starved; reads while it waited: " << readsAfterWriterStarted.load();
}

TEST(RwLockConcurrency, WritersExcludeEveryoneReadersShare) {
    Sync::RwLock lock;
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> maxReadersInside{0};
    std::atomic<bool> violated{false};
    long counter = 0;  // changed only under the exclusive lock

    auto reader = [&] {
        for (int i = 0; i < 2000; ++i) {
            std::shared_lock guard(lock);
            const int inside = readersInside.fetch_add(1) + 1;
            int seen = maxReadersInside.load();
            while (inside > seen && !maxReadersInside.compare_exchange_weak(seen, inside)) {
            }
            if (writersInside.load() != 0) violated.store(true);
            volatile long read = counter;
            (void)read;
            readersInside.fetch_sub(1);
        }
    };
    auto writer = [&] {
        for (int i = 0; i < 2000; ++i) {
            std::unique_lock guard(lock);
            if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) violated.store(true);
            ++counter;
            writersInside.fetch_sub(1);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(reader);
    for (int i = 0; i < 2; ++i) threads.emplace_back(writer);
    for (auto& t : threads) t.join();
    EXPECT_FALSE(violated.load());
    EXPECT_EQ(counter, 4000);
}

}  // namespace
