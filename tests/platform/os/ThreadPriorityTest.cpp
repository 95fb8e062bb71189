#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/ThreadPriority.h"
#include "support/TestCopy.h"

namespace {

// The levels between idle and time-critical lie around the program's normal nice value, held within the
// nice range; idle and time-critical are the range's ends.
TEST(ThreadPriority, PriorityNumbersMapOntoNiceValuesAroundTheNormalOne) {
    struct Case {
        int priority;
        int normal;
        int nice;
    };
    const Case table[] = {
        {-15, 0, 19}, {-2, 0, 10},  {-1, 0, 5},    {0, 0, 0},     {1, 0, -5},     {2, 0, -10}, {15, 0, -20},
        {-15, 5, 19}, {-2, 5, 15},  {-1, 5, 10},   {0, 5, 5},     {1, 5, 0},      {2, 5, -5},  {15, 5, -20},
        {-2, 12, 19}, {-1, 17, 19}, {2, -15, -20}, {1, -18, -20}, {-15, -20, 19}, {0, 19, 19},
    };
    for (const Case& c : table)
        EXPECT_EQ(Platform::Os::niceOfPriority(c.priority, c.normal), c.nice) << c.priority << " from " << c.normal;
    for (int outside : {-16, -3, 3, 14, 16, 0x10000}) EXPECT_FALSE(Platform::Os::niceOfPriority(outside, 0)) << outside;
}

// A program started with a raised nice value (a niced start) still lowers its threads below its normal
// priority. The check runs in a copy of this test program started that way.
TEST(ThreadPriority, LoweringIsRelativeToTheNiceValueTheProgramStartedWith) {
    constexpr const char* kChild = "MOBRIX_NICED_PRIORITY_CHILD";
    if (std::getenv(kChild)) {
        const int normal = Platform::Os::normalNice();
        EXPECT_EQ(Platform::Os::currentThreadNice(), normal);
        for (const std::pair<int, int>& level : {std::pair{-1, 5}, std::pair{-2, 10}}) {
            std::thread([&] {
                const auto [priority, step] = level;
                EXPECT_TRUE(Platform::Os::setCurrentThreadPriority(priority)) << priority << " errno " << errno;
                EXPECT_EQ(Platform::Os::currentThreadNice(), std::min(normal + step, 19)) << priority;
            }).join();
        }
        return;
    }
    const int start = Platform::Os::currentThreadNice() + 4;
    if (start > 19 - 5) GTEST_SKIP() << "already niced too far to tell the levels apart";
    const int status = ::Test::runTestInCopy("ThreadPriority.LoweringIsRelativeToTheNiceValueTheProgramStartedWith",
                                             kChild, [start] { return ::setpriority(PRIO_PROCESS, 0, start) == 0; });
    EXPECT_EQ(status, 0) << "the niced copy found its threads at the wrong levels";
}

TEST(ThreadPriority, ChangesOnlyTheCallingThread) {
    const int mainNice = Platform::Os::currentThreadNice();
    int workerNice = 0;
    bool set = false;
    std::thread([&] {
        // Lowering a thread's priority is always permitted.
        set = Platform::Os::setCurrentThreadPriority(-2);
        workerNice = Platform::Os::currentThreadNice();
    }).join();
    ASSERT_TRUE(set);
    EXPECT_EQ(workerNice, std::min(Platform::Os::normalNice() + 10, 19));
    EXPECT_EQ(Platform::Os::currentThreadNice(), mainNice);
}

TEST(ThreadPriority, RejectsNumbersOutsideTheList) {
    std::thread([] {
        const int before = Platform::Os::currentThreadNice();
        errno = 0;
        EXPECT_FALSE(Platform::Os::setCurrentThreadPriority(7));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(Platform::Os::currentThreadNice(), before);
    }).join();
}

TEST(ThreadPriority, RaisingNeedsThePermissionOrSucceeds) {
    std::thread([] {
        const int before = Platform::Os::currentThreadNice();
        errno = 0;
        const bool raised = Platform::Os::setCurrentThreadPriority(1);
        if (raised) {
            EXPECT_EQ(Platform::Os::currentThreadNice(), std::max(Platform::Os::normalNice() - 5, -20));
        } else {
            EXPECT_TRUE(errno == EPERM || errno == EACCES) << errno;
            EXPECT_EQ(Platform::Os::currentThreadNice(), before);
        }
    }).join();
}

// A thread made by a thread of lowered priority takes that over; reset puts it back at the priority the
// program started with (the test's main thread has kept it).
TEST(ThreadPriority, ResetGoesBackToTheProgramsNormalPriority) {
    const int normal = Platform::Os::currentThreadNice();
    int inherited = 0;
    int reset = 0;
    bool done = false;
    std::thread([&] {
        ASSERT_TRUE(Platform::Os::setCurrentThreadPriority(-2));
        std::thread([&] {
            inherited = Platform::Os::currentThreadNice();
            done = Platform::Os::resetCurrentThreadPriority();
            reset = Platform::Os::currentThreadNice();
        }).join();
    }).join();
    EXPECT_EQ(inherited, std::min(normal + 10, 19));
    if (!done) GTEST_SKIP() << "no right to raise a thread's priority (errno " << errno << ")";
    EXPECT_EQ(reset, normal);
}

}  // namespace
