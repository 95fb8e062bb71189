// What a crash costs, on programs of their own: the probe edits, writes its automatic backup and is killed
// with SIGKILL; the next start asks whether to restore the project and, on OK, opens the backup.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ProbeProcess.h"
#include "support/TempDir.h"

namespace {

using namespace ProbeTest;

const char* const kQuestion = "前回アプリケーションが正常に終了しませんでした\\n\\nプロジェクトを復元しますか？";

// What a start saw, without the warnings of the software GPU that every start of the services shows.
std::string withoutGpuWarnings(const std::string& seen) {
    std::string kept;
    std::size_t at = 0;
    while (at < seen.size()) {
        const std::size_t end = std::min(seen.find('\n', at), seen.size());
        const std::string line = seen.substr(at, end - at);
        if (line.rfind("box=", 0) != 0 || line.find("前回") != std::string::npos) kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

class CrashRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(first.probe)) << first.probe;
        // A backup is due at the first tick of the timer, which the probe gives at once.
        first.folder.write("work/data/mobrix2.ini",
                           "[Logger]\r\nFileLogLevel=2\r\n[Edit]\r\nAutoBackupInterval=1\r\nEditResume=0\r\n");
    }

    fs::path data() const { return first.work() / "data"; }
    std::vector<fs::path> runMarks() const { return first.filesIn(data(), "running."); }

    // A probe on the shared work folder that edits and backs up; returns its run mark.
    fs::path startEditing(ProbeProcess& probe) {
        fs::remove(first.work() / "edited");
        if (&probe != &first) probe.shareWorkOf(first);
        EXPECT_TRUE(probe.start({"edit"}));
        EXPECT_TRUE(probe.waitForFile(first.work() / "edited", 60s)) << probe.errors();
        std::string mark = ::Test::TempDir::read(first.work() / "edited");
        while (!mark.empty() && mark.back() == '\n') mark.pop_back();
        return mark;
    }
    static void killHard(ProbeProcess& probe) {
        ASSERT_EQ(kill(probe.pid, SIGKILL), 0);
        const std::optional<int> status = probe.waitForExit(60s);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 128 + SIGKILL);
    }
    // Starts a probe that answers the start's question, and ends it in order; what it saw at the start.
    std::string startAnswering(const char* answer) {
        ProbeProcess probe("mobrix_crash_probe");
        probe.shareWorkOf(first);
        fs::remove(first.work() / "started");
        EXPECT_TRUE(probe.start({answer}));
        EXPECT_TRUE(probe.waitForFile(first.work() / "started", 60s)) << probe.errors();
        const std::string seen = withoutGpuWarnings(::Test::TempDir::read(first.work() / "started"));
        endInOrder(probe);
        return seen;
    }
    static void endInOrder(ProbeProcess& probe) {
        EXPECT_TRUE(probe.waitUntilCaught(SIGTERM, 30s));
        EXPECT_EQ(kill(probe.pid, SIGTERM), 0);
        const std::optional<int> status = probe.waitForExit(60s);
        ASSERT_TRUE(status) << "the program did not end after SIGTERM";
        EXPECT_EQ(*status, 0) << probe.errors();
    }

    ProbeProcess first{"mobrix_crash_probe"};
};

TEST_F(CrashRecoveryTest, AKilledRunsBackupIsOfferedOnceAndOpenedOnOk) {
    const fs::path mark = startEditing(first);
    ASSERT_FALSE(mark.empty());
    EXPECT_TRUE(fs::exists(mark));
    ASSERT_EQ(first.filesIn(data() / "Backup", "AutoBackup_").size(), 1u);

    // While that run goes on, a second instance takes its mark for no crash and asks nothing.
    std::string seen = startAnswering("yes");
    EXPECT_EQ(seen, "objects=0\nmodified=0\n");
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_EQ(runMarks(), std::vector<fs::path>{mark}) << "the second instance's mark went with its orderly end";

    killHard(first);
    EXPECT_TRUE(fs::exists(mark)) << "a killed run leaves its mark";

    // Declined: the project stays new, and the question is not asked again.
    seen = startAnswering("no");
    EXPECT_EQ(seen, std::string("box=") + kQuestion + "\nobjects=0\nmodified=0\n");
    EXPECT_TRUE(runMarks().empty());
    EXPECT_FALSE(fs::exists(data() / "recover.mbp2"));
    EXPECT_EQ(startAnswering("yes"), "objects=0\nmodified=0\n");

    // Killed again after another edit and backup: OK opens the backup, with its edit, as unsaved work.
    ProbeProcess again("mobrix_crash_probe");
    startEditing(again);
    killHard(again);
    seen = startAnswering("yes");
    EXPECT_EQ(seen, std::string("box=") + kQuestion + "\nobjects=1\nmodified=1\n");
    EXPECT_TRUE(runMarks().empty());
    EXPECT_FALSE(fs::exists(data() / "recover.mbp2"));
}

TEST_F(CrashRecoveryTest, NothingIsOfferedWhenTheProjectWasSavedAfterItsBackup) {
    const fs::path mark = startEditing(first);
    killHard(first);
    // The run mark names the backup and the project's file of that time; a file saved later holds it all.
    const std::vector<fs::path> backups = first.filesIn(data() / "Backup", "AutoBackup_");
    ASSERT_EQ(backups.size(), 1u);
    const fs::path project = first.work() / "saved.mbp2";
    fs::copy_file(backups[0], project);
    first.folder.write(fs::relative(mark, first.folder.path()).string(),
                       "project=" + project.string() + "\nbackup=" + backups[0].string() + "\n");
    fs::last_write_time(project, fs::last_write_time(backups[0]) + std::chrono::seconds(5));
    EXPECT_EQ(startAnswering("yes"), "objects=0\nmodified=0\n");
    EXPECT_TRUE(runMarks().empty());
}

}  // namespace
