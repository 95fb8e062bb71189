/*
 * Exercises a read-write lock from two threads and from its own exclusive holder, expecting
 * refusals where waiting would hang.
 */
#include <gtest/gtest.h>

#include <thread>

#include "system/SyncRwLock.h"

namespace {

TEST(SyncRwLock, TryFormsReportTheHeldMode) {
    Sync::RwLock lock;
    lock.lock_shared();
    std::thread([&] {
        EXPECT_TRUE(lock.try_lock_shared());
        // The probe gives back its own share, so the refusal below comes from the first thread's
        // share alone.
        lock.unlock_shared();
        EXPECT_FALSE(lock.try_lock());
    }).join();
    lock.unlock_shared();

    lock.lock();
    std::thread([&] {
        EXPECT_FALSE(lock.try_lock_shared());
        EXPECT_FALSE(lock.try_lock());
    }).join();
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(SyncRwLock, WriterAskingAgainIsRefusedInsteadOfDeadlocking) {
    Sync::RwLock lock;
    lock.lock();
    EXPECT_THROW(lock.lock(), std::exception);
    lock.unlock();
    // Still usable afterwards.
    EXPECT_TRUE(lock.try_lock_shared());
    lock.unlock_shared();
}

}  // namespace
