#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "platform/os/ThreadPriority.h"
#include "support/LogCapture.h"
#include "support/TestCopy.h"
#include "system/Process.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/WorkerThread.h"

namespace {

// Each case runs on a thread of its own, so the test thread keeps its priority.
int niceAfterSetting(const char* key) {
    int nice = 0;
    std::thread([&] {
        System::Process::SetThreadPriority(key);
        nice = Platform::Os::currentThreadNice();
    }).join();
    return nice;
}

class ProcessTest : public ::testing::Test {
protected:
    void start(const std::string& config) {
        folder.writeInstall("system.conf", "[Config]\n" + config);
        // The keys a settings service cannot start without.
        folder.writeInstall("style.conf",
                            "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n");
        System::Process::forgetThreadPriorities();
        settings.emplace();
    }
    void TearDown() override {
        settings.reset();
        System::Process::forgetThreadPriorities();
    }

    ::Test::InstallFolder folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
};

TEST_F(ProcessTest, KeysSetTheirThreadsPriority) {
    start("MainThreadPriority=-1\nWorkerThreadPriority=-2\n");
    int base = 0;
    std::thread([&] { base = Platform::Os::currentThreadNice(); }).join();
    EXPECT_EQ(niceAfterSetting("WorkerThreadPriority"), std::min(base + 10, 19));
    EXPECT_EQ(niceAfterSetting("MainThreadPriority"), std::min(base + 5, 19));
    EXPECT_EQ(niceAfterSetting("NoSuchKey"), base);
}

TEST_F(ProcessTest, ZeroEmptyOrInvalidValuesLeaveThePriority) {
    start("MainThreadPriority=abc\nWorkerThreadPriority=\nOther=0\nOdd=7\n");
    int base = 0;
    std::thread([&] { base = Platform::Os::currentThreadNice(); }).join();
    ::Test::LogCapture log;
    for (const char* key : {"MainThreadPriority", "WorkerThreadPriority", "Other", "Odd"})
        EXPECT_EQ(niceAfterSetting(key), base) << key;
    // The invalid text and the refused number are logged, nothing else happens.
    EXPECT_EQ(log.count("ERROR"), 2u);
}

TEST_F(ProcessTest, WorkersReadTheValuesTheFirstCallFound) {
    start("WorkerThreadPriority=-1\n");
    System::Process::SetThreadPriority("MainThreadPriority");  // the main thread's call, 0: unchanged
    // A later change of the document is not seen by workers.
    System::Singleton<Setting::SettingService>::instance()->system.config.findOrAddValue("WorkerThreadPriority").text =
        "-2";
    EXPECT_EQ(niceAfterSetting("WorkerThreadPriority"), std::min(Platform::Os::normalNice() + 5, 19));
}

// The main thread's call comes before there is a log; a worker value that is no number is still logged,
// by each worker that reads it, naming the key.
TEST_F(ProcessTest, AWorkerValueThatIsNoNumberIsLoggedByEachWorker) {
    start("WorkerThreadPriority=high\n");
    System::Process::SetThreadPriority("MainThreadPriority");
    int base = 0;
    std::thread([&] { base = Platform::Os::currentThreadNice(); }).join();
    ::Test::LogCapture log;
    EXPECT_EQ(niceAfterSetting("WorkerThreadPriority"), base);
    EXPECT_EQ(niceAfterSetting("WorkerThreadPriority"), base);
    const std::vector<::Test::LogEntry> errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    for (const ::Test::LogEntry& error : errors) {
        EXPECT_NE(error.message.find("ini file parameter invalid format(int)."), std::string::npos) << error.message;
        EXPECT_NE(error.message.find("key=WorkerThreadPriority"), std::string::npos) << error.message;
    }
}

// Gives up the calling thread's right to raise priorities (threads it makes later have none either): the
// test then runs as an ordinary user would, whoever runs it.
bool dropRightToRaisePriorities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    data[CAP_SYS_NICE / 32].effective &= ~bit;
    data[CAP_SYS_NICE / 32].permitted &= ~bit;
    data[CAP_SYS_NICE / 32].inheritable &= ~bit;
    if (::syscall(SYS_capset, &header, data) != 0) return false;
    // The resource limit may still allow raising a little; a check shows whether the right is gone.
    bool refused = false;
    std::thread([&] {
        refused = Platform::Os::setCurrentThreadPriority(-1) && !Platform::Os::resetCurrentThreadPriority();
    }).join();
    return refused;
}

// A user without the right to raise priorities who lowers the main thread still gets workers at normal
// priority: a worker is not made at the main thread's lowered one, which it could not leave. The check
// runs in a copy of this test program that gives up the rights first.
TEST_F(ProcessTest, WorkersStartAtNormalPriorityBelowALoweredMainThread) {
    constexpr const char* kChild = "MOBRIX_UNPRIVILEGED_WORKER_CHILD";
    if (std::getenv(kChild)) {
        start("MainThreadPriority=-2\n");
        if (!dropRightToRaisePriorities()) std::_Exit(3);
        const int normal = Platform::Os::normalNice();
        // The entry function's call, on the process's main thread.
        System::Process::SetThreadPriority("MainThreadPriority");
        EXPECT_EQ(Platform::Os::currentThreadNice(), std::min(normal + 10, 19));
        std::promise<int> workerNice;
        {
            Worker::WorkerThread worker("PriorityProbe");
            worker.post(0, [&] { workerNice.set_value(Platform::Os::currentThreadNice()); });
            EXPECT_EQ(workerNice.get_future().get(), normal);
            worker.stop();
        }
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    if (Platform::Os::normalNice() > 19 - 10) GTEST_SKIP() << "already niced too far to tell the levels apart";
    const int status = ::Test::runTestInCopy("ProcessTest.WorkersStartAtNormalPriorityBelowALoweredMainThread", kChild);
    EXPECT_EQ(status, 0) << "the worker was not at the program's normal priority";
}

}  // namespace
