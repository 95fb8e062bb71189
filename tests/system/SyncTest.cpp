#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/LogCapture.h"
#include "system/Handle.h"
#include "system/SyncEvent.h"
#include "system/SyncSemaphore.h"
#include "system/SyncTimer.h"

namespace {

using namespace std::chrono_literals;

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Handle, OwnsAndClosesItsDescriptor) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        System::Handle handle(fd);
        System::Handle moved(std::move(handle));
        EXPECT_TRUE(handle.isNull());
        EXPECT_EQ(moved.get(), fd);
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));

    System::Handle handle(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int second = handle.get();
    handle.close();
    EXPECT_TRUE(handle.isNull());
    EXPECT_FALSE(isOpen(second));
    handle.close();  // closing a null handle does nothing
    EXPECT_TRUE(System::Handle(-7).isNull());
}

TEST(SyncEvent, ManualResetAcrossThreads) {
    Sync::Event event;
    EXPECT_FALSE(event.waitFor(0));
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.set();
    });
    event.wait();
    setter.join();
    EXPECT_TRUE(event.waitFor(0));  // stays signalled
    event.reset();
    EXPECT_FALSE(event.waitFor(10));
}

TEST(SyncSemaphore, BoundIsSetOnceAndOnlyFromUnbounded) {
    Sync::Semaphore semaphore;
    EXPECT_FALSE(semaphore.bounded());
    semaphore.acquire();  // unbounded: nothing to wait for
    semaphore.setMax(0);
    EXPECT_FALSE(semaphore.bounded());
    semaphore.setMax(2);
    ASSERT_TRUE(semaphore.bounded());
    semaphore.setMax(5);
    EXPECT_EQ(semaphore.max(), 2);
    // Starts with the bound's units free, and only those.
    EXPECT_TRUE(semaphore.tryAcquireFor(0));
    EXPECT_TRUE(semaphore.tryAcquireFor(0));
    EXPECT_FALSE(semaphore.tryAcquireFor(20));
    semaphore.release(1);
    EXPECT_TRUE(semaphore.tryAcquireFor(0));
    semaphore.release(0);
    EXPECT_FALSE(semaphore.tryAcquireFor(0));
}

TEST(SyncSemaphore, NegativeBoundFailsWithTheCallText) {
    ::Test::LogCapture log;
    Sync::Semaphore semaphore;
    try {
        semaphore.setMax(-1);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("CreateSemaphore"), std::string::npos) << text;
        EXPECT_NE(text.find("Sync::Semaphore::setMax"), std::string::npos) << text;
    }
    EXPECT_FALSE(semaphore.bounded());
}

TEST(SyncTimer, FiresAfterTheIntervalThenEveryIntervalUntilCleared) {
    Sync::Timer timer;
    EXPECT_FALSE(timer.waitFor(0));
    const auto start = std::chrono::steady_clock::now();
    timer.setInterval(500);
    std::vector<double> firedAt;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(timer.waitFor(20000)) << i;
        firedAt.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // The waiter comes back late each time, as a busy message loop does.
        if (i < 2) std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // Periods keep to the timer's own schedule (0.5, 1 and 1.5 s), not to when the waiter came back (that
    // would be 0.5, 1.4 and 2.3 s); the margin is for a loaded machine's late wake-up.
    for (int i = 0; i < 3; ++i) EXPECT_GE(firedAt[i], 500.0 * (i + 1) - 1) << i;
    EXPECT_LT(firedAt[2], 2000.0);
    timer.clear();
    EXPECT_FALSE(timer.waitFor(300));
    // Arming again starts a new schedule.
    timer.setInterval(50);
    EXPECT_TRUE(timer.waitFor(20000));
    timer.clear();
}

}  // namespace
