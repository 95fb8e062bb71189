/*
 * Drives events, semaphores and timers through their descriptors and checks what a wait leaves
 * behind. A wait leaves an event signalled until it is reset, takes one unit from a semaphore, and
 * takes the pending signal of a timer. Waits with a limit of 0 probe the state without blocking,
 * so most steps run on one thread in a fixed order. Where a real wait is needed, long limits serve
 * as upper bounds and elapsed time is checked from below, which keeps slow machines from failing
 * the tests.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/os/WaitHandle.h"

namespace {

using namespace std::chrono_literals;
using Platform::Os::WaitResult;

// Closes the descriptor when the scope ends, also when a failed ASSERT returns from the test
// early. Tests with threads join them before that point, so no waiter still uses the descriptor.
struct Closer {
    int fd;
    ~Closer() { Platform::Os::closeHandle(fd); }
};

// The count is cut to whole milliseconds, so callers compare with one less than the limit: 49 for
// a wait of 50.
long msSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

TEST(WaitHandle, EventIsManualReset) {
    const int event = Platform::Os::createEvent();
    ASSERT_GE(event, 0);
    Closer closer{event};
    EXPECT_EQ(Platform::Os::waitEvent(event, 0), WaitResult::Timeout);
    // Set twice on purpose, so that the single reset further down has more than one set to clear.
    ASSERT_TRUE(Platform::Os::setEvent(event));
    ASSERT_TRUE(Platform::Os::setEvent(event));
    // A wait does not take the signal, neither does the loop's completion step.
    EXPECT_EQ(Platform::Os::waitEvent(event, 0), WaitResult::Signalled);
    EXPECT_TRUE(Platform::Os::completeWait(event));
    EXPECT_EQ(Platform::Os::waitEvent(event, 0), WaitResult::Signalled);
    // One reset clears any number of sets.
    ASSERT_TRUE(Platform::Os::resetEvent(event));
    EXPECT_EQ(Platform::Os::waitEvent(event, 0), WaitResult::Timeout);
    ASSERT_TRUE(Platform::Os::resetEvent(event));  // resetting a reset event is fine
}

TEST(WaitHandle, EventWakesEveryWaiter) {
    const int event = Platform::Os::createEvent();
    ASSERT_GE(event, 0);
    Closer closer{event};
    std::thread a([&] { EXPECT_EQ(Platform::Os::waitEvent(event, 20000), WaitResult::Signalled); });
    std::thread b([&] { EXPECT_EQ(Platform::Os::waitEvent(event, 20000), WaitResult::Signalled); });
    // Gives both threads time to block first. A thread that comes late still passes, because the
    // event stays set.
    std::this_thread::sleep_for(20ms);
    Platform::Os::setEvent(event);
    a.join();
    b.join();
}

TEST(WaitHandle, WaitTimesOutAfterItsLimit) {
    const int event = Platform::Os::createEvent();
    Closer closer{event};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Platform::Os::waitEvent(event, 50), WaitResult::Timeout);
    EXPECT_GE(msSince(start), 49);
}

TEST(WaitHandle, SemaphoreCountsUnits) {
    const int semaphore = Platform::Os::createSemaphore(2);
    ASSERT_GE(semaphore, 0);
    Closer closer{semaphore};
    EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Signalled);
    EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Signalled);
    EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Timeout);
    // The count stands at 0 here, so exactly three acquires succeed before the next one times out.
    ASSERT_TRUE(Platform::Os::releaseSemaphore(semaphore, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Signalled) << i;
    EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Timeout);
}

TEST(WaitHandle, SemaphoreWaiterWakesOnRelease) {
    const int semaphore = Platform::Os::createSemaphore(0);
    ASSERT_GE(semaphore, 0);
    Closer closer{semaphore};
    std::thread waiter([&] { EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 5000), WaitResult::Signalled); });
    std::this_thread::sleep_for(20ms);
    Platform::Os::releaseSemaphore(semaphore, 1);
    waiter.join();
    // The waiter took the one released unit, so nothing is left.
    EXPECT_EQ(Platform::Os::acquireSemaphore(semaphore, 0), WaitResult::Timeout);
}

TEST(WaitHandle, TimerIsAutoResetAndPeriodic) {
    const int timer = Platform::Os::createTimer();
    ASSERT_GE(timer, 0);
    Closer closer{timer};
    EXPECT_EQ(Platform::Os::waitTimer(timer, 0), WaitResult::Timeout);  // not armed
    // Taken before the timer is armed, so the measured time cannot come out shorter than the due
    // time.
    const auto start = std::chrono::steady_clock::now();
    // A period far longer than a busy machine's late wake-up, so that "not yet" below stays true.
    ASSERT_TRUE(Platform::Os::setTimer(timer, 60, 1000));
    EXPECT_EQ(Platform::Os::waitTimer(timer, 0), WaitResult::Timeout);
    ASSERT_EQ(Platform::Os::waitTimer(timer, 20000), WaitResult::Signalled);
    EXPECT_GE(msSince(start), 59);
    // Taken by the wait: not signalled again until the next period.
    EXPECT_EQ(Platform::Os::waitTimer(timer, 0), WaitResult::Timeout);
    ASSERT_EQ(Platform::Os::waitTimer(timer, 20000), WaitResult::Signalled);
    // The first signal is due at 60 ms and the next one period later, at 1060 ms.
    EXPECT_GE(msSince(start), 1059);
    // Cancelling drops a pending signal and stops the periods.
    std::this_thread::sleep_for(1100ms);
    // The sleep of 1100 ms outlasts a period of 1000 ms, so an expiry is pending when the timer is
    // cancelled.
    ASSERT_TRUE(Platform::Os::cancelTimer(timer));
    EXPECT_EQ(Platform::Os::waitTimer(timer, 150), WaitResult::Timeout);
}

TEST(WaitHandle, TimerWithZeroDueFiresOnceAtOnce) {
    const int timer = Platform::Os::createTimer();
    Closer closer{timer};
    // A due time of 0 still arms the timer, and a period of 0 means no repeat.
    ASSERT_TRUE(Platform::Os::setTimer(timer, 0, 0));
    EXPECT_EQ(Platform::Os::waitTimer(timer, 20000), WaitResult::Signalled);
    EXPECT_EQ(Platform::Os::waitTimer(timer, 50), WaitResult::Timeout);
}

TEST(WaitHandle, CompleteWaitTakesATimersSignal) {
    const int timer = Platform::Os::createTimer();
    Closer closer{timer};
    ASSERT_TRUE(Platform::Os::setTimer(timer, 0, 0));
    // Lets the timer expire first, since the completion step is expected to find the signal
    // already there.
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(Platform::Os::completeWait(timer));
    // A second completion finds nothing, so a loop does not call back twice for one signal.
    EXPECT_FALSE(Platform::Os::completeWait(timer));
    EXPECT_EQ(Platform::Os::waitTimer(timer, 0), WaitResult::Timeout);
}

TEST(WaitHandle, FailuresKeepErrno) {
    // Cleared so that the EBADF below can come only from the failed call.
    errno = 0;
    EXPECT_FALSE(Platform::Os::setEvent(-5));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(Platform::Os::waitEvent(1000000, 0), WaitResult::Failed);
    // A closed or null handle fails instead of waiting for nothing.
    EXPECT_EQ(Platform::Os::waitEvent(Platform::Os::kNoHandle, 1000), WaitResult::Failed);
    EXPECT_EQ(Platform::Os::acquireSemaphore(Platform::Os::kNoHandle, 1000), WaitResult::Failed);
    EXPECT_FALSE(Platform::Os::setTimer(-5, 10, 10));
    // Closing the null handle counts as success, unlike waiting on it.
    EXPECT_TRUE(Platform::Os::closeHandle(Platform::Os::kNoHandle));
}

}  // namespace
