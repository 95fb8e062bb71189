#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/Utf8.h"

namespace {

// Several threads log at once while the log window polls: every sink gets every line whole, each thread's
// lines in its own order, and the view list and the file agree on the order.
TEST(LoggerConcurrency, LinesFromManyThreadsArriveWholeAndInOrder) {
    ::Test::InstallFolder folder;
    System::Config::DocumentReference document;
    document.get().findOrAddValue("Logger", "FileLogLevel").text = "2";
    document.get().findOrAddValue("Logger", "MaxViewLine").text = "-1";
    System::Log::Logger logger;

    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    std::atomic<bool> done{false};
    std::thread window([&] {
        std::uint32_t seen = 0;
        while (!done.load()) {
            const std::uint32_t count = logger.lineCount.load();
            if (count != seen) {
                std::lock_guard lock(logger.mutex);
                EXPECT_LE(logger.viewLines.size() + 1, static_cast<std::size_t>(logger.lineCount.load()));
                seen = count;
            }
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) System::Log::info("Worker", "thread %d line %d", t, i);
        });
    }
    for (std::thread& writer : writers) writer.join();
    done.store(true);
    window.join();

    ASSERT_EQ(logger.viewLines.size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(logger.lineCount.load(), static_cast<std::uint32_t>(kThreads * kLines + 1));

    std::istringstream file(::Test::TempDir::read(System::wideToUtf8(logger.filePath())));
    std::string line;
    std::vector<std::string> fileLines;
    std::map<int, int> next;
    while (std::getline(file, line)) {
        int thread = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(line.c_str() + 17, "[INFO] [Worker] thread %d line %d", &thread, &index), 2) << line;
        EXPECT_EQ(index, next[thread]++) << line;
        fileLines.push_back(line);
    }
    ASSERT_EQ(fileLines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The view list holds the same lines, newest first.
    for (std::size_t i = 0; i < fileLines.size(); ++i)
        EXPECT_EQ(logger.viewLines[fileLines.size() - 1 - i].text, fileLines[i]);
}

// A handler replaced while another thread is inside it: the replacement returns only once that line is
// done, so the old handler's owner may go right after. A handler that replaces itself from inside does not
// wait for itself.
TEST(LogHandlerConcurrency, ReplacingWaitsForTheLineInsideTheOldHandler) {
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> oldDone{false};
    System::Log::setHandler([&](const System::Log::Type&, const char*, const char*) {
        entered.set_value();
        released.wait();
        oldDone.store(true);
    });
    std::thread worker([] { System::Log::info("Worker", "slow line"); });
    entered.get_future().wait();
    std::atomic<bool> doneAtReturn{false};
    std::atomic<bool> returned{false};
    std::thread replacer([&] {
        System::Log::setHandler(System::Log::defaultHandler);
        doneAtReturn.store(oldDone.load());
        returned.store(true);
    });
    // Time for a replacement that does not wait to return while the line is still inside the old handler.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned.load());
    release.set_value();
    replacer.join();
    worker.join();
    EXPECT_TRUE(doneAtReturn.load());

    std::atomic<int> calls{0};
    System::Log::setHandler([&](const System::Log::Type&, const char*, const char*) {
        ++calls;
        System::Log::setHandler([&](const System::Log::Type&, const char*, const char*) { calls += 10; });
    });
    System::Log::info("Main", "replaces its own handler");
    System::Log::info("Main", "goes to the new one");
    System::Log::setHandler(System::Log::defaultHandler);
    EXPECT_EQ(calls.load(), 11);
}

}  // namespace
