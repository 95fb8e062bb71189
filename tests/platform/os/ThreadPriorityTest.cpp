#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/os/ThreadPriority.h"

namespace {

TEST(ThreadPriority, PriorityNumbersMapOntoNiceValues) {
    const std::pair<int, int> table[] = {{-15, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {15, -20}};
    for (auto [priority, nice] : table) EXPECT_EQ(Platform::Os::niceOfPriority(priority), nice) << priority;
    for (int outside : {-16, -3, 3, 14, 16, 0x10000}) EXPECT_FALSE(Platform::Os::niceOfPriority(outside)) << outside;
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
    EXPECT_EQ(workerNice, 10);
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
            EXPECT_EQ(Platform::Os::currentThreadNice(), -5);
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
    EXPECT_EQ(inherited, 10);
    if (!done) GTEST_SKIP() << "no right to raise a thread's priority (errno " << errno << ")";
    EXPECT_EQ(reset, normal);
}

}  // namespace
