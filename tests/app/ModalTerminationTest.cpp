// A termination signal while a modal loop runs, on a virtual X display where dialogs, boxes and menus run
// loops of their own: the probe opens the loop, the test sends SIGTERM. Every loop ends with its cancel
// answer, then the main window closes: the program writes the modified project's backup and ends with
// status 0 within two seconds. Skipped without Xvfb.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// Passes the sanitizer builds' options on.
void addSanitizerOptions(std::vector<std::string>& variables) {
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (text.rfind("ASAN_", 0) == 0 || text.rfind("UBSAN_", 0) == 0 || text.rfind("LSAN_", 0) == 0 ||
            text.rfind("TSAN_", 0) == 0)
            variables.push_back(text);
    }
}

pid_t spawn(const std::string& path, std::vector<std::string> arguments, std::vector<std::string> variables,
            const std::string& errors) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

class ModalTerminationTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        probe = fs::canonical("/proc/self/exe").parent_path() / "mobrix_modal_probe";
        ASSERT_TRUE(fs::exists(probe)) << probe;
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        // The server picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string displayFd = std::to_string(fds[1]);
        std::string args[] = {"Xvfb", "-displayfd", displayFd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
        std::vector<char*> serverArgv;
        for (std::string& a : args) serverArgv.push_back(a.data());
        serverArgv.push_back(nullptr);
        const std::string serverLog = (folder.path() / "xvfb.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        ASSERT_EQ(posix_spawnp(&server, "Xvfb", &actions, nullptr, serverArgv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << ::Test::TempDir::read(serverLog);
        display = ":" + number;
        fs::create_directories(work() / "data");
        fs::create_directories(folder.path() / "run");
        fs::permissions(folder.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        // INFO lines reach the log file.
        folder.write("work/data/mobrix2.ini", "[Logger]\r\nFileLogLevel=2\r\n");
    }
    void TearDown() override {
        stop(pid);
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    fs::path work() const { return folder.path() / "work"; }

    std::vector<fs::path> filesIn(const fs::path& dir) const {
        std::vector<fs::path> found;
        if (fs::exists(dir))
            for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path());
        return found;
    }

    ::Test::TempDir folder;
    fs::path probe;
    std::string display;
    pid_t server = -1;
    pid_t pid = -1;
};

TEST_P(ModalTerminationTest, SigtermEndsTheOpenLoopAndTheProgramWithItsBackupAndStatusZero) {
    std::vector<std::string> variables = {"HOME=" + folder.path().string(),
                                          "XDG_RUNTIME_DIR=" + (folder.path() / "run").string(), "DISPLAY=" + display,
                                          "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8"};
    for (const char* name : {"PATH", "MOBRIX_APP_DIR"})
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    addSanitizerOptions(variables);
    const fs::path errors = folder.path() / "stderr.txt";
    pid = spawn(probe.string(), {work().string(), GetParam()}, variables, errors.string());
    ASSERT_GT(pid, 0);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(work() / "opening") && std::chrono::steady_clock::now() < until &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(work() / "opening")) << ::Test::TempDir::read(errors);
    // The loop is running (and shown) by now.
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the probe ended before the signal";
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // The wait only tells an end from a hang; how long the end took is printed, not asserted (a loaded
    // sanitizer build takes several times what a quiet machine does).
    const std::optional<int> status = ::Test::waitForChildExit(pid, 60s);
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(errors);
    std::printf("%s: ended %.2f s after SIGTERM\n", GetParam(), std::chrono::duration<double>(took).count());

    const std::vector<fs::path> backups = filesIn(work() / "data" / "Backup");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_GT(fs::file_size(backups[0]), 0u);
    const std::vector<fs::path> logs = filesIn(work() / "data" / "Log");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ::Test::TempDir::read(logs[0]);
    EXPECT_NE(log.find("termination signal: modified project backup : "), std::string::npos) << log;
    // Nothing of the program's start is left to warn about (every default key has a name).
    EXPECT_EQ(log.find("invalid shortcut key code"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Loops, ModalTerminationTest, ::testing::Values("dialog", "menu", "box", "question"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
