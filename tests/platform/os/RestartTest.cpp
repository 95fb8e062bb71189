/*
 * Starts small system programs through startProgram and judges what they did by the files they
 * leave in a temporary folder, because a detached program gives this process no exit status to
 * collect. The tests wait for an expected file first and check afterwards that unwanted effects
 * are absent. Failed starts are judged by the return value and errno.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/os/Restart.h"
#include "platform/os/ThreadPriority.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

bool waitForFile(const std::filesystem::path& path) {
    // Polls for at most 500 x 10 ms, about 5 s. A file counts as soon as it exists, even if its
    // content is still being written.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) std::this_thread::sleep_for(10ms);
    return std::filesystem::exists(path);
}

TEST(Restart, ExecutablePathIsThisProgram) {
    const std::string path = Platform::Os::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(Restart, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    ::Test::TempDir dir;
    // A shell would end the touch command at the semicolon and then create "injected" in the
    // working directory, hence the relative path checked below.
    const std::string odd = (dir.path() / "a; touch injected $(echo x) 'q'").string();
    ASSERT_TRUE(Platform::Os::startProgram("/usr/bin/touch", {odd}));
    EXPECT_TRUE(waitForFile(odd));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "injected"));
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST(Restart, StartedProgramIsNotOurChild) {
    ::Test::TempDir dir;
    ASSERT_TRUE(Platform::Os::startProgram("/usr/bin/touch", {dir.file("done").string()}));
    ASSERT_TRUE(waitForFile(dir.file("done")));
    // Detached: nothing is left for this process to reap.
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a positive result one that had ended;
    // -1 with ECHILD means no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Restart, OurDescriptorsDoNotLeakIntoTheProgram) {
    ::Test::TempDir dir;
    const auto secret = dir.write("secret.txt", "open in the parent");
    const auto plain = dir.write("plain.txt", "copied for sure");
    std::filesystem::create_directory(dir.file("out"));
    const int opened = ::open(secret.c_str(), O_RDONLY);  // inheritable on purpose
    ASSERT_GE(opened, 0);
    // The fixed number lets cp name the descriptor as /proc/self/fd/200, which resolves in cp's
    // own process; a copy would be called "200".
    const int high = ::dup2(opened, 200);
    ::close(opened);
    ASSERT_EQ(high, 200);
    // cp copies the plain file in any case, and the descriptor only when the program inherited it.
    ASSERT_TRUE(Platform::Os::startProgram("/usr/bin/cp",
                                           {"-t", dir.file("out").string(), "/proc/self/fd/200", plain.string()}));
    EXPECT_TRUE(waitForFile(dir.file("out") / "plain.txt"));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out") / "200"));
    ::close(high);
}

// A program started from a thread of lowered priority runs at this program's normal priority, not at the
// thread's (the restart comes from the main thread, which "MainThreadPriority" may have changed).
TEST(Restart, ProgramStartsAtTheNormalPriority) {
    ::Test::TempDir dir;
    const std::string out = dir.file("nice.txt").string();
    const int normal = Platform::Os::currentThreadNice();
    bool mayRise = false;
    bool started = false;
    std::thread([&] {
        ASSERT_TRUE(Platform::Os::setCurrentThreadPriority(-2));
        // Probes whether this process may raise a priority again; the next line lowers it once
        // more for the start.
        mayRise = Platform::Os::resetCurrentThreadPriority();
        ASSERT_TRUE(Platform::Os::setCurrentThreadPriority(-2));
        // The rename makes the file appear under its awaited name only when complete.
        started = Platform::Os::startProgram("/bin/sh", {"-c", "nice > \"$0.part\" && mv \"$0.part\" \"$0\"", out});
    }).join();
    if (!mayRise) GTEST_SKIP() << "no right to raise a priority";
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitForFile(out));
    EXPECT_EQ(std::stoi(::Test::TempDir::read(out)), normal);
}

TEST(Restart, MissingProgramFailsWithItsError) {
    errno = 0;
    EXPECT_FALSE(Platform::Os::startProgram("/nonexistent/program", {"-restart"}));
    EXPECT_EQ(errno, ENOENT);
    ::Test::TempDir dir;
    const auto plain = dir.write("plain.txt", "not a program");
    EXPECT_FALSE(Platform::Os::startProgram(plain.string(), {}));
    EXPECT_EQ(errno, EACCES);
}

}  // namespace
