// Plug-ins call their log and config handles from threads of their own: the lines and the values must
// come through intact while other threads do the same.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin/PluginHandleList.h"
#include "plugin/PluginText.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

// Four threads share one config handle and one log handle for 200 rounds apiece. Mismatches go
// into an atomic counter that is checked once the threads are done, so a failure shows up as one
// number.
TEST(PluginHandleConcurrency, HandlesServeSeveralThreadsAtOnce) {
    ::Test::TempDir dir;
    ::Test::makeProgramFolder(dir.path());
    // The List entry has two colours, so index 1 gives the second one, 0x00ff00, and index -1 asks
    // for the count, 2.
    dir.write("data/style.conf", "[Font]\r\nTitle=20,Serif Name\r\n[Color]\r\nList=ff0000,00ff00\r\n");
    ::Test::LogCapture capture;
    {
        System::Singleton<Setting::SettingService> settings;
        System::Singleton<Plugin::ConfigHandleList> configs;
        System::Singleton<Plugin::LogHandleList> logs;
        CONFIG_HANDLE* config = configs.instance()->make(L"threads.mbx2");
        LOG_HANDLE* log = logs.instance()->make(L"threads.mbx2");
        constexpr int kThreads = 4;
        constexpr int kRounds = 200;
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    if (config->get_color_code_index(config, "List", 1) != 0x00ff00) ++wrong;
                    if (config->get_color_code_index(config, "List", -1) != 2) ++wrong;
                    const FONT_INFO* font = config->get_font_info(config, "Title");
                    // The returned font has to be the struct inside the shared handle, so every
                    // thread gets the same address while the others are asking for it too.
                    if (font != &config->font) ++wrong;
                    log->info(log, u"tick");
                }
            });
        }
        // Joining comes before the reads of the counter and the font name, and before the block's
        // end destroys the singletons the threads are using.
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(Plugin::fromUtf16(config->font.name), L"Serif Name");
    }
    std::size_t ticks = 0;
    for (const ::Test::LogEntry& entry : capture.ofType("INFO"))
        if (entry.message == "tick" && entry.place == "Plugin::threads.mbx2") ++ticks;
    // The thread and round constants ended with the inner block, so this product must be changed
    // along with them.
    EXPECT_EQ(ticks, static_cast<std::size_t>(4 * 200));
    System::FileName::clearVariableList();
}

}  // namespace
