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

}  // namespace
