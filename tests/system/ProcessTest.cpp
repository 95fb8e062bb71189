#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "platform/os/ThreadPriority.h"
#include "support/LogCapture.h"
#include "system/Process.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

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

}  // namespace
