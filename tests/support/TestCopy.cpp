/*
 * Forks, replaces the child with the same executable filtered to one test, and waits for its exit
 * status. The child itself ends with 3 when beforeStart fails and 4 when execve returns.
 */
#include "TestCopy.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/os/Restart.h"

namespace Test {

int runTestInCopy(const std::string& test, const char* variable, const std::function<bool()>& beforeStart) {
    const std::string path = Platform::Os::executablePath();
    if (path.empty()) return -1;
    const std::string filter = "--gtest_filter=" + test;
    // Everything the copy needs is made before the fork: after it, the child only runs beforeStart and
    // starts the program.
    std::vector<std::string> environment = {std::string(variable) + "=1"};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    // The pointers are taken once environment is complete, since growing it could move the
    // strings.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        if (beforeStart && !beforeStart()) ::_exit(3);
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(4);
    }
    int status = 0;
    // A copy ended by a signal gives -1 too.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace Test
