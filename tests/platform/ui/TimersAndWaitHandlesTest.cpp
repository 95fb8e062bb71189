/*
 * Checks that thread timers and watched wait handles get their callbacks run by runMessageLoop.
 * The tests arm timers or watch handles, run the loop, and read its exit code to learn what ended
 * it: 0 comes from a test's own callback and -1 from the guard timer. Callbacks capture test
 * locals by reference, so timers are killed and handles unwatched before those locals go out of
 * scope. The last test calls setThreadTimer from a second thread, where it must fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/os/WaitHandle.h"
#include "platform/ui/Application.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/WaitHandles.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimersAndWaitHandlesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Platform::Ui::ensureApplication()); }

    // Ends the loop after ms even when the test's own condition never comes.
    std::uintptr_t guardTimer(std::uint32_t ms) {
        // The code -1 differs from the 0 the tests expect, so a condition that never comes fails
        // the test instead of hanging the run. Timers repeat, so the caller must kill the returned
        // id; a guard left alive could end a later test's loop.
        return Platform::Ui::setThreadTimer(0, ms, [](std::uintptr_t) { Platform::Ui::postQuitMessage(-1); });
    }
};

TEST_F(TimersAndWaitHandlesTest, TimerTicksOnTheMainThreadUntilKilled) {
    int ticks = 0;
    std::uintptr_t seenId = 0;
    const auto main = std::this_thread::get_id();
    const std::uintptr_t id = Platform::Ui::setThreadTimer(0, 20, [&](std::uintptr_t timer) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        seenId = timer;
        if (++ticks == 3) Platform::Ui::postQuitMessage(0);
    });
    ASSERT_NE(id, 0u);
    const std::uintptr_t guard = guardTimer(3000);
    const auto start = Clock::now();
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    // Three ticks of 20 ms make 60 ms; the bound of 55 leaves a little room for timer rounding and
    // for the clock being read after the timer was armed.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(Platform::Ui::killThreadTimer(id));
    EXPECT_FALSE(Platform::Ui::killThreadTimer(id));

    // A killed timer stays silent.
    Platform::Ui::setThreadTimer(guard, 100, [](std::uintptr_t) { Platform::Ui::postQuitMessage(1); });
    // The guard was re-armed to quit with 1 after 100 ms. That is five intervals of the killed
    // timer, time enough for a stray tick to push the count past 3.
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 1);
    EXPECT_EQ(ticks, 3);
    Platform::Ui::killThreadTimer(guard);
}

TEST_F(TimersAndWaitHandlesTest, ReArmingKeepsTheIdAndReplacesProcAndInterval) {
    int first = 0;
    int second = 0;
    const std::uintptr_t id = Platform::Ui::setThreadTimer(0, 500, [&](std::uintptr_t) { ++first; });
    ASSERT_NE(id, 0u);
    // Two ticks at 15 ms end the loop after about 30 ms, long before the first interval of 500 ms
    // would have passed.
    EXPECT_EQ(Platform::Ui::setThreadTimer(id, 15,
                                           [&](std::uintptr_t) {
                                               if (++second == 2) Platform::Ui::postQuitMessage(0);
                                           }),
              id);
    const std::uintptr_t guard = guardTimer(3000);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    Platform::Ui::killThreadTimer(id);
    Platform::Ui::killThreadTimer(guard);
    // A new timer never reuses an id.
    const std::uintptr_t next = Platform::Ui::setThreadTimer(0, 1000, [](std::uintptr_t) {});
    EXPECT_NE(next, id);
    EXPECT_NE(next, guard);
    // An unknown id starts a new timer under a new id.
    const std::uintptr_t unknown = Platform::Ui::setThreadTimer(next + 1000, 1000, [](std::uintptr_t) {});
    EXPECT_NE(unknown, next + 1000);
    Platform::Ui::killThreadTimer(next);
    Platform::Ui::killThreadTimer(unknown);
}

TEST_F(TimersAndWaitHandlesTest, SignalledHandlesRunTheirCallbacks) {
    const int timer = Platform::Os::createTimer();
    const int event = Platform::Os::createEvent();
    ASSERT_GE(timer, 0);
    ASSERT_GE(event, 0);
    int timerFired = 0;
    int eventFired = 0;
    // Waiting with a timeout of 0 only polls, so Timeout inside the callback shows that the signal
    // was consumed before the callback ran.
    ASSERT_TRUE(Platform::Ui::watchHandle(timer, [&] {
        // The loop took the timer's signal: it is not signalled any more.
        EXPECT_EQ(Platform::Os::waitTimer(timer, 0), Platform::Os::WaitResult::Timeout);
        if (++timerFired == 3) Platform::Ui::postQuitMessage(0);
    }));
    EXPECT_FALSE(Platform::Ui::watchHandle(timer, [] { ADD_FAILURE() << "a second registration replaced the first"; }));
    // The loop does not reset an event, so without the reset in this callback it could run again
    // and eventFired would pass 1.
    ASSERT_TRUE(Platform::Ui::watchHandle(event, [&] {
        ++eventFired;
        // An event stays signalled until someone resets it.
        Platform::Os::resetEvent(event);
    }));
    // The timer is armed only once, yet three firings are needed to end the loop, so it has to
    // repeat.
    ASSERT_TRUE(Platform::Os::setTimer(timer, 10, 10));
    std::thread signaller([event] { Platform::Os::setEvent(event); });
    const std::uintptr_t guard = guardTimer(3000);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    signaller.join();
    EXPECT_EQ(timerFired, 3);
    EXPECT_EQ(eventFired, 1);
    Platform::Ui::killThreadTimer(guard);
    // Handles are unwatched before they are closed, so that the loop does not wait on a closed
    // handle.
    Platform::Ui::unwatchHandle(timer);
    Platform::Ui::unwatchHandle(event);
    EXPECT_FALSE(Platform::Ui::isWatched(timer));
    Platform::Os::cancelTimer(timer);
    Platform::Ui::processPendingMessages();
    Platform::Os::closeHandle(timer);
    Platform::Os::closeHandle(event);
}

TEST_F(TimersAndWaitHandlesTest, CallbackMayUnwatchItsOwnHandleAndWatchAnother) {
    const int first = Platform::Os::createEvent();
    const int second = Platform::Os::createEvent();
    std::vector<int> order;
    ASSERT_TRUE(Platform::Ui::watchHandle(first, [&] {
        Platform::Ui::unwatchHandle(first);
        // Still runs to its end, on its own copy.
        order.push_back(1);
        // Registers a handle while another handle's callback is still running; the event is set
        // only afterwards, and the same loop run must pick it up.
        Platform::Ui::watchHandle(second, [&] {
            order.push_back(2);
            Platform::Ui::unwatchHandle(second);
            Platform::Ui::postQuitMessage(0);
        });
        Platform::Os::setEvent(second);
    }));
    Platform::Os::setEvent(first);
    const std::uintptr_t guard = guardTimer(3000);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    Platform::Ui::killThreadTimer(guard);
    // first stays signalled, but it is no longer watched.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(order.size(), 2u);
    Platform::Os::closeHandle(first);
    Platform::Os::closeHandle(second);
}

TEST_F(TimersAndWaitHandlesTest, WaitCallbackExceptionLeavesTheLoop) {
    const int event = Platform::Os::createEvent();
    ASSERT_TRUE(Platform::Ui::watchHandle(event, [&] {
        // Must come before the throw, which leaves the callback at once; otherwise the event would
        // stay signalled.
        Platform::Os::resetEvent(event);
        throw std::runtime_error("callback failed");
    }));
    Platform::Os::setEvent(event);
    const std::uintptr_t guard = guardTimer(3000);
    // The exception ends the loop without any quit message, so the guard and the watch still have
    // to be removed by hand below.
    EXPECT_THROW(Platform::Ui::runMessageLoop(), std::runtime_error);
    Platform::Ui::killThreadTimer(guard);
    Platform::Ui::unwatchHandle(event);
    Platform::Ui::processPendingMessages();
    Platform::Os::closeHandle(event);
}

TEST(ThreadTimerOffMainThread, FailsWithoutTouchingTheTimers) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    // Starts at 1 so that the 0 checked below can only come from the failed call. The join makes
    // it fine to read id here.
    std::uintptr_t id = 1;
    std::thread([&] { id = Platform::Ui::setThreadTimer(0, 10, [](std::uintptr_t) {}); }).join();
    EXPECT_EQ(id, 0u);
}

}  // namespace
