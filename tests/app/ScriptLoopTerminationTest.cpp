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

// A render task stuck for ever in native code, outside the script engine (holding the script lock), with
// the walk holding the model and waiting for it: the stop at the program's end, by a termination signal
// (a modified project) or by 終了, waits its bound, names the stuck thread (not the walk it let go) in one
// error line, and the process still ends with 0 after the backup and the settings, of the services kept
// for the stuck thread and of those released, are written.
TEST(ScriptLoopTerminationTest, AStuckRenderTaskEndsTheProgramAfterTheBoundedStop) {
    for (const char* mode : {"stuck", "stuck-exit"}) {
        const bool signal = std::string(mode) == "stuck";
        ProbeProcess probe("mobrix_script_loop_probe");
        ASSERT_TRUE(fs::exists(probe.probe)) << probe.probe;
        ASSERT_TRUE(probe.start({mode}));
        ASSERT_TRUE(probe.waitForFile(probe.work() / "started", 60s)) << mode << "\n" << probe.errors();
        if (signal) {
            ASSERT_TRUE(probe.waitUntilCaught(SIGTERM, 30s));
            ASSERT_EQ(kill(probe.pid, SIGTERM), 0);
        }
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> status = probe.waitForExit(30s);
        ASSERT_TRUE(status) << mode << ": the program did not end";
        EXPECT_EQ(*status, 0) << mode << "\n" << probe.errors();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 4s) << mode << ": the stop waited its bound";
        EXPECT_LT(took, 20s) << mode;

        const std::vector<fs::path> backups = probe.filesIn(probe.work() / "data" / "Backup", "AutoBackup_");
        ASSERT_EQ(backups.size(), signal ? 1u : 0u) << mode;
        if (signal) {
            EXPECT_GT(fs::file_size(backups[0]), 0u);
        }
        const fs::path ini = probe.work() / "data" / "mobrix2.ini";
        ASSERT_TRUE(fs::exists(ini)) << mode;
        const std::string settings = ::Test::TempDir::read(ini);
        EXPECT_NE(settings.find("RunTimeLimit=7\r\n"), std::string::npos) << mode << "\n" << settings;
        EXPECT_NE(settings.find("[Window.object.list]"), std::string::npos) << mode << "\n" << settings;
        const std::vector<fs::path> logs = probe.filesIn(probe.work() / "data" / "Log", "");
        ASSERT_EQ(logs.size(), 1u) << mode;
        const std::string log = ::Test::TempDir::read(logs[0]);
        const std::string line =
            "[ERROR] [App::stopPlayerAndRenderThreads] worker thread [RenderObjectWorkerVideo] did not end within 5 "
            "seconds";
        EXPECT_NE(log.find(line), std::string::npos) << mode << "\n" << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << mode << ": one error line:\n" << log;
    }
}

}  // namespace
