#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ThreadTimer.h"
#include "support/LogCapture.h"
#include "system/Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        guard = Platform::Ui::setThreadTimer(0, 3000, [](std::uintptr_t) { Platform::Ui::postQuitMessage(-1); });
    }
    void TearDown() override { Platform::Ui::killThreadTimer(guard); }
    std::uintptr_t guard = 0;
};

TEST_F(TimerTest, TicksWhileTheLoopRuns) {
    System::Timer timer;
    int ticks = 0;
    timer.set(20, [&] {
        if (++ticks == 3) Platform::Ui::postQuitMessage(0);
    });
    EXPECT_NE(timer.id(), 0u);
    const auto start = Clock::now();
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
}

// While the main thread is busy the timer does not fire, and the periods it missed meanwhile do not come
// as a burst afterwards: the tick after the busy one waits its interval again.
TEST_F(TimerTest, PeriodsMissedWhileBusyDoNotQueueUp) {
    System::Timer timer;
    std::vector<Clock::time_point> ticks;
    timer.set(30, [&] {
        ticks.push_back(Clock::now());
        if (ticks.size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (ticks.size() == 3) Platform::Ui::postQuitMessage(0);
    });
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    ASSERT_EQ(ticks.size(), 3u);
    // Ten periods passed during the busy tick; a queue of them would fire back to back.
    EXPECT_GE(ticks[2] - ticks[1], std::chrono::milliseconds(20));
    EXPECT_GE(ticks[1] - ticks[0], std::chrono::milliseconds(300));
}

TEST_F(TimerTest, SettingAgainKeepsTheIdAndOnlyTheNewCallbackRuns) {
    System::Timer timer;
    int first = 0;
    int second = 0;
    timer.set(60000, [&] { ++first; });
    const std::uintptr_t id = timer.id();
    timer.set(15, [&] {
        if (++second == 2) Platform::Ui::postQuitMessage(0);
    });
    EXPECT_EQ(timer.id(), id);
    EXPECT_EQ(System::Timer::callbacks().count(id), 1u);
    const auto start = Clock::now();
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    // Far below the first interval, however busy the machine: the second interval applies.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20)) << "the second interval applies";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(TimerTest, ClearStopsAndTheNextSetGetsANewId) {
    const std::size_t before = System::Timer::callbacks().size();
    System::Timer timer;
    timer.clear();  // stopped: nothing
    EXPECT_EQ(timer.id(), 0u);
    int ticks = 0;
    timer.set(10, [&] { ++ticks; });
    const std::uintptr_t id = timer.id();
    timer.clear();
    EXPECT_EQ(timer.id(), 0u);
    EXPECT_EQ(System::Timer::callbacks().size(), before);
    // A tick of the cleared timer that was still queued calls nothing.
    System::Timer::timerProc(id);
    EXPECT_EQ(ticks, 0);
    timer.set(10, [&] { ++ticks; });
    EXPECT_NE(timer.id(), id);
    System::Timer::timerProc(timer.id());
    EXPECT_EQ(ticks, 1);
}

// Intervals are held between the desktop's limits: 0 fires no faster than every 10 ms (no busy loop), and
// the largest values (a negative count passed on as unsigned) wait rather than fire at once or fail.
TEST_F(TimerTest, IntervalsOutsideTheLimitsAreHeldAtThem) {
    System::Timer zero;
    int ticks = 0;
    zero.set(0, [&] {
        if (++ticks == 3) Platform::Ui::postQuitMessage(0);
    });
    const auto start = Clock::now();
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
    zero.clear();

    for (const std::uint32_t milliseconds : {0x80000000u, 0xFFFFFFFFu}) {
        System::Timer longest;
        bool fired = false;
        longest.set(milliseconds, [&] { fired = true; });
        EXPECT_NE(longest.id(), 0u) << milliseconds;
        System::Timer end;
        end.set(50, [] { Platform::Ui::postQuitMessage(0); });
        EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
        EXPECT_FALSE(fired) << milliseconds;
    }
}

// A callback's exception leaves the message loop (the program's abnormal exit); the timer stays set.
TEST_F(TimerTest, CallbackExceptionLeavesTheLoop) {
    System::Timer timer;
    timer.set(10, [] { throw std::runtime_error("tick failed"); });
    try {
        Platform::Ui::runMessageLoop();
        ADD_FAILURE() << "the loop ended without the exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "tick failed");
    }
    EXPECT_NE(timer.id(), 0u);
    EXPECT_NO_THROW(timer.clear());
}

TEST_F(TimerTest, CallbackMayClearItsOwnTimerAndTheDestructorClears) {
    std::uintptr_t id = 0;
    {
        System::Timer timer;
        int ticks = 0;
        timer.set(10, [&] {
            ++ticks;
            timer.clear();
            Platform::Ui::postQuitMessage(0);
        });
        Platform::Ui::runMessageLoop();
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(timer.id(), 0u);
        timer.set(1000, [] {});
        id = timer.id();
    }
    EXPECT_EQ(System::Timer::callbacks().count(id), 0u);
    EXPECT_FALSE(Platform::Ui::killThreadTimer(id)) << "the destructor stopped it";
}

// Timers belong to the main thread: from another thread set and clear throw with the failed call and the
// place, and leave the timer, its id and its callback as they were.
TEST_F(TimerTest, FailuresOffTheMainThreadThrowAndChangeNothing) {
    System::Timer timer;
    int ticks = 0;
    timer.set(10, [&] {
        if (++ticks == 1) Platform::Ui::postQuitMessage(0);
    });
    const std::uintptr_t id = timer.id();
    const std::size_t entries = System::Timer::callbacks().size();
    std::string setError;
    std::string clearError;
    {
        ::Test::LogCapture log;
        std::thread([&] {
            try {
                timer.set(20, [] {});
            } catch (const std::exception& e) {
                setError = e.what();
            }
            try {
                timer.clear();
            } catch (const std::exception& e) {
                clearError = e.what();
            }
        }).join();
        EXPECT_EQ(log.count("ERROR"), 2u);
    }
    EXPECT_EQ(setError.rfind("SetTimer() failed.", 0), 0u) << setError;
    EXPECT_NE(setError.find("[Place]\nSystem::Timer::set()"), std::string::npos) << setError;
    EXPECT_EQ(clearError.rfind("KillTimer() failed.", 0), 0u) << clearError;
    EXPECT_NE(clearError.find("[Place]\nSystem::Timer::clear()"), std::string::npos) << clearError;
    EXPECT_EQ(timer.id(), id);
    EXPECT_EQ(System::Timer::callbacks().size(), entries);
    // Still running with its first callback.
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
