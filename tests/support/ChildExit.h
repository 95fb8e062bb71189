#pragma once
// The exit of a child process that a test started: polled, so that a child that never ends fails the test
// after the timeout instead of blocking it.

#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

namespace Test {

// The child's exit status (128 + the signal for one that a signal ended) once it has ended, then pid is -1;
// empty after the timeout, with pid unchanged.
inline std::optional<int> waitForChildExit(pid_t& pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace Test
