// A script control that loops for ever, on a program of its own (the probe): the frame still arrives once
// the time limit ends the run, and a termination signal or 終了 ends the program while the script runs.

#include <gtest/gtest.h>

#include "ProbeProcess.h"

namespace {

using namespace ProbeTest;

TEST(ScriptLoopTerminationTest, TheFrameArrivesAndTheProgramEndsWhileAScriptLoops) {
    struct Case {
        const char* mode;
        bool signal;
    };
    for (const Case& c : {Case{"limit", true}, Case{"signal", true}, Case{"exit", false}}) {
        ProbeProcess probe("mobrix_script_loop_probe");
        ASSERT_TRUE(fs::exists(probe.probe)) << probe.probe;
        ASSERT_TRUE(probe.start({c.mode})) << c.mode;
        ASSERT_TRUE(probe.waitForFile(probe.work() / "started", 60s)) << c.mode << "\n" << probe.errors();
        if (std::string(c.mode) == "limit") {
            // The run stops at its one-second limit and the frame is drawn without the object.
            EXPECT_TRUE(probe.waitForFile(probe.work() / "drawn", 30s)) << probe.errors();
        } else {
            // The limit of 60 seconds is far off: only the end of the program stops the script.
            std::this_thread::sleep_for(500ms);
            EXPECT_FALSE(fs::exists(probe.work() / "drawn"));
        }
        if (c.signal) {
            ASSERT_TRUE(probe.waitUntilCaught(SIGTERM, 30s));
            ASSERT_EQ(kill(probe.pid, SIGTERM), 0);
        }
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> status = probe.waitForExit(30s);
        ASSERT_TRUE(status) << c.mode << ": the program did not end";
        EXPECT_EQ(*status, 0) << c.mode << "\n" << probe.errors();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << c.mode;
        const std::vector<fs::path> logs = probe.filesIn(probe.work() / "data" / "Log", "");
        ASSERT_EQ(logs.size(), 1u) << c.mode;
        const std::string log = ::Test::TempDir::read(logs[0]);
        const char* expected =
            std::string(c.mode) == "limit" ? "script run time limit exceeded." : "script run aborted.";
        EXPECT_NE(log.find(expected), std::string::npos) << c.mode << "\n" << log;
    }
}

}  // namespace
