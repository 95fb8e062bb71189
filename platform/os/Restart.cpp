#include "platform/os/Restart.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/os/ThreadPriority.h"

namespace Platform::Os {

namespace {

constexpr const char* kSelfExe = "/proc/self/exe";
constexpr const char* kDeletedSuffix = " (deleted)";

// Runs in the forked child, where only async-signal-safe calls are allowed.
[[noreturn]] void execChild(const char* path, char* const* argv, int reportFd, int nice) {
    // A new program starts at this program's normal priority, not at the calling thread's (which its own
    // priority key may have changed); without the right to rise it keeps the thread's.
    setpriority(PRIO_PROCESS, 0, nice);
    // Start the program with a clean signal state, whatever this process blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGQUIT}) sigaction(signal, &standard, nullptr);
    // Descriptors of this process (log file, window-system sockets) must not leak into the new program;
    // marked close-on-exec rather than closed, so the report pipe stays usable until the exec.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(path, argv);
    const int error = errno;
    ssize_t ignored = write(reportFd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

}  // namespace

std::string executablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(kSelfExe, buffer, PATH_MAX);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool startProgram(const std::string& path, const std::vector<std::string>& arguments) {
    // Everything the child needs is built before the fork.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int nice = normalNice();

    // The grandchild reports a failed exec through this pipe; a successful exec closes it (close-on-exec).
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = error;
        return false;
    }
    if (child == 0) {
        // A second fork detaches the program: its parent ends at once and is reaped below.
        const pid_t program = fork();
        if (program < 0) {
            const int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        if (program == 0) execChild(path.c_str(), argv.data(), report[1], nice);
        _exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        errno = error;
        return false;
    }
    return true;
}

bool restartProgram(const std::vector<std::string>& arguments) {
    std::string path = executablePath();
    // The file was replaced since the start (an update): run the new file at the same path when there is
    // one, otherwise the running image itself.
    const std::string suffix = kDeletedSuffix;
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        path.resize(path.size() - suffix.size());
        if (::access(path.c_str(), X_OK) != 0) path = kSelfExe;
    }
    if (path.empty()) path = kSelfExe;
    return startProgram(path, arguments);
}

}  // namespace Platform::Os
