#pragma once
// A probe program started as a process of its own, in a temporary folder with its work folder "work"
// below it (INFO lines reach its log file), for tests that end it from outside: waits for the files it
// writes, for its own handler of a signal, and for its end.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildExit.h"
#include "support/TempDir.h"

extern char** environ;

namespace ProbeTest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProbeProcess {
public:
    // The probe program of that name beside the test program.
    explicit ProbeProcess(const char* name) : probe(fs::canonical("/proc/self/exe").parent_path() / name) {
        fs::create_directories(work() / "data");
        fs::create_directories(folder.path() / "run");
        fs::permissions(folder.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        folder.write("work/data/mobrix2.ini", "[Logger]\r\nFileLogLevel=2\r\n");
    }
    ~ProbeProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Another probe's work folder, for a program started again (or twice at once) on the same data.
    void shareWorkOf(const ProbeProcess& other) { sharedWork = other.work(); }
    fs::path work() const { return sharedWork ? *sharedWork : folder.path() / "work"; }
    std::string errors() const { return ::Test::TempDir::read(folder.path() / "stderr.txt"); }

    // Starts the probe with the work folder and the further arguments; false when it cannot start.
    bool start(std::vector<std::string> arguments = {}) {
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
        arguments.insert(arguments.begin(), work().string());
        std::vector<char*> argv{path.data()};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errorFile = (folder.path() / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const bool started = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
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
    // The exit status once the program has ended, or empty after the timeout.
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
    std::optional<fs::path> sharedWork;
};

}  // namespace ProbeTest
