// A termination signal during an export, on a program of its own: the probe runs the program's services
// with a long AVI export, and the test sends it SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildExit.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ExportTerminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe = fs::canonical("/proc/self/exe").parent_path() / "mobrix_export_probe";
        ASSERT_TRUE(fs::exists(probe)) << probe;
        fs::create_directories(work() / "data");
        fs::create_directories(folder.path() / "run");
        fs::permissions(folder.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        // INFO lines reach the log file.
        folder.write("work/data/mobrix2.ini", "[Logger]\r\nFileLogLevel=2\r\n");
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    fs::path work() const { return folder.path() / "work"; }

    void start() {
        std::vector<std::string> variables = {"HOME=" + folder.path().string(),
                                              "XDG_RUNTIME_DIR=" + (folder.path() / "run").string(),
                                              "QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
        for (const char* name : {"PATH", "MOBRIX_APP_DIR"})
            if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            if (text.rfind("ASAN_", 0) == 0 || text.rfind("UBSAN_", 0) == 0 || text.rfind("LSAN_", 0) == 0)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string path = probe.string();
        std::string argument = work().string();
        char* argv[] = {path.data(), argument.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = (folder.path() / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    bool waitForFile(const fs::path& file, std::chrono::seconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(file)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // True once the program has its own handler for the signal (SigCgt of /proc/<pid>/status).
    bool waitUntilCaught(int signal, std::chrono::seconds timeout) const {
        const auto until = std::chrono::steady_clock::now() + timeout;
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        while (std::chrono::steady_clock::now() < until) {
            const std::string text = ::Test::TempDir::read(status);
            const std::size_t at = text.find("SigCgt:");
            if (at != std::string::npos && (std::strtoull(text.c_str() + at + 7, nullptr, 16) & (1ull << (signal - 1))))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::optional<int> waitForExit(std::chrono::seconds timeout) { return ::Test::waitForChildExit(pid, timeout); }

    std::vector<fs::path> filesIn(const fs::path& dir, const std::string& prefix) const {
        std::vector<fs::path> found;
        if (!fs::exists(dir)) return found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        return found;
    }

    ::Test::TempDir folder;
    fs::path probe;
    pid_t pid = -1;
};

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The signal passes the export's input lock: the export is cancelled without a question, the program waits
// for it, writes the modified project as a backup and ends with status 0; the AVI holds what was written.
TEST_F(ExportTerminationTest, SigtermDuringAnExportCancelsItBacksUpAndEndsWithZero) {
    start();
    ASSERT_TRUE(waitForFile(work() / "started", 60s)) << ::Test::TempDir::read(folder.path() / "stderr.txt");
    ASSERT_TRUE(waitUntilCaught(SIGTERM, 30s));
    // Some frames are written before the signal.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitForExit(60s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(folder.path() / "stderr.txt");

    const std::vector<fs::path> backups = filesIn(work() / "data" / "Backup", "AutoBackup_");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_GT(fs::file_size(backups[0]), 0u);

    const std::vector<fs::path> logs = filesIn(work() / "data" / "Log", "");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ::Test::TempDir::read(logs[0]);
    EXPECT_EQ(log.find("ファイル出力を中断"), std::string::npos) << "no question was asked:\n" << log;
    const std::size_t cancel = log.find("export file cancel");
    const std::size_t backup = log.find("termination signal: modified project backup : ");
    ASSERT_NE(cancel, std::string::npos) << log;
    ASSERT_NE(backup, std::string::npos) << log;
    EXPECT_LT(cancel, backup) << "the backup follows the end of the export";
    EXPECT_EQ(log.find("export file complete"), std::string::npos);

    // The cancelled AVI is complete: its RIFF size is the file's, its header counts the frames written.
    const std::string avi = ::Test::TempDir::read(work() / "out.avi");
    ASSERT_GT(avi.size(), 2048u);
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(avi, 4) + 8, avi.size());
    EXPECT_GT(u32(avi, 32 + 16), 0u) << "frames written";
    EXPECT_LT(u32(avi, 32 + 16), 200001u);
    EXPECT_NE(avi.find("idx1"), std::string::npos);
}

}  // namespace
